/*
 * Works out which sprite commands can be used and words the messages around an export, keeping no
 * state between calls. SpriteMenuFor checks the row once and stores it with its sequence, so the
 * menu can answer Enabled later without the view. After an export, CountExport totals the results
 * by kind, ExportInfoLine words the totals, and ExportProblemText puts that line above the
 * failures.
 */
#include "model/spritemenu.h"

#include "export/outnames.h"
#include "export/unpackreport.h"
#include "framework/core/utf8.h"
#include "model/sheetgeometry.h"

namespace {

CString Count(size_t n)
{
    return FromUtf8(std::to_string(n));
}

}  // namespace

bool SpriteMenu::Enabled(unsigned command) const
{
    for (const SpriteMenuItem& item : items)
        if (item.command == command) return item.enabled;
    // A command that is no item, such as 0 for "none", counts as greyed.
    return false;
}

SpriteMenu SpriteMenuFor(const SheetView& view, int row)
{
    SpriteMenu menu;
    menu.row = row >= 0 && row < view.RowCount() ? row : -1;
    const bool sprite = menu.row >= 0;
    // A sheet that could not be loaded is shown as 0 x 0: there are no pixels to cut.
    const bool sheet = view.Width() > 0 && view.Height() > 0;
    menu.items[0] = {kSpriteCopyName, L"复制名字", sprite};
    menu.items[1] = {kSpriteExportOne, L"导出PNG...", sprite && sheet};
    menu.items[2] = {kSpriteExportAll, L"全部导出...", sprite && sheet};
    // Looked up only when it could be played, since the first lookup makes the view find its
    // sequences. A -1 from there greys the item below.
    menu.sequence = sprite && sheet ? view.SequenceOfRow(menu.row) : -1;
    menu.items[3] = {kSpritePlayAnimation, L"播放动画", menu.sequence >= 0};
    return menu;
}

bool InSheetBox(int clientX, int clientY)
{
    // The right and bottom edges are outside: with the box at x = 20 and 800 wide, 819 is in and
    // 820 is not.
    return clientX >= kImageLeft && clientX < kImageLeft + int(kFitWidth) && clientY >= kImageTop &&
           clientY < kImageTop + int(kFitHeight);
}

CString ProposedFileName(const std::string& spriteName)
{
    std::string path, error;
    if (!MakeOutputPath(spriteName, path, error)) return CString();
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole path.
    return FromUtf8(path.substr(path.rfind('/') + 1));
}

ExportCounts CountExport(const std::vector<UnpackResult>& results)
{
    ExportCounts counts;
    for (const UnpackResult& r : results) {
        switch (r.kind) {
            case UnpackResult::Written:
                ++counts.written;
                break;
            case UnpackResult::Skipped:
                ++counts.skipped;
                break;
            case UnpackResult::Refused:
                ++counts.refused;
                break;
            case UnpackResult::Failed:
                ++counts.failed;
                break;
            case UnpackResult::Cancelled:
                ++counts.cancelled;
                break;
        }
    }
    return counts;
}

CString ExportInfoLine(const ExportCounts& counts)
{
    // Written and refused are stated even at 0, the others only when they occur: 3 written and 1
    // failed gives "已导出 3 个，拒绝 0 个，失败 1 个".
    CString line = L"已导出 " + Count(counts.written) + L" 个，拒绝 " + Count(counts.refused) + L" 个";
    if (counts.failed) line += L"，失败 " + Count(counts.failed) + L" 个";
    if (counts.skipped) line += L"，跳过 " + Count(counts.skipped) + L" 个";
    if (counts.cancelled) line += L"，已取消";
    return line;
}

CString ExportProblemText(const std::vector<UnpackResult>& results, size_t maxLines)
{
    CString lines;
    size_t problems = 0;
    for (const UnpackResult& r : results) {
        if (r.kind != UnpackResult::Refused && r.kind != UnpackResult::Failed) continue;
        // Counting goes on past maxLines because the last line needs the total: 12 problems with a
        // limit of 10 give ten lines and "2 more".
        if (++problems <= maxLines) lines += L"\n" + FromUtf8(ResultLine(r));
    }
    if (problems == 0) return CString();
    if (problems > maxLines) lines += L"\n……另有 " + Count(problems - maxLines) + L" 个";
    // Each listed line begins with its own break, so this one leaves an empty line under the info
    // line.
    return ExportInfoLine(CountExport(results)) + L"。\n" + lines;
}

CString ExistingFilesQuestion(size_t existing)
{
    return L"文件夹中已有 " + Count(existing) +
           L" 个同名文件。\n\n是：全部覆盖\n否：跳过已有的文件\n取消：不导出";
}
