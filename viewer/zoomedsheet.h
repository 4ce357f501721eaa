#pragma once
// ZoomedSheet: what the main window's paint draws of a zoomed view (model/sheetzoom.h):
// the sheet's decoded pixels, kept from the show's decode together with the
// identity of their file, the pyramid of halved copies made once for views below
// 100 %, and the drawing of the area: the window's background, the sheet's pixels
// blended over it (model/zoomraster.h), one copy onto the window. The fit view is
// not drawn here: it stays GDI+'s draw (SheetPicture).

#include <windows.h>

#include "framework/core/cstring.h"
#include "model/sheetzoom.h"
#include "model/zoomraster.h"
#include "viewer/sheetpicture.h"

class ZoomedSheet {
public:
    ZoomedSheet() = default;
    ~ZoomedSheet();
    ZoomedSheet(const ZoomedSheet&) = delete;
    ZoomedSheet& operator=(const ZoomedSheet&) = delete;

    // Keeps the pixels `image` decoded (of the file with identity `stamp`), if it
    // decoded them itself; any other image is loaded again when a zoomed view is
    // first drawn. Whatever was kept before goes.
    void Keep(LoadedImage& image, const FileStamp& stamp);
    // Draws the area (with a 2-pixel ring around it, the mark's reach) of `window`
    // onto `dc` as `zoom` shows the sheet in file `path`, whose identity now is
    // `stamp`: a file that changed is decoded again first.
    void Paint(HWND window, HDC dc, const SheetZoom& zoom, const CString& path, const FileStamp& stamp);
    // Lets the pixels and the pyramid go (a clear, a new show, a changed file).
    void Forget();

    // The client rectangle Paint covers: the area and the ring around it.
    static RECT Covered();
    bool HasPixels() const { return m_pixels != nullptr; }
    size_t PyramidBytes() const { return m_pyramid.Bytes(); }

private:
    bool Load(const CString& path);
    bool MakeSurface(HDC like);

    uint32_t* m_pixels = nullptr;  // VirtualAlloc'ed, m_width x m_height
    int m_width = 0;
    int m_height = 0;
    FileStamp m_stamp;
    bool m_tried = false;  // a load of this file failed: not tried again until it changes
    ZoomPyramid m_pyramid;
    HBITMAP m_surface = nullptr;  // a DIB section of Covered()'s size
    uint32_t* m_bits = nullptr;
};
