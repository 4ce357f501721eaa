#pragma once
// Sheets and descriptors the Windows benchmarks generate in a temporary folder of
// their own. GDI+ must be started before a sheet is written.

#include <windows.h>

#include <string>
#include <vector>

namespace benchfiles {

// A folder of its own under the temporary folder; removed with its files.
class TempFolder {
public:
    explicit TempFolder(const wchar_t* tag);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::wstring Path(const std::wstring& name) const { return m_dir + L"\\" + name; }

private:
    std::wstring m_dir;
};

// One sprite of a generated descriptor.
struct Frame {
    int x, y, w, h;
    bool rotated;
};

// A side x side opaque PNG with sprite-like content: a colour per cell x cell
// block, a gradient and some noise, so that the file is neither trivial to
// compress nor pure noise.
bool WriteSheet(const std::wstring& png, int side, int cell);

// A descriptor in the packing tool's layout (six header lines, 13 lines a sprite,
// the metadata block) naming frame i "sprite_<i>.png".
bool WriteDescriptor(const std::wstring& plist, const std::vector<Frame>& frames, int sheetW, int sheetH);

// The file's size in bytes (0 when it cannot be read).
unsigned long long FileBytes(const std::wstring& path);

}  // namespace benchfiles
