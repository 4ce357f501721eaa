// The resources compiled into Lumbrack.exe, read from the file itself, and the
// common controls that the manifest brings in.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/win/app/apptest.h"

namespace {

const WORD kChinese = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);  // 0x0804

// Maps Lumbrack.exe as data for each test, so its resources can be read without running it.
// Bytes() copies a resource out of the mapping, so its result stays valid after TearDown frees the
// module.
class LumbrackResources : public testing::Test {
protected:
    void SetUp() override
    {
        m_path = apptest::LumbrackExe();
        m_module = LoadLibraryExW(m_path.c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(m_module, nullptr) << "cannot read " << m_path;
    }
    void TearDown() override
    {
        if (m_module) FreeLibrary(m_module);
    }
    // The bytes of one resource in one language; empty when absent.
    std::vector<unsigned char> Bytes(LPCWSTR type, LPCWSTR name, WORD language) const
    {
        HRSRC found = FindResourceExW(m_module, type, name, language);
        // An absent resource comes back as an empty vector, which lets the tests check presence
        // and absence alike with empty().
        if (!found) return {};
        HGLOBAL loaded = LoadResource(m_module, found);
        const auto* data = static_cast<const unsigned char*>(LockResource(loaded));
        return std::vector<unsigned char>(data, data + SizeofResource(m_module, found));
    }

    std::wstring m_path;
    HMODULE m_module = nullptr;
};

// A reader of the extended dialog template.
class TemplateReader {
public:
    // Only a reference to the bytes is kept, so the vector must outlive the reader. Each read
    // moves m_pos on, so fields have to be read in exactly the order in which the template stores
    // them, including those whose value is not checked.
    explicit TemplateReader(const std::vector<unsigned char>& bytes) : m_bytes(bytes) {}
    WORD Word()
    {
        WORD v;
        // Copied with memcpy because a field's address need not be aligned for its type.
        std::memcpy(&v, At(2), 2);
        m_pos += 2;
        return v;
    }
    DWORD Dword()
    {
        DWORD v;
        std::memcpy(&v, At(4), 4);
        m_pos += 4;
        return v;
    }
    short Short() { return short(Word()); }
    BYTE Byte()
    {
        BYTE v = *At(1);
        m_pos += 1;
        return v;
    }
    // A string or an ordinal ("#n").
    std::wstring SzOrOrd()
    {
        // The first word decides the form: 0xFFFF announces an ordinal in the next word, 0 is an
        // empty string, and anything else is already the first character of a zero-terminated
        // text. The words 0xFFFF, 0x0082 thus give "#130".
        WORD first = Word();
        if (first == 0xFFFF) return L"#" + std::to_wstring(Word());
        std::wstring text;
        for (WORD c = first; c; c = Word()) text += wchar_t(c);
        return text;
    }
    // Rounds up to a multiple of 4, counted from the start of the template: 26 becomes 28, and 28
    // stays.
    void Align4() { m_pos = (m_pos + 3) & ~size_t(3); }
    void Skip(size_t n) { m_pos += n; }

private:
    const unsigned char* At(size_t n)
    {
        // Checked before each read, so a truncated template ends the test with an exception
        // instead of reading past the vector. Skip() does not check; going too far shows at the
        // next read.
        if (m_pos + n > m_bytes.size()) throw std::runtime_error("template too short");
        return m_bytes.data() + m_pos;
    }
    const std::vector<unsigned char>& m_bytes;
    size_t m_pos = 0;
};

TEST_F(LumbrackResources, AboutBoxTemplateIsExact)
{
    const auto bytes = Bytes(RT_DIALOG, MAKEINTRESOURCEW(IDD_ABOUTBOX), kChinese);
    ASSERT_FALSE(bytes.empty());
    TemplateReader r(bytes);
    EXPECT_EQ(r.Word(), 1);  // extended template
    EXPECT_EQ(r.Word(), 0xFFFF);
    r.Dword();                 // help id
    EXPECT_EQ(r.Dword(), 0u);  // extended style
    EXPECT_EQ(r.Dword(), 0x80C800C8u);
    const WORD count = r.Word();
    EXPECT_EQ(count, 4);
    EXPECT_EQ(r.Short(), 0);
    EXPECT_EQ(r.Short(), 0);
    EXPECT_EQ(r.Short(), 170);
    EXPECT_EQ(r.Short(), 62);
    EXPECT_EQ(r.SzOrOrd(), L"");  // no menu
    EXPECT_EQ(r.SzOrOrd(), L"");  // no class of its own
    EXPECT_EQ(r.SzOrOrd(), apptest::kAboutCaption);
    // The font fields from here to the face name are present only because the style 0x80C800C8
    // contains DS_SETFONT (0x40). Without that bit the controls would follow directly.
    EXPECT_EQ(r.Word(), 9);  // points
    EXPECT_EQ(r.Word(), 0);  // weight
    EXPECT_EQ(r.Byte(), 0);  // not italic
    EXPECT_EQ(r.Byte(), 1);  // DEFAULT_CHARSET
    EXPECT_EQ(r.SzOrOrd(), L"MS Shell Dlg");

    // In the first row "#128" stands in the text, where an ordinal names the icon resource; it has
    // nothing to do with the class ordinal 128 for a button.
    struct Item {
        DWORD style;
        short x, y, cx, cy;
        int id;
        const wchar_t* cls;  // lower case; ordinals as "#n"
        std::wstring text;   // empty: any non-empty text
    } const items[] = {
        {0x50000003, 14, 14, 21, 20, -1, L"static", L"#128"},
        {0x50020080, 42, 14, 114, 8, -1, L"static", L"Lumbrack\uff0c1.0 \u7248"},
        {0x50020000, 42, 26, 114, 8, -1, L"static", L""},
        {0x50030001, 113, 41, 50, 14, IDOK, L"button", L"\u786e\u5b9a"},
    };
    // A wrong count has only been reported by EXPECT_EQ, and the test goes on, so the loop is
    // bounded both by the template's count and by the size of items.
    for (int i = 0; i < count && i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "control " << i);
        // Each control starts on a 4-byte boundary, but the strings before it can end on any even
        // offset.
        r.Align4();
        r.Dword();                 // help id
        EXPECT_EQ(r.Dword(), 0u);  // no extended style
        EXPECT_EQ(r.Dword(), items[i].style);
        EXPECT_EQ(r.Short(), items[i].x);
        EXPECT_EQ(r.Short(), items[i].y);
        EXPECT_EQ(r.Short(), items[i].cx);
        EXPECT_EQ(r.Short(), items[i].cy);
        // The extended template stores the id in 32 bits, so 0xFFFFFFFF has to pass through LONG
        // to compare equal to -1.
        EXPECT_EQ(int(LONG(r.Dword())), items[i].id);
        std::wstring cls = r.SzOrOrd();
        // Window class names are not case-sensitive, so the spelling in the template does not
        // matter.
        for (auto& c : cls) c = wchar_t(towlower(c));
        // The predefined classes may be written as ordinals: 0x80 button, 0x82 static.
        if (cls == L"#128") cls = L"button";
        if (cls == L"#130") cls = L"static";
        EXPECT_EQ(cls, items[i].cls);
        const std::wstring text = r.SzOrOrd();
        if (items[i].text.empty())
            EXPECT_FALSE(text.empty());
        else
            EXPECT_EQ(text, items[i].text);
        // The word holds the number of bytes that follow it. Word() has already moved past the
        // count itself when Skip() runs.
        r.Skip(r.Word());  // creation data
    }
}

