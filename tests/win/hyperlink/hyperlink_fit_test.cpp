// FitToText: the label's window fitted to its text, per alignment style.
#include <gtest/gtest.h>
#include "tests/win/hyperlink/testlink.h"

namespace {

// Size of `text` drawn in the underlined copy of `font`.
SIZE UnderlinedExtent(HWND wnd, HFONT font, const wchar_t* text)
{
    LOGFONTW lf = {};
    ::GetObjectW(font, sizeof(lf), &lf);
    // Underlining is the one field changed, so face, size and weight stay those of the label's
    // font.
    lf.lfUnderline = 1;
    HFONT underlined = ::CreateFontIndirectW(&lf);
    HDC dc = ::GetDC(wnd);
    // The old font is kept because it must be selected back before the underlined one is deleted:
    // a font still selected into a device context can't be deleted properly.
    HGDIOBJ old = ::SelectObject(dc, underlined);
    SIZE size = {0, 0};
    ::GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(wnd, dc);
    ::DeleteObject(underlined);
    return size;
}

enum class Horizontal { Left, Centre, Right };
enum class Vertical { Top, Centre };

TEST(HyperLinkFit, KeepsTheEdgeOrCentreOfItsAlignment)
{
    // The text is measured, not set, so it must match the label's text in the dialog template.
    struct Case {
        int id;
        const wchar_t* text;
        Horizontal h;
        Vertical v;
    };
    const Case cases[] = {
        {IDC_HL_LEFT, L"Left label text", Horizontal::Left, Vertical::Top},
        {IDC_HL_CENTER, L"Centred", Horizontal::Centre, Vertical::Top},
        {IDC_HL_RIGHT, L"Right", Horizontal::Right, Vertical::Top},
        {IDC_HL_CENTERIMAGE, L"Middle", Horizontal::Left, Vertical::Centre},
        {IDC_HL_CENTERBOTH, L"Both centred", Horizontal::Centre, Vertical::Centre},
    };
    for (const Case& c : cases) {
        CLinkDlg dlg(c.id);
        SIZE extent = {0, 0};
        // The hook runs during Create, when the dialog's window exists but the link isn't attached
        // yet. The font is therefore the one the label had before the link took it over.
        dlg.beforeAttach = [&](CTestLink&) {
            HWND label = ::GetDlgItem(dlg.m_hWnd, c.id);
            HFONT font = reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0));
            extent = UnderlinedExtent(label, font, c.text);
        };
        ASSERT_TRUE(dlg.Create());
        const CRect before = dlg.templateRect;
        const CRect after = RectInParent(dlg.m_link);
        ASSERT_GT(extent.cx, 0);
        // Narrower text makes the fit shrink the label, so an edge that stays put is told from one
        // that moves.
        ASSERT_LT(extent.cx, before.Width()) << "the test wants text narrower than its label";

        // One pixel of slack allows for halving an odd remainder: a label 100 wide with text 51
        // wide leaves 49, and taking 24 off both sides gives 52.
        EXPECT_NEAR(extent.cx, after.Width(), 1) << "id " << c.id;
        switch (c.h) {
            case Horizontal::Left:
                EXPECT_EQ(before.left, after.left) << "id " << c.id;
                break;
            case Horizontal::Right:
                EXPECT_EQ(before.right, after.right) << "id " << c.id;
                break;
            case Horizontal::Centre:
                // The sum of the edges is twice the centre, which avoids a division. A tolerance
                // of 2 is thus one pixel of centre: edges 10 and 110 give 120, edges 35 and 86
                // give 121.
                EXPECT_NEAR(before.left + before.right, after.left + after.right, 2) << "id " << c.id;
                break;
        }
        if (c.v == Vertical::Top) {
            EXPECT_EQ(before.top, after.top) << "id " << c.id;
            // Top-aligned text needs no halving, so the height must match exactly.
            EXPECT_EQ(extent.cy, after.Height()) << "id " << c.id;
        } else {
            EXPECT_NEAR(before.top + before.bottom, after.top + after.bottom, 2) << "id " << c.id;
            EXPECT_NEAR(extent.cy, after.Height(), 1) << "id " << c.id;
        }
    }
}

