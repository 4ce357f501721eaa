#pragma once
// SheetPicture: the sheet as the main window's paint draws it, kept between paints
// together with the identity of the file it was decoded from, so that a paint
// copies pixels instead of decoding the file again; only a file that changed is
// decoded again.
//
// The picture is a bitmap the size of the window's client area: the window's own
// background, then the image drawn by GDI+ at the sheet's place and drawn size.
// That is the same call, onto a surface of the same size, that drawing onto the
// window itself makes, so the kept pixels are the ones such a paint would show.
//
// The show step decodes the file once, for its size and for this picture, which
// its first paint then copies.

#include <windows.h>

#include "framework/core/cstring.h"

namespace Gdiplus {
class GpImage;
}

// The identity of a file as a paint checks it: whether it is there, its size and
// its last-write time, read without opening it (GetFileAttributesEx).
struct FileStamp {
    bool exists = false;
    ULONGLONG size = 0;
    ULONGLONG written = 0;

    static FileStamp Of(const CString& path);
    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && size == o.size && written == o.written;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

// An image decoded from a file, as a GDI+ image released with this object.
//
// An 8-bit RGBA PNG without colour-correction chunks (pngstream) is decoded here,
// straight into the pixels of a 32bpp ARGB bitmap wrapped by GDI+ without a copy:
// the pixels and format GDI+'s own loader gives for such a file, in half its
// memory (Wine's loader keeps its decoder's buffer beside its bitmap). The file
// is closed when the constructor returns. Any other file, or one this decoder
// finds broken, is loaded by GDI+ as before, which keeps the file open while the
// image lives and so would stop a packer from writing the sheet: keep it within
// one handler.
class LoadedImage {
public:
    explicit LoadedImage(const CString& path);  // empty when the file cannot be loaded
    ~LoadedImage();
    LoadedImage(const LoadedImage&) = delete;
    LoadedImage& operator=(const LoadedImage&) = delete;

    explicit operator bool() const { return m_image != nullptr; }
    UINT Width() const;  // 0 when empty
    UINT Height() const;
    Gdiplus::GpImage* Get() const { return m_image; }
    // True when the pixels were decoded here rather than by GDI+'s loader.
    bool DecodedHere() const { return m_pixels != nullptr; }
    // Hands the pixels decoded here over to the caller, who frees them with
    // VirtualFree (MEM_RELEASE): rows of Width() pixels, 0xAARRGGBB, top-down. The
    // image is empty afterwards. Null when they were not decoded here.
    void* TakePixels();

private:
    bool DecodeOwn(const CString& path);

    Gdiplus::GpImage* m_image = nullptr;
    void* m_pixels = nullptr;  // the bitmap's pixels when decoded here
};

class SheetPicture {
public:
    SheetPicture() = default;
    ~SheetPicture();
    SheetPicture(const SheetPicture&) = delete;
    SheetPicture& operator=(const SheetPicture&) = delete;

    // Makes the picture of `window` for the file whose identity is `stamp`: `image`
    // (null: none) drawn over the window's background at `rect`'s top-left corner
    // in its width and height. An empty image or rectangle is kept as a picture of
    // nothing. When drawing fails (memory, say) nothing is kept and IsOf stays false.
    void Draw(HWND window, Gdiplus::GpImage* image, const RECT& rect, const FileStamp& stamp);
    // True when the kept picture is of the file with identity `stamp`, made for a
    // client area of `window`'s present size.
    bool IsOf(HWND window, const FileStamp& stamp) const;
    // Copies the drawn image's rectangle onto `dc`; nothing when no image was drawn.
    void CopyTo(HDC dc) const;
    // Lets the picture go: the next paint decodes the file again.
    void Forget();

private:
    bool Render(HWND window, Gdiplus::GpImage* image, const RECT& rect, SIZE size);

    bool m_kept = false;
    SIZE m_size = {0, 0};         // the client size it was made for
    RECT m_drawn = {0, 0, 0, 0};  // where the image lies; empty when none was drawn
    HBITMAP m_surface = nullptr;  // what the picture is drawn on; kept for the next one
    SIZE m_surfaceSize = {0, 0};
    FileStamp m_stamp;
};
