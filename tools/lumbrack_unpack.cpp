// lumbrack-unpack SHEET.png [OUTDIR]: writes the sprites of a sheet as PNG files,
// as they were before packing (see export/unpack.h); with --anim, its animations
// as animated PNGs (model/animexport.h). Exit codes: 0 every file
// written, 1 something was refused, skipped or failed (each named on standard
// error; the others are still written) or the sheet cannot be read, 2 wrong usage.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "codec/png.h"
#include "export/unpack.h"
#include "export/unpackreport.h"
#include "framework/core/utf8.h"
#include "model/animexport.h"
#include "descriptor/descriptor.h"
#include "descriptor/pages.h"
#include "descriptor/sheetfiles.h"
#include "framework/core/folderlist.h"
#include "lumbrack_version.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Must stay an array: --help writes sizeof kUsage - 1 bytes, the text without its closing NUL.
// With a pointer, sizeof would give the pointer's size.
const char kUsage[] =
    "usage: lumbrack-unpack [options] SHEET.png|DESCRIPTOR [OUTDIR]\n"
    "Writes every sprite of a sprite sheet as a PNG file, as it was before packing:\n"
    "turned upright and put back at its place in its untrimmed size. Given a sheet, its\n"
    "descriptor is SHEET.plist beside it, else the first of SHEET.json, .xml, .atlas,\n"
    ".tpsheet, .tpset, .paper2dsprites, .css that reads, else a descriptor in its folder\n"
    "that names it, and the sheet's page is written. Given a descriptor, the sprites of\n"
    "every page are, each from its image beside the descriptor. A sprite named\n"
    "\"ui/button.png\" goes to OUTDIR/ui/button.png; OUTDIR is by default a folder named\n"
    "after the file given, beside it (\"sheet\" for sheet.png).\n"
    "  --only NAME  write only the sprite NAME (may be given more than once)\n"
    "  --no-untrim  write the sprites upright as cut, without their transparent margins\n"
    "  --aliases    also write each alias of a sprite, as a copy\n"
    "  --force      overwrite files that exist (without it they are skipped)\n"
    "  --anim       write each animation of the sheet as one animated PNG instead,\n"
    "               named after it (\"hero/run.png\" for hero/run_01.png, _02 ...),\n"
    "               frames in play order with their durations (--only names animations)\n"
    "  --fps N      frames a second where the descriptor states no durations (12)\n"
    "  --help       print this text\n"
    "  --version    print the program's name and version\n"
    "Exit codes: 0 every file written; 1 some refused, skipped or failed (each named);\n"
    "2 wrong usage.\n";

// Starts each message. It is a char array, so it has to be wrapped in std::string before another
// literal can be added with +.
const char kTool[] = "lumbrack-unpack: ";

// Decides three things that must agree: how Say writes, whether progress is a bar or lines, and on
// Windows the mode that wmain gives standard error.
bool StderrIsTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(2) != 0;
#endif
}

// Writes UTF-8 text to standard error: as characters on a Windows console, as
// bytes everywhere else.
void Say(const std::string& text)
{
#ifdef _WIN32
    // Asked once, at the first call. The answer has to match the mode set in wmain: a stream in
    // UTF-16 text mode takes wide output only, so the fwrite below must not be reached on a
    // console.
    static const bool console = StderrIsTerminal();
    if (console) {
        fputws(FromUtf8(text).GetString(), stderr);
        return;
    }
#endif
    fwrite(text.data(), 1, text.size(), stderr);
}

// Windows paths are wide already. Elsewhere the text goes through UTF-8, which u8path takes
// whatever the locale is.
std::filesystem::path ToPath(const CString& text)
{
#ifdef _WIN32
    return std::filesystem::path(std::wstring(text.GetString()));
#else
    return std::filesystem::u8path(EncodeUtf8(text));
#endif
}

// Outside Windows a backslash is an ordinary character in a file name, so it must not split the
// path there.
bool IsSeparator(wchar_t c)
{
#ifdef _WIN32
    return c == L'/' || c == L'\\';
#else
    return c == L'/';
#endif
}

// Progress on standard error: a bar redrawn in place on a terminal, else one line
// per 100 files.
class ProgressDisplay {
public:
    explicit ProgressDisplay(bool terminal) : m_terminal(terminal) {}

