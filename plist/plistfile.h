#pragma once
// CPlistFile: reads a TexturePacker plist descriptor by line position.
//
// Lines 1-6 are the header; from line 7 on, every 13-line block gives one sprite:
// the name from its line 1, the rectangle from its line 4 and the rotation from its
// line 8 (file lines 7, 10 and 14 modulo 13). Each picked line is trimmed on the
// left and cut by fixed counts of characters. A descriptor in the packing tool's
// layout yields one extra record after its sprites, built from the closing section.

#include <vector>

#include "framework/core/clist.h"
#include "framework/core/cstring.h"
#include "framework/core/cstringarray.h"
#include "framework/core/stdiofile.h"
#include "framework/core/types.h"
#include "plist/pngcfg.h"

class CPlistFile {
public:
    CPlistFile();
    virtual ~CPlistFile();

    void SetPath(CString path);
    // Reads the descriptor and appends its records to m_cfgList (which it does not
    // empty first). False when the file cannot be opened or a read fails part way;
    // m_cfgList is then unchanged.
    bool Parse();
    // Empties m_lines and m_cfgList.
    void Reset();

    CString m_strPath;
    CStdioFile m_file;
    BOOL m_bOpened;
    CStringArray m_lines;
    CList<PNGCfg, PNGCfg> m_cfgList;

protected:
    // Opens the descriptor, keeps the lines at the pick positions in m_lines,
    // builds the records from them into `records`, and closes it. FALSE when the
    // open fails (m_lines untouched) or a read fails.
    BOOL ReadLines(std::vector<PNGCfg>& records);
};
