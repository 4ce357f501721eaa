/*
 * Plays a sheet's animations in modeless windows. AnimPreviews decodes the sheet, builds an
 * Animation from one sequence and moves it into a CAnimPreview. There m_player holds the step,
 * speed and zoom; when the timer, a key or the wheel changes them, Changed redraws and sets the
 * timer for the next step. Painting takes its pixels from FramePicture, which can keep rendered
 * frames until the animation, zoom or client size changes. Closing a preview destroys only its
 * window: the object stays in m_previews until Prune or CloseAll drops it.
 */
#include "viewer/animpreview.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "codec/png.h"
#include "export/outfolder.h"
#include "framework/core/utf8.h"
#include "model/animexport.h"
#include "res/resource.h"

namespace {

const wchar_t kPngError[] = L"读取PNG错误...";
const wchar_t kCannotPlay[] = L"无法播放动画";
const wchar_t kExportFailed[] = L"导出失败";

// Room around the frame when the window opens, and the least client size.
constexpr int kMargin = 24;
constexpr int kMinClientW = 240;
constexpr int kMinClientH = 160;
// Frames up to this size open enlarged (at most 4 times), larger ones reduced to
// fit 800 x 600.
constexpr int kEnlargeUpTo = 480;

// The steps' durations at normal speed.
std::vector<double> StepDurations(const Animation& animation)
{
    std::vector<double> ms;
    for (size_t k = 0; k < animation.Steps(); ++k) ms.push_back(animation.StepMs(k));
    return ms;
}

bool CtrlDown()
{
    // The high bit of the returned short means "down", so a pressed key gives a negative value.
    return ::GetKeyState(VK_CONTROL) < 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CAnimPreview, CDialog)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_TIMER()
    ON_WM_CONTEXTMENU()
    ON_MESSAGE(WM_KEYDOWN, &CAnimPreview::OnKeyDown)
    ON_MESSAGE(WM_MOUSEWHEEL, &CAnimPreview::OnMouseWheel)
    ON_MESSAGE(WM_SIZE, &CAnimPreview::OnSize)
END_MESSAGE_MAP()

CAnimPreview::CAnimPreview(Animation animation) : CDialog(IDD_ANIMPREVIEW), m_animation(std::move(animation))
{}

double CAnimPreview::Now()
{
    // The frequency is fixed while the system runs, so one query serves all windows.
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    // Milliseconds, computed in double to keep the fraction: at 10,000,000 ticks a second, a count
    // of 25,000,000 gives 2500.
    return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

bool CAnimPreview::Open(CWnd* owner)
{
    if (!Create(IDD_ANIMPREVIEW, owner)) return false;
    ShowWindow(SW_SHOWNORMAL);
    return true;
}

BOOL CAnimPreview::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The player needs its steps first: SizeToFrame sets its zoom, and Changed reads its step and
    // the time to the next one.
    m_player.SetSteps(StepDurations(m_animation), Now());
    SizeToFrame();
    Changed(true);
    return TRUE;
}

void CAnimPreview::SizeToFrame()
{
    const int w = m_animation.width, h = m_animation.height;
    if (w <= kEnlargeUpTo && h <= kEnlargeUpTo)
        m_player.ZoomToFit(w, h, kEnlargeUpTo, kEnlargeUpTo, 4);
    else
        m_player.ZoomToFit(w, h, 800, 600, 1);
    // Only the size of the place is used here, so the client size is passed as 0.
    const PreviewPlace place = PlacePreview(w, h, m_player.Zoom(), 0, 0);
    // The client size wanted, then widened by the window's borders and caption. A frame shown 300
    // wide asks for 348; one shown 100 wide would ask for 148 and gets kMinClientW, 240.
    RECT rect = {0, 0, std::max(kMinClientW, place.width + 2 * kMargin),
                 std::max(kMinClientH, place.height + 2 * kMargin)};
    ::AdjustWindowRectEx(&rect, GetStyle(), FALSE, GetExStyle());
    // Beside the owner's top-left corner.
    RECT owner = {0, 0, 0, 0};
    if (HWND hOwner = ::GetWindow(m_hWnd, GW_OWNER)) ::GetWindowRect(hOwner, &owner);
    SetWindowPos(nullptr, owner.left + 40, owner.top + 40, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Replaces the animation in an open window. The change must be a whole one: FramePicture compares
// only the client size and the number of frames, so pictures of an old animation with as many
// frames would otherwise still be shown.
void CAnimPreview::SetAnimation(Animation animation)
{
    m_animation = std::move(animation);
    m_player.SetSteps(StepDurations(m_animation), Now());
    Changed(true);
}

// Brings title, picture and timer in line with m_player. Pass true whenever the zoom or the
// animation changed, since the kept pictures and m_visible are then out of date; false suits a new
// step, speed or play state.
void CAnimPreview::Changed(bool whole)
{
    if (!m_hWnd) return;
    try {
        SetWindowText(AnimTitle(m_animation.name, m_player.Step(), m_player.Steps(), m_player.Speed()));
    } catch (...) {
        // Memory ran out making the title: it stays as it was.
    }
    if (whole) {
        ForgetPictures();
        Invalidate(FALSE);
    } else {
        // Another frame at the same place: only the frame's pixels change.
        const RECT area = {m_visible.left, m_visible.top, m_visible.left + m_visible.width,
                           m_visible.top + m_visible.height};
        InvalidateRect(&area, FALSE);
    }
    ScheduleNext();
}

void CAnimPreview::ForgetPictures()
{
    // Swapping with an empty vector gives the memory back, the table's own capacity included,
    // which clear() would keep.
    std::vector<std::vector<uint32_t>>().swap(m_pictures);
    m_picturesFor = SIZE{0, 0};
}

// Gives the pixels of one frame for this client size, rendering them if they are not kept. The
// result refers to m_pictures or m_scratch, so it must be used before the next call or
// ForgetPictures. The zoom is not compared here: whoever changes it must have the pictures
// forgotten.
const std::vector<uint32_t>& CAnimPreview::FramePicture(size_t frame, int clientW, int clientH,
                                                        PreviewPlace& visible)
{
    // Pictures of all frames may be kept up to this many bytes.
    constexpr size_t kPictureBudget = size_t(64) << 20;
    if (m_picturesFor.cx != clientW || m_picturesFor.cy != clientH ||
        m_pictures.size() != m_animation.frames.size()) {
        std::vector<std::vector<uint32_t>>(m_animation.frames.size()).swap(m_pictures);
        m_picturesFor = SIZE{clientW, clientH};
    }
    std::vector<uint32_t>& kept = m_pictures[frame];
    // An empty entry is a frame not rendered yet. Kept pictures share the one m_visible, which
    // relies on all frames covering the same area at a given zoom and client size.
    if (!kept.empty()) {
        visible = m_visible;
        return kept;
    }
    RenderFrameArea(m_animation.frames[frame], m_player.Zoom(), clientW, clientH, visible, m_scratch);
    m_visible = visible;
    // The test is for all frames together, so either each is kept or none is. At 800 x 600 a
    // picture takes 1,920,000 bytes: 34 frames fit in the 67,108,864 allowed, 35 do not, and are
    // rendered anew for each paint.
    if (m_scratch.size() * sizeof(uint32_t) * m_animation.frames.size() <= kPictureBudget) {
        // The swap hands the pixels over without a copy and leaves m_scratch empty for the next
        // render.
        kept.swap(m_scratch);
        return kept;
    }
    return m_scratch;
}

void CAnimPreview::ScheduleNext()
{
    KillTimer(kFrameTimer);
    const double wait = m_player.UntilNext(Now());
    // A negative wait means no step is to follow, so the timer stays off.
    if (wait < 0) return;
    // Rounded up so that the timer does not fire just before the step is due: 16.2 ms becomes 17,
    // and 0 becomes 1.
    SetTimer(kFrameTimer, UINT(std::max(1.0, std::ceil(wait))));
}

void CAnimPreview::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kFrameTimer) {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    // The clock decides, not the tick: if the step is not due yet, only the timer is set again.
    if (m_player.Advance(Now()))
        Changed();
    else
        ScheduleNext();
}

BOOL CAnimPreview::OnEraseBkgnd(CDC*)
{
    return TRUE;  // the paint covers the whole client area
}

void CAnimPreview::OnPaint()
{
    // Made before any return, because its BeginPaint validates the window; without that Windows
    // would keep sending WM_PAINT.
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    const int w = client.right - client.left, h = client.bottom - client.top;
    if (w <= 0 || h <= 0 || m_animation.Steps() == 0) return;
    PreviewPlace visible;
    const std::vector<uint32_t>* picture = nullptr;
    try {
        // The play list turns a step into a frame, so with a list of 0, 1, 0 the steps 0 and 2
        // share one picture.
        picture = &FramePicture(m_animation.play[m_player.Step()], w, h, visible);
    } catch (...) {
        // Memory ran out: the frame is not drawn this time.
        ForgetPictures();
    }
    // Around the frame, the window's face colour.
    const RECT area = {visible.left, visible.top, visible.left + visible.width, visible.top + visible.height};
    // The frame's area is cut out of the fill so that it does not flash in the face colour before
    // its pixels arrive. RestoreDC lifts the cut again, or the drawing below would be clipped
    // away.
    const int saved = ::SaveDC(dc);
    ::ExcludeClipRect(dc, area.left, area.top, area.right, area.bottom);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    ::RestoreDC(dc, saved);
    if (!picture || visible.width <= 0 || visible.height <= 0) return;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = visible.width;
    info.bmiHeader.biHeight = -visible.height;  // top-down
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a pixel the rows are always multiples of 4 bytes, as a DIB requires, so the
    // vector is passed without padding.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    ::SetDIBitsToDevice(dc, visible.left, visible.top, DWORD(visible.width), DWORD(visible.height), 0, 0, 0,
                        UINT(visible.height), picture->data(), &info, DIB_RGB_COLORS);
}

LRESULT CAnimPreview::OnSize(WPARAM, LPARAM)
{
    // Pictures are rendered for one client size, so none can be used after a resize.
    ForgetPictures();
    Invalidate(FALSE);
    return Default();
}

// Keys that break out of the switch changed the step, speed or play state and end in Changed()
// below. The others return by themselves: zooming needs Changed(true), and a zoom or speed call
// that returns false needs no redraw.
LRESULT CAnimPreview::OnKeyDown(WPARAM wParam, LPARAM)
{
    const double now = Now();
    switch (wParam) {
        case VK_SPACE:
            m_player.TogglePlay(now);
            break;
        case VK_LEFT:
            m_player.StepBy(-1);
            break;
        case VK_RIGHT:
            m_player.StepBy(1);
            break;
        case VK_ADD:
        case VK_OEM_PLUS:
        case VK_SUBTRACT:
        case VK_OEM_MINUS: {
            const bool in = wParam == VK_ADD || wParam == VK_OEM_PLUS;
            if (CtrlDown()) {
                if (!(in ? m_player.ZoomIn() : m_player.ZoomOut())) return 0;
                Changed(true);
                return 0;
            }
            if (!(in ? m_player.Faster(now) : m_player.Slower(now))) return 0;
            break;
        }
        case 'S':
            if (CtrlDown()) Export();
            return 0;
        case VK_ESCAPE:
            DestroyWindow();
            return 0;
        default:
            return Default();
    }
    Changed();
    return 0;
}

LRESULT CAnimPreview::OnMouseWheel(WPARAM wParam, LPARAM)
{
    if (!(GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL)) return Default();
    const short delta = GET_WHEEL_DELTA_WPARAM(wParam);
    // Only the sign counts, so a delta of 240 zooms once, as 120 does; a delta of 0 does nothing.
    if (delta > 0 ? m_player.ZoomIn() : delta < 0 && m_player.ZoomOut()) Changed(true);
    return 0;
}

void CAnimPreview::OnContextMenu(CWnd*, CPoint point)
{
    HMENU menu = ::CreatePopupMenu();
    if (!menu) return;
    ::AppendMenuW(menu, MF_STRING, kExportCommand, L"导出动画...");
    // Both are -1 when the menu was asked for from the keyboard; it then opens at the client
    // area's top-left corner.
    if (point.x == -1 && point.y == -1) {
        point = CPoint(0, 0);
        ClientToScreen(&point);
    }
    // TPM_RETURNCMD returns the chosen command instead of posting it, and 0 when the menu is
    // dismissed.
    const UINT command =
        m_trackMenu ? m_trackMenu(menu)
                    : UINT(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                                            point.x, point.y, 0, m_hWnd, nullptr));
    ::DestroyMenu(menu);
    if (command == kExportCommand) Export();
}

