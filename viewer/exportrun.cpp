#include "viewer/exportrun.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "codec/png.h"
#include "export/sheetexport.h"
#include "export/unpackreport.h"
#include "framework/core/utf8.h"
#include "model/spritemenu.h"
#include "viewer/progressdlg.h"

namespace fs = std::filesystem;

namespace {

const wchar_t kPngError[] = L"读取PNG错误...";
const wchar_t kExportFailed[] = L"导出失败";

fs::path ToPath(const CString& text)
{
    return fs::path(std::wstring(text.GetString()));
}

// The message box for what was refused or failed, when anything was.
void TellProblems(const std::vector<UnpackResult>& results)
{
    const CString text = ExportProblemText(results);
    if (!text.IsEmpty()) AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

CString SheetUnreadable(const std::string& error)
{
    AfxMessageBox(CString(kPngError) + L"\n" + FromUtf8(error), MB_OK | MB_ICONEXCLAMATION);
    return kPngError;
}

}  // namespace

CString ExportSprite(CWnd* owner, const CString& sheetPath, const Sprite& sprite)
{
    Descriptor descriptor;
    descriptor.sprites.push_back(sprite);
    UnpackOptions options;     // untrimmed, as lumbrack-unpack writes by default
    options.overwrite = true;  // the save dialog asked already

    // A frame that cannot be made is said before asking where to write it (the
    // file name plays no part in that).
    const UnpackPlan check = PlanOneFile(descriptor, 0, std::string(), options);
    if (check.outputs == 0) {
        TellProblems(check.results);
        return ExportInfoLine(CountExport(check.results));
    }

    CFileDialog dialog(FALSE, L"png", ProposedFileName(sprite.name), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       L"PNG文件(*.png)|*.png|All Files(*.*)|*.*||", owner);
    if (dialog.DoModal() != IDOK) return CString();
    const fs::path target = ToPath(dialog.GetPathName());

    Image sheet;
    std::string error;
    if (!DecodePng(sheetPath, sheet, error)) return SheetUnreadable(error);
    const std::vector<UnpackResult> results =
        WriteUnpack(sheet, descriptor, PlanOneFile(descriptor, 0, target.filename().u8string(), options),
                    target.parent_path(), options);
    TellProblems(results);
    return ExportInfoLine(CountExport(results));
}

CString ExportSheet(CWnd* owner, const CString& sheetPath, const SheetView& view,
                    const SpriteMenuHooks& hooks)
{
    CFolderPickerDialog picker(nullptr, 0, owner);
    if (picker.DoModal() != IDOK) return CString();
    const fs::path outDir = ToPath(picker.GetFolderPath());

    // The run's own copy of the records: the window may show another sheet after.
    Descriptor descriptor;
    descriptor.sprites.reserve(size_t(view.RowCount()));
    for (int row = 0; row < view.RowCount(); ++row) descriptor.sprites.push_back(view.SpriteAt(row));
    UnpackOptions options;
    UnpackPlan plan = PlanUnpack(descriptor, options);
    if (const size_t existing = CountExisting(plan, outDir)) {
        switch (AfxMessageBox(ExistingFilesQuestion(existing), MB_YESNOCANCEL | MB_ICONQUESTION)) {
            case IDYES:
                options.overwrite = true;
                break;
            case IDNO:
                break;
            default:
                return CString();
        }
    }

    BackgroundUnpack run;
    CProgressDlg progress(
        owner,
        [&](CProgressDlg& dialog) {
            return run.Start(
                sheetPath, std::move(descriptor), std::move(plan), outDir, options,
                [&dialog, &hooks](size_t done, size_t total) {
                    if (hooks.exportProgress) hooks.exportProgress(done, total);
                    dialog.Report(done, total);
                },
                [&dialog] { dialog.Finish(); });
        },
        [&run] { run.Cancel(); });
    // The dialog ends when the run says it has finished; if it ended otherwise (the
    // program is quitting), the run is stopped before its outcome is read.
    if (progress.DoModal() != IDOK) run.Cancel();
    const BackgroundUnpack::Outcome outcome = run.Wait();
    if (!outcome.started) return kExportFailed;
    if (!outcome.sheetRead) return SheetUnreadable(outcome.sheetError);
    TellProblems(outcome.results);
    return ExportInfoLine(CountExport(outcome.results));
}
