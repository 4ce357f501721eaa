#include "viewer/sheetpicture.h"

// GDI+ needs the COM declarations that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "codec/pngstream.h"
#include "viewer/bandeddraw.h"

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

namespace {

// A file read in large pieces, for the PNG decoder.
class FileSource : public pngstream::Source {
public:
    explicit FileSource(HANDLE file) : m_file(file), m_buffer(256 * 1024) {}
    size_t Read(uint8_t* to, size_t max) override
    {
        size_t done = 0;
        while (done < max) {
            if (m_at == m_end) {
                DWORD got = 0;
                if (!::ReadFile(m_file, m_buffer.data(), DWORD(m_buffer.size()), &got, nullptr) || got == 0)
                    break;
                m_at = 0;
                m_end = got;
            }
            const size_t n = std::min(max - done, m_end - m_at);
            std::memcpy(to + done, m_buffer.data() + m_at, n);
            m_at += n;
            done += n;
        }
        return done;
    }

private:
    HANDLE m_file;
    std::vector<uint8_t> m_buffer;
    size_t m_at = 0, m_end = 0;
};

}  // namespace

LoadedImage::LoadedImage(const CString& path)
{
    if (DecodeOwn(path)) return;
    if (GdipLoadImageFromFile(path, &m_image) != Gdiplus::Ok) m_image = nullptr;
}

bool LoadedImage::DecodeOwn(const CString& path)
{
    // Shared with readers only: while a writer holds the file this fails and GDI+'s
    // loader decides, as before. The file is closed before this returns.
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    UINT width = 0, height = 0;
    size_t rowBytes = 0;
    pngstream::Result result = pngstream::Result::Broken;
    try {
        FileSource source(file);
        std::string why;
        result = pngstream::DecodeBgra(
            source,
            [&](uint32_t w, uint32_t h, size_t& stride) -> uint8_t* {
                // Pages straight from the system: no pass over them before the
                // decoder writes them, and they go back whole.
                stride = size_t(w) * 4;
                m_pixels = ::VirtualAlloc(nullptr, stride * h, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
                width = w;
                height = h;
                rowBytes = stride;
                return static_cast<uint8_t*>(m_pixels);
            },
            why);
    } catch (const std::bad_alloc&) {
        // Out of memory for the decoder's own buffers: GDI+'s loader decides.
    }
    ::CloseHandle(file);
    Gdiplus::GpBitmap* bitmap = nullptr;
    if (result == pngstream::Result::Decoded &&
        GdipCreateBitmapFromScan0(INT(width), INT(height), INT(rowBytes), PixelFormat32bppARGB,
                                  static_cast<BYTE*>(m_pixels), &bitmap) == Gdiplus::Ok) {
        m_image = bitmap;
        return true;
    }
    if (m_pixels) ::VirtualFree(m_pixels, 0, MEM_RELEASE);
    m_pixels = nullptr;
    return false;
}

LoadedImage::~LoadedImage()
{
    // The bitmap first: it reads the pixels.
    if (m_image) GdipDisposeImage(m_image);
    if (m_pixels) ::VirtualFree(m_pixels, 0, MEM_RELEASE);
}

void* LoadedImage::TakePixels()
{
    if (!m_pixels) return nullptr;
    // The bitmap only wraps the pixels: let it go, keep them.
    if (m_image) GdipDisposeImage(m_image);
    m_image = nullptr;
    void* pixels = m_pixels;
    m_pixels = nullptr;
    return pixels;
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
                drawn = DrawImageBanded(graphics, image, rect);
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