void CAnimPreview::Export()
{
    try {
        const CString proposed = FromUtf8(AnimationFileName(m_animation.name));
        CString path;
        if (m_pickFile) {
            path = m_pickFile(proposed);
        } else {
            // Owned by the main window, which is disabled while the dialog runs: nothing
            // there can clear the sheet and close this preview in the meantime.
            HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
            CFileDialog dialog(FALSE, L"png", proposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                               L"PNG文件(*.png)|*.png|All Files(*.*)|*.*||",
                               owner ? CWnd::FromHandle(owner) : this);
            if (dialog.DoModal() == IDOK) path = dialog.GetPathName();
        }
        // Still empty when the choice was cancelled, which is no error.
        if (path.IsEmpty()) return;
        std::vector<uint8_t> apng;
        std::string error;
        // The whole file is encoded in memory first, so a failed encoding never reaches the target
        // path. Either step leaves its reason in error.
        if (!EncodeAnimation(m_animation, kDefaultFps, apng, error) ||
            !WriteFileReplacing(std::filesystem::path(std::wstring(path.GetString())), apng, error))
            AfxMessageBox(CString(kExportFailed) + L"\n" + FromUtf8(error), MB_OK | MB_ICONEXCLAMATION);
    } catch (...) {
        // Memory may have run out, so the text is a constant and nothing is joined to it.
        AfxMessageBox(kExportFailed, MB_OK | MB_ICONEXCLAMATION);
    }
}

