#include "plist/plistfile.h"

CPlistFile::CPlistFile() : m_bOpened(FALSE), m_cfgList(10) {}

CPlistFile::~CPlistFile() { Reset(); }

void CPlistFile::SetPath(CString path) { m_strPath = path; }

void CPlistFile::Reset()
{
    m_lines.RemoveAll();
    m_cfgList.RemoveAll();
}

BOOL CPlistFile::ReadLines() { return FALSE; }

bool CPlistFile::Parse() { return ReadLines() != FALSE; }
