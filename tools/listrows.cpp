#include "tools/listrows.h"

#include "framework/core/utf8.h"

std::string ListRows(const CList<PNGCfg, PNGCfg>& list, bool all)
{
    const int rows = all ? list.GetCount() : list.GetCount() - 1;
    std::string out;
    for (int i = 0; i < rows; ++i) {
        const PNGCfg& cfg = list.GetAt(list.FindIndex(i));
        out += std::to_string(i);
        out += '\t';
        out += EncodeUtf8(cfg.strName);
        for (int value : {cfg.w, cfg.h, cfg.x, cfg.y}) {
            out += '\t';
            out += std::to_string(value);
        }
        out += cfg.bRotated ? "\t\xE6\x98\xAF\n" : "\t\xE5\x90\xA6\n";  // 是 / 否
    }
    return out;
}
