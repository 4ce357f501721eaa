#include "viewer/sheetpicture.h"

// GDI+ needs the COM declarations that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <gdiplus.h>

using namespace Gdiplus::DllExports;

FileStamp FileStamp::Of(const CString& path)
{
    FileStamp stamp;
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (path.IsEmpty() || !::GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return stamp;
    stamp.exists = true;
    stamp.size = (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    stamp.written =
        (ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    return stamp;
}

LoadedImage::LoadedImage(const CString& path)
{
    if (GdipLoadImageFromFile(path, &m_image) != Gdiplus::Ok) m_image = nullptr;
}

LoadedImage::~LoadedImage()
{
    if (m_image) GdipDisposeImage(m_image);
}

UINT LoadedImage::Width() const
{
    UINT width = 0;
    if (m_image) GdipGetImageWidth(m_image, &width);
    return width;
}

UINT LoadedImage::Height() const
{
    UINT height = 0;
    if (m_image) GdipGetImageHeight(m_image, &height);
    return height;
}

namespace {

SIZE ClientSize(HWND window)
{
    RECT client = {0, 0, 0, 0};
    ::GetClientRect(window, &client);
    return SIZE{client.right - client.left, client.bottom - client.top};
}

// A memory device context that selects a bitmap while it lives.
class MemoryDC {
public:
    MemoryDC(HDC like, HBITMAP bitmap) : m_dc(::CreateCompatibleDC(like))
    {
        if (m_dc) m_old = ::SelectObject(m_dc, bitmap);
    }
    ~MemoryDC()
    {
        if (!m_dc) return;
        if (m_old) ::SelectObject(m_dc, m_old);
        ::DeleteDC(m_dc);
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
    HGDIOBJ m_old = nullptr;
};

}  // namespace

SheetPicture::~SheetPicture()
{
    if (m_surface) ::DeleteObject(m_surface);
}

void SheetPicture::Draw(HWND window, Gdiplus::GpImage* image, const RECT& rect, const FileStamp& stamp)
{
    Forget();
    const SIZE size = ClientSize(window);
    const bool drawable = image && rect.right > rect.left && rect.bottom > rect.top;
    // A picture that could not be made is not kept: the next paint tries again.
    if (drawable && !Render(window, image, rect, size)) return;
    m_kept = true;
    m_size = size;
    m_stamp = stamp;
}

bool SheetPicture::Render(HWND window, Gdiplus::GpImage* image, const RECT& rect, SIZE size)
{
    if (size.cx <= 0 || size.cy <= 0) return false;
    HDC windowDC = ::GetDC(window);
    if (!windowDC) return false;
    // A bitmap like the window's own surface, made again only when the client
    // area's size changed.
    if (m_surface && (m_surfaceSize.cx != size.cx || m_surfaceSize.cy != size.cy)) {
        ::DeleteObject(m_surface);
        m_surface = nullptr;
    }
    if (!m_surface) {
        m_surface = ::CreateCompatibleBitmap(windowDC, size.cx, size.cy);
        m_surfaceSize = m_surface ? size : SIZE{0, 0};
    }
    bool drawn = false;
    if (m_surface) {
        MemoryDC dc(windowDC, m_surface);
        if (dc.Get()) {
            // The window's own background, as its erase paints it.
            ::SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.Get()), 0);
            Gdiplus::GpGraphics* graphics = nullptr;
            if (GdipCreateFromHDC(dc.Get(), &graphics) == Gdiplus::Ok) {
                drawn = GdipDrawImageRectI(graphics, image, rect.left, rect.top, rect.right - rect.left,
                                           rect.bottom - rect.top) == Gdiplus::Ok;
                GdipDeleteGraphics(graphics);
            }
        }
    }
    ::ReleaseDC(window, windowDC);
    if (drawn) m_drawn = rect;
    return drawn;
}

bool SheetPicture::IsOf(HWND window, const FileStamp& stamp) const
{
    if (!m_kept || stamp != m_stamp) return false;
    const SIZE size = ClientSize(window);
    return size.cx == m_size.cx && size.cy == m_size.cy;
}

void SheetPicture::CopyTo(HDC dc) const
{
    if (!m_kept || IsRectEmpty(&m_drawn)) return;
    MemoryDC source(dc, m_surface);
    if (!source.Get()) return;
    ::BitBlt(dc, m_drawn.left, m_drawn.top, m_drawn.right - m_drawn.left, m_drawn.bottom - m_drawn.top,
             source.Get(), m_drawn.left, m_drawn.top, SRCCOPY);
}

void SheetPicture::Forget()
{
    // The surface itself stays for the next picture of the same size.
    m_kept = false;
    m_size = SIZE{0, 0};
    m_drawn = RECT{0, 0, 0, 0};
    m_stamp = FileStamp();
}