TEST_F(LumbrackResources, TemplatesStringAndIconAreChinesePrc)
{
    EXPECT_FALSE(Bytes(RT_DIALOG, MAKEINTRESOURCEW(IDD_MAIN), kChinese).empty());
    // Strings are stored in blocks of 16, and the blocks are numbered from 1: id 100 would be in
    // block 100 / 16 + 1 = 7, which holds 96 to 111. The resource name is the block's number, not
    // the string's id.
    EXPECT_FALSE(Bytes(RT_STRING, MAKEINTRESOURCEW(IDS_ABOUTBOX / 16 + 1), kChinese).empty());
    EXPECT_FALSE(Bytes(RT_GROUP_ICON, MAKEINTRESOURCEW(IDR_MAINFRAME), kChinese).empty());
    const WORD english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    EXPECT_TRUE(Bytes(RT_DIALOG, MAKEINTRESOURCEW(IDD_ABOUTBOX), english).empty());

    wchar_t text[128] = {};
    const int length = LoadStringW(m_module, IDS_ABOUTBOX, text, 128);
    // LoadStringW returns the length without the terminator, and 0 if the string is absent; the
    // comparison then fails on an empty text.
    EXPECT_EQ(std::wstring(text, size_t(length)), L"\u5173\u4e8e Lumbrack(&A)...");
}