// Enter must not close the preview, as the default handling would try to.
void CAnimPreview::OnOK() {}

void CAnimPreview::OnCancel()
{
    // The default handling calls EndDialog, which only hides a modeless dialog; Prune would then
    // still count it as open.
    DestroyWindow();
}

AnimPreviews::~AnimPreviews()
{
    CloseAll();
}

void AnimPreviews::Prune()
{
    // Runs from AnimPreviews rather than from the window's own handlers, so a preview closed by
    // Escape is not deleted while its handler is still running.
    m_previews.erase(std::remove_if(m_previews.begin(), m_previews.end(),
                                    [](const std::unique_ptr<CAnimPreview>& p) { return !p->m_hWnd; }),
                     m_previews.end());
}

std::vector<CAnimPreview*> AnimPreviews::Windows() const
{
    // The pointers stay owned by m_previews and are good only until a preview is pruned or
    // CloseAll runs.
    std::vector<CAnimPreview*> open;
    for (const auto& p : m_previews)
        if (p->m_hWnd) open.push_back(p.get());
    return open;
}

void AnimPreviews::CloseAll()
{
    // Windows go first, while the objects that handle their last messages still exist.
    for (const auto& p : m_previews)
        if (p->m_hWnd) p->DestroyWindow();
    m_previews.clear();
}