    // Expects done <= total; a larger `done` would make kWidth - filled wrap around to a huge
    // length.
    void Show(size_t done, size_t total)
    {
        if (!m_terminal) {
            // With 250 files, lines appear at 100 and 200 but not at 250; the summary at the end
            // of Run gives the final count.
            if (done % 100 == 0)
                Say(std::string(kTool) + std::to_string(done) + " of " + std::to_string(total) + " files\n");
            return;
        }
        // A total of 0 counts as complete, which also avoids dividing by zero.
        const size_t permille = total ? done * 1000 / total : 1000;
        // Redraws only when the thousandth changes or the work is done. With 20,000 files that is
        // one redraw for every 20, as 20 * 1000 / 20000 = 1.
        if (done != total && permille == m_shown) return;
        m_shown = permille;
        constexpr size_t kWidth = 40;
        // For 50 of 200 files this is 50 * 40 / 200 = 10, so the bar shows 10 marks and 30 dots.
        const size_t filled = total ? done * kWidth / total : kWidth;
        // The carriage return puts the new bar over the old one. Nothing is erased, which works
        // because the text does not get shorter while `done` grows.
        Say("\r[" + std::string(filled, '#') + std::string(kWidth - filled, '.') + "] " +
            std::to_string(done) + "/" + std::to_string(total));
        m_drawn = true;
    }

    // Ends the bar's line before other text follows.
    void Finish()
    {
        // Does nothing when no bar was drawn, so it can be called after a run without progress, or
        // twice.
        if (m_drawn) Say("\n");
        m_drawn = false;
    }

private:
    bool m_terminal;
    bool m_drawn = false;
    // No thousandth has this value, so the first call of Show draws.
    size_t m_shown = size_t(-1);
};