TEST_F(LumbrackResources, IconIsOneImageOf100By100At24Bits)
{
    const auto group = Bytes(RT_GROUP_ICON, MAKEINTRESOURCEW(IDR_MAINFRAME), kChinese);
    // The group is a 6-byte header, with the image count at offset 4, followed by one 14-byte
    // entry per image. Within the entry, width and height are bytes 0 and 1, the bit depth is at 6
    // and the image's resource id at 12, hence the offsets 6 + 6 and 6 + 12 below.
    ASSERT_GE(group.size(), 6u + 14u);
    WORD count;
    std::memcpy(&count, &group[4], 2);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(group[6], 100);  // width
    EXPECT_EQ(group[7], 100);  // height
    WORD bits, imageId;
    std::memcpy(&bits, &group[6 + 6], 2);
    std::memcpy(&imageId, &group[6 + 12], 2);
    EXPECT_EQ(bits, 24);
    // The group only describes the image; the pixels are a separate RT_ICON resource found by the
    // id just read.
    const auto image = Bytes(RT_ICON, MAKEINTRESOURCEW(imageId), kChinese);
    ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header;
    std::memcpy(&header, image.data(), sizeof(header));
    EXPECT_EQ(header.biWidth, 100);
    EXPECT_EQ(header.biHeight, 200);  // colour and mask
    EXPECT_EQ(header.biBitCount, 24);

    // Loaded at its own size, as the windows show it.
    HICON icon = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, 0, 0, 0));
    // This icon comes from the test program's own resources, not from m_module. With sizes of 0
    // and no LR_DEFAULTSIZE, LoadImageW keeps the size stored in the resource, so 100 x 100 is not
    // scaled to the system's icon size.
    ASSERT_NE(icon, nullptr);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bitmap = {};
    GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
    EXPECT_EQ(bitmap.bmWidth, 100);
    EXPECT_EQ(bitmap.bmHeight, 100);
    // GetIconInfo creates both bitmaps for the caller, so they are deleted separately from the
    // icon.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
}

TEST_F(LumbrackResources, VersionBlock)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(m_path.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<unsigned char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(m_path.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // VerQueryValueW returns pointers into block, so the vector must stay alive and unchanged
    // while fixed, translation and the texts are used.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed->dwFileOS, DWORD(VOS__WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));
    EXPECT_EQ(fixed->dwFileSubtype, 0u);

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // Four bytes are exactly one pair of language and code page. Code page 936 is 0x03A8, so the
    // pair 0x0804, 936 gives the block name 080403a8 used in value().
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0804);
    EXPECT_EQ(translation[1], 936);

    auto value = [&](const wchar_t* key) {
        const std::wstring path = std::wstring(L"\\StringFileInfo\\080403a8\\") + key;
        wchar_t* text = nullptr;
        UINT chars = 0;
        // A distinct marker keeps an absent key apart from an empty text; the last loop checks for
        // both.
        if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&text), &chars) || !text)
            return std::wstring(L"<missing>");
        return std::wstring(text);
    };
    EXPECT_EQ(value(L"FileDescription"), L"Lumbrack");
    EXPECT_EQ(value(L"FileVersion"), L"1.0.0.1");
    EXPECT_EQ(value(L"InternalName"), L"Lumbrack.exe");
    EXPECT_EQ(value(L"OriginalFilename"), L"Lumbrack.exe");
    EXPECT_EQ(value(L"ProductVersion"), L"1.0.0.1");
    EXPECT_EQ(value(L"ProductName"), L"Lumbrack");
    for (const wchar_t* key : {L"CompanyName", L"LegalCopyright"}) {
        const std::wstring text = value(key);
        EXPECT_FALSE(text.empty()) << key;
        EXPECT_NE(text, L"<missing>") << key;
    }
}

TEST_F(LumbrackResources, ManifestAsksForCommonControls6OfTheProgramsArchitecture)
{
    int manifests = 0;
    EnumResourceNamesW(
        m_module, RT_MANIFEST,
        [](HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) -> BOOL {
            // The callback cannot capture anything if it is to convert to a function pointer, so
            // the counter's address travels through the LONG_PTR parameter.
            ++*reinterpret_cast<int*>(count);
            return TRUE;
        },
        LONG_PTR(&manifests));
    EXPECT_EQ(manifests, 1);
    // Id 1 is the one under which Windows looks for a program's manifest. Unlike the Chinese
    // resources above, it is stored as US English.
    const auto bytes = Bytes(RT_MANIFEST, MAKEINTRESOURCEW(1), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    ASSERT_FALSE(bytes.empty());
    const std::string xml(bytes.begin(), bytes.end());
    for (const char* part : {
             "level=\"asInvoker\"", "uiAccess=\"false\"", "type=\"win32\"",
                 "name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
                 "publicKeyToken=\"6595b64144ccf1df\"", "language=\"*\"",
#if defined(_WIN64)
                 "processorArchitecture=\"amd64\""
#else
                             "processorArchitecture=\"x86\""
#endif
         }) {
        // Each fragment is searched for on its own, so its quoting and spacing must match exactly,
        // while the order of the attributes is free.
        EXPECT_NE(xml.find(part), std::string::npos) << part;
    }
}

TEST(CommonControls, Version6IsTheOneLoaded)
{
    // This program carries the same manifest as Lumbrack.exe. Once a list view
    // exists, the common controls in the process are version 6 and only those.
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    // The list view class is among the ICC_WIN95_CLASSES that the global environment in
    // apptest.cpp initialises before the tests.
    ASSERT_NE(list, nullptr);
    const auto loaded = apptest::LoadedModules(GetCurrentProcessId(), L"comctl32.dll");
    ASSERT_FALSE(loaded.empty());
    for (const std::wstring& path : loaded) EXPECT_TRUE(apptest::IsCommonControls6(path)) << path;
    DestroyWindow(list);
}

}  // namespace