namespace {

// The sheet's image for every page the sprites name (the window shows one sheet).
std::vector<const Image*> PagesOf(const Image& sheet, const std::vector<Sprite>& sprites)
{
    int last = 0;
    for (const Sprite& s : sprites) last = std::max(last, s.page);
    // Sized by the highest page: sprites on pages 0 and 2 give three entries, no sprites give one.
    // The entries point at the caller's sheet, which must outlive them.
    return std::vector<const Image*>(size_t(last) + 1, &sheet);
}

}  // namespace

// Opens a preview of one sequence and returns an empty string, or the text of what failed. All
// open previews belong to the sheet in m_sheetPath, so another sheet closes them first, even if it
// then cannot be decoded.
CString AnimPreviews::Open(CWnd* owner, const CString& sheetPath, const SheetView& view, int sequence)
{
    Prune();
    const std::vector<Sequence>& sequences = view.Sequences();
    if (sequence < 0 || size_t(sequence) >= sequences.size()) return kCannotPlay;
    if (m_sheetPath.Compare(sheetPath) != 0) CloseAll();
    PngSession session;
    Image sheet;
    std::string error;
    if (!DecodePng(sheetPath, sheet, error)) {
        AfxMessageBox(CString(kPngError) + L"\n" + FromUtf8(error), MB_OK | MB_ICONEXCLAMATION);
        return kPngError;
    }
    Animation animation;
    if (!MakeAnimation(PagesOf(sheet, view.Sprites()), view.Sprites(), sequences[size_t(sequence)], animation,
                       error)) {
        AfxMessageBox(CString(kCannotPlay) + L"\n" + FromUtf8(error), MB_OK | MB_ICONEXCLAMATION);
        return kCannotPlay;
    }
    auto preview = std::make_unique<CAnimPreview>(std::move(animation));
    if (!preview->Open(owner)) return kCannotPlay;
    // Set only on success. After a failure on another sheet the old path remains, but CloseAll has
    // left no preview for it to describe.
    m_sheetPath = sheetPath;
    m_previews.push_back(std::move(preview));
    return CString();
}

// Rebuilds the open previews from the sheet's present state. Another sheet or one that cannot be
// decoded closes them all, without a message.
void AnimPreviews::Refresh(const CString& sheetPath, const SheetView& view)
{
    Prune();
    if (m_previews.empty()) return;
    if (m_sheetPath.Compare(sheetPath) != 0) {
        CloseAll();
        return;
    }
    PngSession session;
    Image sheet;
    std::string error;
    if (!DecodePng(sheetPath, sheet, error)) {
        CloseAll();
        return;
    }
    const std::vector<Sequence>& sequences = view.Sequences();
    const std::vector<const Image*> pages = PagesOf(sheet, view.Sprites());
    for (const auto& preview : m_previews) {
        const std::string& name = preview->GetAnimation().name;
        // Matched by name, since a sequence's index may have shifted; of two with the same name
        // the first is taken. A preview whose sequence is gone or no longer makes an animation is
        // closed.
        const auto found = std::find_if(sequences.begin(), sequences.end(),
                                        [&](const Sequence& s) { return s.name == name; });
        Animation animation;
        if (found != sequences.end() && MakeAnimation(pages, view.Sprites(), *found, animation, error))
            preview->SetAnimation(std::move(animation));
        else
            preview->DestroyWindow();
    }
    // Closed previews are dropped only now, because erasing inside the loop would invalidate its
    // iterators.
    Prune();
}
