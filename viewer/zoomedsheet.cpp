/*
 * Draws a zoomed sheet into an off-screen bitmap and copies the result to the window in one blit.
 * Keep takes over pixels that were already decoded; otherwise Paint has Load decode the file on
 * first need. The file stamp ties the cached pixels and the pyramid to one state of the file, and
 * Forget drops them together. The bitmap does not depend on the file, so it is made once and lives
 * until destruction.
 */
#include "viewer/zoomedsheet.h"

#include <objidl.h>
#include <gdiplus.h>

#include <cstring>

using namespace Gdiplus::DllExports;

namespace {

// The mark's pen reaches 2 pixels beyond the area.
const int kRing = 2;

// A memory device context that selects a bitmap while it lives.
class SurfaceDC {
public:
    SurfaceDC(HDC like, HBITMAP bitmap) : m_dc(::CreateCompatibleDC(like))
    {
        if (m_dc) m_old = ::SelectObject(m_dc, bitmap);
    }
    ~SurfaceDC()
    {
        if (!m_dc) return;
        // A bitmap can be selected into only one device context at a time, so it is released here
        // for the next paint and for the final DeleteObject.
        if (m_old) ::SelectObject(m_dc, m_old);
        ::DeleteDC(m_dc);
    }
    SurfaceDC(const SurfaceDC&) = delete;
    SurfaceDC& operator=(const SurfaceDC&) = delete;
    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
    HGDIOBJ m_old = nullptr;
};

}  // namespace

ZoomedSheet::~ZoomedSheet()
{
    Forget();
    if (m_surface) ::DeleteObject(m_surface);
}

RECT ZoomedSheet::Covered()
{
    return RECT{kAreaLeft - kRing, kAreaTop - kRing, kAreaLeft + kAreaWidth + kRing,
                kAreaTop + kAreaHeight + kRing};
}

void ZoomedSheet::Forget()
{
    // MEM_RELEASE demands size 0 and the base address of a VirtualAlloc block, so m_pixels must
    // hold nothing else.
    if (m_pixels) ::VirtualFree(m_pixels, 0, MEM_RELEASE);
    m_pixels = nullptr;
    m_width = m_height = 0;
    m_stamp = FileStamp();
    m_tried = false;
    m_pyramid.Clear();
}

void ZoomedSheet::Keep(LoadedImage& image, const FileStamp& stamp)
{
    Forget();
    const UINT width = image.Width(), height = image.Height();
    // Leaves the cache empty with a default stamp and m_tried false, so Paint can load the file
    // itself.
    if (!image.DecodedHere()) return;
    m_pixels = static_cast<uint32_t*>(image.TakePixels());
    m_width = int(width);
    m_height = int(height);
    m_stamp = stamp;
}

// Overwrites m_pixels without freeing it, so call it only when none are held; after a failure the
// caller resets the fields with Forget.
bool ZoomedSheet::Load(const CString& path)
{
    LoadedImage image(path);
    if (!image) return false;
    const UINT width = image.Width(), height = image.Height();
    if (image.DecodedHere()) {
        m_pixels = static_cast<uint32_t*>(image.TakePixels());
        m_width = int(width);
        m_height = int(height);
        return m_pixels != nullptr;
    }
    // Loaded by GDI+ (another kind of PNG): its pixels copied out as 32-bit ARGB.
    const size_t bytes = size_t(width) * size_t(height) * 4;
    void* pixels = ::VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!pixels) return false;
    Gdiplus::BitmapData data = {};
    data.Width = width;
    data.Height = height;
    // Rows are packed without padding: a width of 100 gives 400 bytes, matching the row step of
    // m_width pixels that Paint passes on.
    data.Stride = INT(width * 4);
    data.PixelFormat = PixelFormat32bppARGB;
    data.Scan0 = pixels;
    const Gdiplus::GpRect rect(0, 0, INT(width), INT(height));
    auto* bitmap = static_cast<Gdiplus::GpBitmap*>(image.Get());
    // With UserInputBuf, GDI+ converts into the buffer at Scan0 instead of one of its own, so the
    // pixels outlive the unlock.
    if (GdipBitmapLockBits(bitmap, &rect, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                           PixelFormat32bppARGB, &data) != Gdiplus::Ok) {
        ::VirtualFree(pixels, 0, MEM_RELEASE);
        return false;
    }
    GdipBitmapUnlockBits(bitmap, &data);
    m_pixels = static_cast<uint32_t*>(pixels);
    m_width = int(width);
    m_height = int(height);
    return true;
}

bool ZoomedSheet::MakeSurface(HDC like)
{
    if (m_surface) return true;
    const RECT covered = Covered();
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = covered.right - covered.left;
    info.bmiHeader.biHeight = -(covered.bottom - covered.top);  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_surface = ::CreateDIBSection(like, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_bits = m_surface ? static_cast<uint32_t*>(bits) : nullptr;
    return m_surface != nullptr;
}

void ZoomedSheet::Paint(HWND window, HDC dc, const SheetZoom& zoom, const CString& path, const FileStamp& stamp)
{
    if (stamp != m_stamp) {
        // The file changed since its pixels were kept (or none are): decode it again,
        // the old pixels let go first.
        Forget();
        m_stamp = stamp;
    }
    if (!m_pixels && !m_tried) {
        if (!Load(path)) {
            Forget();
            // Forget cleared the stamp; unless it is put back, the next Paint would see a changed
            // file and decode the failing one again.
            m_stamp = stamp;
        }
        m_tried = true;
    }
    if (!MakeSurface(dc)) return;
    const RECT covered = Covered();
    const int width = covered.right - covered.left, height = covered.bottom - covered.top;
    SurfaceDC surface(dc, m_surface);
    if (!surface.Get()) return;
    // The window's own background, as its erase paints it, under the area.
    POINT old;
    ::SetViewportOrgEx(surface.Get(), -covered.left, -covered.top, &old);
    ::SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(surface.Get()), 0);
    ::SetViewportOrgEx(surface.Get(), old.x, old.y, nullptr);
    ::GdiFlush();
    // The flush above completes batched GDI drawing before m_bits is written directly. Without
    // pixels, only the background reaches the window.
    if (m_pixels) {
        const PixelRows sheet{m_pixels, m_width, m_height, size_t(m_width)};
        const TargetRows target{m_bits, width, height, size_t(width), covered.left, covered.top};
        RenderZoomed(zoom, sheet, m_pyramid, target);
    }
    ::BitBlt(dc, covered.left, covered.top, width, height, surface.Get(), 0, 0, SRCCOPY);
}
