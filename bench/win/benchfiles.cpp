/*
 * Generates benchmark input on disk: a PNG sheet drawn in memory and saved through GDI+, and a
 * plist descriptor built as one string and written in a single call. A TempFolder gives the paths
 * for both and must outlive their use, because its destructor deletes them. The two writers share
 * no state, so the caller has to pass frames and sizes that match the sheet. Both report failure
 * by returning false.
 */
#include "bench/win/benchfiles.h"

#include <objidl.h>
#include <gdiplus.h>

#include <cstdio>
#include <memory>

using namespace Gdiplus::DllExports;

namespace benchfiles {

TempFolder::TempFolder(const wchar_t* tag)
{
    static int counter = 0;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id separates programs running at once and the counter separates folders within
    // one process, so equal tags do not collide: tag "a" in process 42 gives lumbrack-a-42-1, then
    // lumbrack-a-42-2.
    m_dir = std::wstring(temp) + L"lumbrack-" + tag + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter);
    CreateDirectoryW(m_dir.c_str(), nullptr);
}

TempFolder::~TempFolder()
{
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((m_dir + L"\\*").c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            // The directory test also skips the "." and ".." entries. Subfolders are not descended
            // into, and one left here keeps the folder from being removed.
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW(Path(fd.cFileName).c_str());
        } while (FindNextFileW(find, &fd));
        // The search handle must be closed first, since an open one keeps the folder in use.
        FindClose(find);
    }
    RemoveDirectoryW(m_dir.c_str());
}

bool WriteSheet(const std::wstring& png, int side, int cell)
{
    std::vector<UINT32> pixels(size_t(side) * size_t(side));
    const int cellsPerRow = side / cell;
    // A fixed, nonzero start gives the same noise on every run; from zero the shifts and XORs
    // below would yield only zeros.
    UINT32 seed = 12345;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            // With side 1024 and cell 128, pixel (300, 130) lies in cell 1 * 8 + 2 = 10, so before
            // noise r = (370 + 18) & 0xFF = 132, g = 150 and b = 18.
            const int c = (y / cell) * cellsPerRow + x / cell;
            const UINT32 r = (c * 37 + x / 16) & 0xFF, g = (c * 91 + y / 16) & 0xFF, b = (c * 53) & 0xFF;
            // The mask keeps four low bits per channel, so noise shifts a colour by at most 15 and
            // leaves alpha at 255.
            const UINT32 noise = seed & 0x0F0F0F;
            pixels[size_t(y) * size_t(side) + size_t(x)] = 0xFF000000u | (((r << 16) | (g << 8) | b) ^ noise);
        }
    Gdiplus::GpBitmap* bitmap = nullptr;
    // The bitmap uses this pixel memory without copying it, so the vector must live until the
    // image is disposed.
    if (GdipCreateBitmapFromScan0(side, side, side * 4, PixelFormat32bppARGB,
                                  reinterpret_cast<BYTE*>(pixels.data()), &bitmap) != Gdiplus::Ok)
        return false;
    static const CLSID kPngEncoder = {
        0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    const bool ok = GdipSaveImageToFile(bitmap, png.c_str(), &kPngEncoder, nullptr) == Gdiplus::Ok;
    GdipDisposeImage(bitmap);
    return ok;
}

bool WriteDescriptor(const std::wstring& plist, const std::vector<Frame>& frames, int sheetW, int sheetH)
{
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n    <dict>\n        <key>frames</key>\n        <dict>\n";
    // A sprite's block is about 450 fixed characters plus its numbers, so the text seldom has to
    // grow.
    text.reserve(frames.size() * 520 + 1024);
    char block[1024];
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        std::snprintf(block, sizeof block,
                      "            <key>sprite_%zu.png</key>\n"
                      "            <dict>\n"
                      "                <key>frame</key>\n"
                      "                <string>{{%d,%d},{%d,%d}}</string>\n"
                      "                <key>offset</key>\n"
                      "                <string>{0,0}</string>\n"
                      "                <key>rotated</key>\n"
                      "                %s\n"
                      "                <key>sourceColorRect</key>\n"
                      "                <string>{{0,0},{%d,%d}}</string>\n"
                      "                <key>sourceSize</key>\n"
                      "                <string>{%d,%d}</string>\n"
                      "            </dict>\n",
                      i, f.x, f.y, f.w, f.h, f.rotated ? "<true/>" : "<false/>", f.w, f.h, f.w, f.h);
        text += block;
    }
    std::snprintf(block, sizeof block,
                  "        </dict>\n        <key>metadata</key>\n        <dict>\n"
                  "            <key>format</key>\n            <integer>2</integer>\n"
                  "            <key>realTextureFileName</key>\n            <string>sheet.png</string>\n"
                  "            <key>size</key>\n            <string>{%d,%d}</string>\n"
                  "            <key>smartupdate</key>\n"
                  "            <string>$TexturePacker:SmartUpdate:0$</string>\n"
                  "            <key>textureFileName</key>\n            <string>sheet.png</string>\n"
                  "        </dict>\n    </dict>\n</plist>\n",
                  sheetW, sheetH);
    text += block;
    // Binary mode keeps each line feed a single byte. If opening fails, the pointer is null,
    // fclose is not called and the result is false.
    std::unique_ptr<FILE, int (*)(FILE*)> out(_wfopen(plist.c_str(), L"wb"), &std::fclose);
    return out && std::fwrite(text.data(), 1, text.size(), out.get()) == text.size();
}

unsigned long long FileBytes(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA fa = {};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &fa)) return 0;
    // The high half is widened before the shift, as a 32-bit value cannot be shifted by 32. An
    // empty file also gives 0, the same as a failure.
    return (static_cast<unsigned long long>(fa.nFileSizeHigh) << 32) | fa.nFileSizeLow;
}

}  // namespace benchfiles
