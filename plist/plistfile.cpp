#include "plist/plistfile.h"

#include "framework/core/textint.h"
#include "framework/core/utf8.h"

namespace {

// Line numbers (1-based) of the first name, rectangle and rotation lines, and the
// length of a frame block.
constexpr int kFirstNameLine = 7;
constexpr int kFirstRectLine = 10;
constexpr int kFirstRotationLine = 14;
constexpr int kBlockLines = 13;

// text without its first `front` and its last `back` characters; empty when the
// text has front + back characters or fewer.
CString Cut(const CString& text, int front, int back)
{
    const int keep = text.GetLength() - front - back;
    return keep > 0 ? text.Mid(front, keep) : CString();
}

CString Field(const CString& text, int index)
{
    CString field;
    AfxExtractSubString(field, text, index, L',');
    return field;
}

// The name as cut holds one character per byte. Valid UTF-8 with at least one
// byte of 128 or more is decoded (TexturePacker writes UTF-8); anything else stays
// one character per byte.
CString DecodeName(const CString& bytes)
{
    bool wide = false;
    for (int i = 0; i < bytes.GetLength(); ++i) {
        if (bytes[i] >= 128) {
            wide = true;
            break;
        }
    }
    CString decoded;
    if (wide && DecodeUtf8Bytes(bytes, decoded)) return decoded;
    return bytes;
}

}  // namespace

CPlistFile::CPlistFile() : m_bOpened(FALSE), m_cfgList(10) {}

CPlistFile::~CPlistFile()
{
    Reset();
    m_file.Close();
}

void CPlistFile::SetPath(CString path) { m_strPath = path; }

void CPlistFile::Reset()
{
    m_lines.RemoveAll();
    m_cfgList.RemoveAll();
}

BOOL CPlistFile::ReadLines()
{
    m_bOpened = m_file.Open(m_strPath, CStdioFile::modeRead | CStdioFile::shareExclusive | CStdioFile::typeText) ? TRUE : FALSE;
    if (!m_bOpened) return FALSE;

    m_lines.RemoveAll();
    int line = 1;
    int namePos = kFirstNameLine;
    int rectPos = kFirstRectLine;
    int rotationPos = kFirstRotationLine;
    CString strline;
    while (m_file.ReadString(strline)) {
        if (line == namePos) {
            m_lines.Add(strline);
            namePos += kBlockLines;
        }
        if (line == rectPos) {
            m_lines.Add(strline);
            rectPos += kBlockLines;
        }
        if (line == rotationPos) {
            m_lines.Add(strline);
            rotationPos += kBlockLines;
        }
        ++line;
    }
    const bool failed = m_file.HasReadError();
    m_file.Close();
    return failed ? FALSE : TRUE;
}

bool CPlistFile::Parse()
{
    if (!ReadLines()) return false;

    PNGCfg t_pngcfg;
    CString str;
    CString strTemp;
    const int count = m_lines.GetSize();
    for (int i = 1; i <= count; ++i) {
        CString strline = m_lines[i - 1];
        strline.TrimLeft();
        switch (i % 3) {
        case 1:  // <key>NAME</key>
            str = Cut(strline, 5, 6);
            t_pngcfg.strName = DecodeName(str);
            break;
        case 2:  // <string>{{X,Y},{W,H}}</string>
            str = Cut(strline, 10, 11);
            strTemp = Field(str, 0);
            t_pngcfg.x = TextToInt(strTemp);
            strTemp = Field(str, 1);
            strTemp = strTemp.Left(strTemp.GetLength() - 1);
            t_pngcfg.y = TextToInt(strTemp);
            strTemp = Field(str, 2);
            strTemp = strTemp.Mid(1);
            t_pngcfg.w = TextToInt(strTemp);
            strTemp = Field(str, 3);
            t_pngcfg.h = TextToInt(strTemp);
            break;
        default:  // <true/> or <false/>
            str = Cut(strline, 1, 2);
            if (str == L"true")
                t_pngcfg.bRotated = true;
            else if (str == L"false")
                t_pngcfg.bRotated = false;
            m_cfgList.AddTail(t_pngcfg);
            break;
        }
    }
    return true;
}