// Returns the exit code. Wrong usage leaves with 2 before any file is looked for; after that, a
// failure that stops the whole run gives 1 at once, while a failure of single files is kept in
// `results` and reported at the end.
int Run(int argc, const CString* argv)
{
    UnpackOptions options;
    bool anim = false;
    int fps = kDefaultFps;
    bool optionsEnd = false;
    std::vector<const CString*> paths;
    for (int i = 1; i < argc; ++i) {
        const CString& arg = argv[i];
        // Tested first, so that after `--` even `--force` is a path. An empty argument and a lone
        // "-" are paths too; the length is checked before arg[0] is read.
        if (optionsEnd || arg.GetLength() < 2 || arg[0] != L'-') {
            paths.push_back(&arg);
        } else if (arg == L"--") {
            optionsEnd = true;
        } else if (arg == L"--help") {
            fwrite(kUsage, 1, sizeof kUsage - 1, stdout);
            return 0;
        } else if (arg == L"--version") {
            const char version[] = "lumbrack-unpack " LUMBRACK_VERSION_TEXT "\n";
            fwrite(version, 1, sizeof version - 1, stdout);
            return 0;
        } else if (arg == L"--only") {
            // Steps onto the value, so a name that begins with a dash is taken as it is. Each
            // --only adds one name.
            if (++i == argc) {
                Say(std::string(kTool) + "--only needs a sprite name\n" + kUsage);
                return 2;
            }
            options.only.push_back(EncodeUtf8(argv[i]));
        } else if (arg == L"--no-untrim") {
            options.untrim = false;
        } else if (arg == L"--aliases") {
            options.aliases = true;
        } else if (arg == L"--force") {
            options.overwrite = true;
        } else if (arg == L"--anim") {
            anim = true;
        } else if (arg == L"--fps") {
            const std::string n = ++i < argc ? EncodeUtf8(argv[i]) : std::string();
            // std::stoi throws on text without digits and on overflow. Only 1 to 5 digits reach
            // it, at most 99999; anything else becomes 0, which the range test refuses. So "-5"
            // and "1e3" are errors, and "0024" is 24.
            fps = n.empty() || n.size() > 5 || n.find_first_not_of("0123456789") != std::string::npos ? 0
                                                                                                 : std::stoi(n);
            if (fps < 1 || fps > 1000) {
                Say(std::string(kTool) + "--fps needs a number of frames a second, 1 to 1000\n" + kUsage);
                return 2;
            }
        } else {
            Say(std::string(kTool) + "unknown option " + ShownText(EncodeUtf8(arg)) + "\n" + kUsage);
            return 2;
        }
    }
    // Tested after the loop, so it holds in whatever order the options came. --only and --force do
    // go with --anim.
    if (anim && (!options.untrim || options.aliases)) {
        Say(std::string(kTool) + "--anim writes whole frames; --no-untrim and --aliases do not apply\n" + kUsage);
        return 2;
    }
    // With no path at all the usage text is printed alone; with more than two, a line saying what
    // is wrong comes first.
    if (paths.empty() || paths.size() > 2) {
        Say(std::string(paths.empty() ? "" : std::string(kTool) + "one sheet and one folder at most\n") +
            kUsage);
        return 2;
    }

    // The path given without its extension names the default folder. Given a sheet,
    // its descriptor is found beside it (or in its folder), and the sheet's page is
    // written; given a descriptor, every page is, each from its image beside it.
    const CString& givenPath = *paths[0];
    // For "art/ui/sheet.png" nameStart stops at 7, the name is "sheet.png" with its dot at 5, and
    // `base` is the first 12 characters, "art/ui/sheet".
    int nameStart = givenPath.GetLength();
    while (nameStart > 0 && !IsSeparator(givenPath[nameStart - 1])) --nameStart;
    const CString givenName = givenPath.Mid(nameStart);
    int dot = givenName.GetLength() - 1;
    while (dot > 0 && givenName[dot] != L'.') --dot;
    // Covers a name without a dot, one whose only dot comes first, such as ".png", and an empty
    // name after a final separator. In none of them is there a base name to call the folder after.
    // The test applies even when OUTDIR is given.
    if (dot <= 0) {
        Say(std::string(kTool) + "the sheet " + ShownText(EncodeUtf8(givenPath)) +
            " has no extension to replace; expected a .png file or a descriptor\n");
        return 2;
    }
    const CString base = givenPath.Left(nameStart + dot);
    const CString outDir = paths.size() == 2 ? *paths[1] : base;

    const bool givenDescriptor = HasDescriptorExtension(givenPath);
    SheetFiles found = givenDescriptor ? FindForDescriptor(givenPath) : FindForSheet(givenPath);
    // Other statuses go on: an image that is missing is reported when it is decoded.
    if (found.status == SheetFiles::NoDescriptor || found.status == SheetFiles::Unreadable) {
        Say(std::string(kTool) + ShownText(found.reason) + "\n");
        return 1;
    }
    // A reference into `found`, so KeepPage below changes the descriptor in place and `found` must
    // live as long as it is used.
    Descriptor& descriptor = found.read.descriptor;
    // The pages written and each one's image.
    std::vector<std::pair<int, CString>> pages;
    if (!givenDescriptor) {
        // Cuts the descriptor down to the sheet's page. `pages` then has a single entry, which
        // also turns off the page test when jobs are picked below.
        if (descriptor.pages.size() > 1) KeepPage(descriptor, found.page);
        pages.emplace_back(found.page, givenPath);
    } else if (descriptor.pages.size() <= 1) {
        pages.emplace_back(0, found.imagePath);
    } else {
        for (size_t p = 0; p < descriptor.pages.size(); ++p) {
            // The list must not be empty, as front() is taken unchecked. The first candidate that
            // exists wins; when none does, the first one stays, and the decoding error names it.
            const std::vector<CString> candidates = ImageCandidates(givenPath, descriptor.pages[p].image);
            CString image = candidates.front();
            for (const CString& c : candidates)
                if (IsPlainFile(c)) {
                    image = c;
                    break;
                }
            pages.emplace_back(int(p), image);
        }
    }

    PngSession session;
    ProgressDisplay display(StderrIsTerminal());
    size_t outputs = 0;
    std::vector<UnpackResult> results;
    if (anim) {
        // Every page a sequence may take frames from, each decoded once, by its
        // page number.
        std::vector<Image> images(pages.size());
        // At least one slot, so that page 0 has a place even when the descriptor lists no pages.
        // The pointers go into `images`, which got its full size at once and must not grow after
        // this.
        std::vector<const Image*> byPage(std::max<size_t>(descriptor.pages.size(), 1), nullptr);
        for (size_t i = 0; i < pages.size(); ++i) {
            std::string error;
            if (!DecodePng(pages[i].second, images[i], error)) {
                Say(std::string(kTool) + "cannot read the sheet " + ShownText(EncodeUtf8(pages[i].second)) + ": " +
                    error + "\n");
                // Unlike the sprite export below, one unreadable sheet ends the whole run, before
                // anything is written.
                return 1;
            }
            if (size_t(pages[i].first) < byPage.size()) byPage[size_t(pages[i].first)] = &images[i];
        }
        // Runs before planning, so that no frame lacks its image later on. A negative page turns
        // into a huge size_t and fails the first test.
        for (const Sprite& sprite : descriptor.sprites)
            if (size_t(sprite.page) >= byPage.size() || !byPage[size_t(sprite.page)]) {
                Say(std::string(kTool) + "no sheet for the page of " + ShownText(sprite.name) + "\n");
                return 1;
            }
        AnimOptions animOptions;
        animOptions.fps = fps;
        animOptions.overwrite = options.overwrite;
        animOptions.only = options.only;
        AnimPlan plan = PlanAnimations(descriptor, animOptions);
        // Counted now because the next statement moves the plan away.
        outputs = plan.sequences.size();
        results = WriteAnimations(byPage, descriptor, std::move(plan), ToPath(outDir), animOptions);
    } else {
        UnpackPlan plan = PlanUnpack(descriptor, options);
        outputs = plan.outputs;
        // Each job's `outputs` are indices into this list. Entries that no job names keep what the
        // plan put there and are reported with the rest.
        results = plan.results;
        // Outputs of the pages already dealt with. If the first page had 30 and the second reports
        // 5 done, the display shows 35 of the overall total.
        size_t doneBefore = 0;
        for (const auto& [page, imagePath] : pages) {
            // This page's sprites, planned with every page so that a name met on two
            // pages is refused the second time; each page's image decoded once.
            UnpackPlan part;
            // The whole list is copied, not just this page's entries, so that the indices in
            // job.outputs stay valid for the part.
            part.results = plan.results;
            for (const UnpackJob& job : plan.jobs) {
                if (pages.size() > 1 && descriptor.sprites[job.sprite].page != page) continue;
                part.jobs.push_back(job);
                part.outputs += job.outputs.size();
            }
            // A page without chosen sprites is not decoded, so with --only a missing sheet that is
            // not needed causes no error.
            if (part.jobs.empty()) continue;
            Image sheet;
            std::string error;
            if (!DecodePng(imagePath, sheet, error)) {
                const std::string why = "cannot read the sheet " + ShownText(EncodeUtf8(imagePath)) + ": " + error;
                // With a single page nothing is left to do, so the run ends with one message. With
                // several, only this page's outputs are marked as failed and the loop goes on.
                if (pages.size() == 1) {
                    Say(std::string(kTool) + why + "\n");
                    return 1;
                }
                for (const UnpackJob& job : part.jobs)
                    for (size_t o : job.outputs) {
                        results[o].kind = UnpackResult::Failed;
                        results[o].reason = why;
                    }
                // Failed outputs count as dealt with, or the display would fall short of its total
                // on the pages that follow.
                doneBefore += part.outputs;
                continue;
            }
            // The callback's own total covers this page only, so it is ignored in favour of
            // `outputs`; doneBefore is captured by value, as it stands before this page.
            const std::vector<UnpackResult> written = WriteUnpack(
                sheet, descriptor, part, ToPath(outDir), options,
                [&display, doneBefore, outputs](size_t done, size_t) { display.Show(doneBefore + done, outputs); });
            // Only this page's entries are taken over. Assigning `written` as a whole would put
            // the plan's initial entries back over the results of earlier pages.
            for (const UnpackJob& job : part.jobs)
                for (size_t o : job.outputs) results[o] = written[o];
            doneBefore += part.outputs;
        }
        // Ends the bar's line, so that the messages below start on a line of their own.
        display.Finish();
    }

    size_t written = 0, skipped = 0, refused = 0, failed = 0;
    for (const UnpackResult& r : results) {
        switch (r.kind) {
            case UnpackResult::Written:
                ++written;
                break;
            case UnpackResult::Skipped:
                ++skipped;
                break;
            case UnpackResult::Refused:
                ++refused;
                break;
            case UnpackResult::Failed:
            // A cancelled file was not written either, so it counts as failed in the summary and
            // in the exit code.
            case UnpackResult::Cancelled:
                ++failed;
                break;
        }
        // An empty line means that there is nothing to say of this file; it has been counted above
        // all the same.
        const std::string line = ResultLine(r);
        if (line.empty()) continue;
        Say(std::string(kTool) + line + (r.kind == UnpackResult::Skipped ? " --force overwrites it." : "") +
            "\n");
    }
    // `outputs` is the number planned, so with 5 planned and 2 already there it reads "3 of 5
    // files written", followed by "2 skipped".
    std::string summary = std::string(kTool) + std::to_string(written) + " of " + std::to_string(outputs) +
                          " files written to " + ShownText(EncodeUtf8(outDir));
    if (skipped) summary += ", " + std::to_string(skipped) + " skipped";
    if (refused) summary += ", " + std::to_string(refused) + " refused";
    if (failed) summary += ", " + std::to_string(failed) + " failed";
    Say(summary + "\n");
    return skipped || refused || failed ? 1 : 0;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv)
{
    // Standard error carries UTF-8 bytes with LF line ends when it is not a console.
    _setmode(_fileno(stdout), _O_BINARY);
    // Has to be set before the first Say. UTF-16 mode lets fputws show any character on a console;
    // binary mode keeps UTF-8 bytes and line feeds unchanged in a file or pipe.
    _setmode(_fileno(stderr), StderrIsTerminal() ? _O_U16TEXT : _O_BINARY);
    std::vector<CString> args(argv, argv + argc);
    return Run(argc, args.data());
}
#else
int main(int argc, char** argv)
{
    // Arguments are UTF-8 (or taken one character per byte when they are not).
    std::vector<CString> args;
    // Filled completely before Run, which keeps pointers to the elements in `paths`.
    for (int i = 0; i < argc; ++i) args.push_back(FromUtf8(argv[i]));
    return Run(argc, args.data());
}
#endif