TEST(HyperLinkFit, TextWiderThanTheLabelMovesTheEdgesOutward)
{
    CLinkDlg dlg(IDC_HL_CENTER);
    // The long text is set before the link attaches, so the fit made at attach already measures
    // it.
    dlg.beforeAttach = [&](CTestLink&) {
        ::SetWindowTextW(::GetDlgItem(dlg.m_hWnd, IDC_HL_CENTER),
                         L"A centred label whose text is far wider than the label it lives in, surely");
    };
    ASSERT_TRUE(dlg.Create());
    CRect after = RectInParent(dlg.m_link);
    // The edges move out on both sides, since growth to the right alone would shift the centre.
    EXPECT_LT(after.left, dlg.templateRect.left);
    EXPECT_GT(after.right, dlg.templateRect.right);
    EXPECT_NEAR(dlg.templateRect.left + dlg.templateRect.right, after.left + after.right, 2);
}

TEST(HyperLinkFit, BorderIsAddedToTheTextExtent)
{
    CLinkDlg dlg(IDC_HL_LEFT);
    SIZE extent = {0, 0};
    dlg.beforeAttach = [&](CTestLink&) {
        // The style bit alone doesn't change the client area; SWP_FRAMECHANGED makes the system
        // work out the frame again, so the border takes up room before the fit.
        HWND label = ::GetDlgItem(dlg.m_hWnd, IDC_HL_LEFT);
        ::SetWindowLongW(label, GWL_STYLE, ::GetWindowLongW(label, GWL_STYLE) | WS_BORDER);
        ::SetWindowPos(label, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
        extent = UnderlinedExtent(label, reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)),
                                  L"Left label text");
    };
    ASSERT_TRUE(dlg.Create());
    // One rectangle is in the parent's coordinates and the other in the link's own, so just their
    // sizes can be compared.
    CRect window = RectInParent(dlg.m_link), client;
    dlg.m_link.GetClientRect(client);
    EXPECT_GT(window.Width(), client.Width());
    EXPECT_EQ(extent.cx, client.Width());
    EXPECT_EQ(extent.cy, client.Height());
}

TEST(HyperLinkFit, ClearingFitLeavesTheSizeAndStopsRefits)
{
    CLinkDlg dlg;
    ASSERT_TRUE(dlg.Create());
    CTestLink& link = dlg.m_link;
    CRect fitted = RectInParent(link);
    // This size is set by hand while fitting is still on, so the checks below can tell a kept size
    // from a fitted one.
    link.SetWindowPos(nullptr, fitted.left, fitted.top, 300, 40, SWP_NOZORDER);
    link.SetFitToText(FALSE);
    EXPECT_FALSE(link.GetFitToText());
    EXPECT_EQ(300, RectInParent(link).Width());
    link.SetTarget(L"http://still.example/");
    // Even a direct call must do nothing while the flag is off.
    link.FitToText();
    EXPECT_EQ(300, RectInParent(link).Width());
    // Turning the flag on refits at once, with no FitToText call, and brings back both the width
    // and the height from before the manual resize.
    link.SetFitToText(TRUE);
    EXPECT_EQ(fitted.Width(), RectInParent(link).Width());
    EXPECT_EQ(fitted.Height(), RectInParent(link).Height());
}

TEST(HyperLinkFit, TooltipRectangleIsTheClientRectangleAtAttach)
{
    CLinkDlg dlg;
    ASSERT_TRUE(dlg.Create());
    CTestLink& link = dlg.m_link;
    auto toolRect = [&] {
        TTTOOLINFOW info = {};
        // This is the size of the structure without its last, reserved field; older versions of
        // the common controls refuse the full size.
        info.cbSize = TTTOOLINFOW_V2_SIZE;
        // The window and the id together name the tool, so the id must be the one the link
        // registered it with.
        info.hwnd = link.m_hWnd;
        info.uId = 1;
        ::SendMessageW(link.TipWindow(), TTM_GETTOOLINFOW, 0, LPARAM(&info));
        return info.rect;
    };
    CRect client;
    link.GetClientRect(client);
    RECT rect = toolRect();
    EXPECT_EQ(client.right, rect.right);
    EXPECT_EQ(client.bottom, rect.bottom);
    EXPECT_EQ(0, rect.left);
    // A later fit to a longer text does not move the tool rectangle.
    link.SetWindowText(L"A much longer text than before");
    link.FitToText();
    CRect wider;
    link.GetClientRect(wider);
    // This proves that the window did grow; without it, an unchanged tool rectangle would show
    // nothing.
    EXPECT_GT(wider.right, client.right);
    EXPECT_EQ(client.right, toolRect().right);
}

}  // namespace
