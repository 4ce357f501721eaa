/*
 * Turns the result of a sheet check into text, appended to out in the order of the problem list.
 * Overlaps name two frames and are written whole; the other kinds share an opening with the frame
 * and differ in what the switch adds. The descriptor must be the one that was checked, because the
 * problems refer to its sprites by index.
 */
#include "tools/checklines.h"

#include "tools/jsontext.h"

namespace {

void AppendFrame(std::string& out, size_t index, const Sprite& s)
{
    AppendJsonInt(out, (long long)index);
    // An unnamed frame is given by index alone, with no trailing space.
    if (s.name.empty()) return;
    out += ' ';
    AppendJsonString(out, s.name);
}

void AppendSize(std::string& out, long long w, long long h)
{
    AppendJsonInt(out, w);
    out += 'x';
    AppendJsonInt(out, h);
}

// "(columns A..B, rows C..D)" of a half-open rectangle.
void AppendArea(std::string& out, const SheetProblem& p)
{
    out += "(columns ";
    AppendJsonInt(out, p.x0);
    out += "..";
    // The end is exclusive, so x0 = 100 and x1 = 130 print as 100..129.
    AppendJsonInt(out, p.x1 - 1);
    out += ", rows ";
    AppendJsonInt(out, p.y0);
    out += "..";
    AppendJsonInt(out, p.y1 - 1);
    out += ')';
}

}  // namespace

void AppendProblemLines(std::string& out, const Descriptor& descriptor, const SheetCheck& check,
                        const std::optional<SheetSize>& sheet)
{
    const std::vector<Sprite>& frames = descriptor.sprites;
    for (const SheetProblem& p : check.problems) {
        const Sprite& s = frames[p.frame];
        if (p.kind == SheetProblem::Overlap) {
            out += "frames ";
            AppendFrame(out, p.frame, s);
            out += " and ";
            AppendFrame(out, p.other, frames[p.other]);
            out += " overlap ";
            AppendArea(out, p);
            out += '\n';
            // The line is already complete with its line feed, so the shared opening and ending
            // are skipped.
            continue;
        }
        out += "frame ";
        AppendFrame(out, p.frame, s);
        out += ": ";
        switch (p.kind) {
            case SheetProblem::EmptyName:
                out += "empty name";
                break;
            case SheetProblem::DuplicateName:
                out += "same name as frame ";
                AppendJsonInt(out, (long long)p.other);
                break;
            case SheetProblem::NoPixels:
                out += "no pixels (size ";
                AppendSize(out, s.w, s.h);
                out += ')';
                break;
            case SheetProblem::OutsideSheet:
                out += "outside the ";
                // With the sheet size unknown the text closes up to "outside the sheet".
                if (sheet) {
                    AppendSize(out, sheet->w, sheet->h);
                    out += ' ';
                }
                out += "sheet ";
                AppendArea(out, p);
                break;
            case SheetProblem::TrimOutsideSource:
                out += "trimmed rectangle (left ";
                // This kind requires s.trim to be set; it is dereferenced without a test.
                AppendJsonInt(out, s.trim->left);
                out += ", top ";
                AppendJsonInt(out, s.trim->top);
                out += ", size ";
                AppendSize(out, s.w, s.h);
                out += ") outside its ";
                AppendSize(out, s.trim->sourceW, s.trim->sourceH);
                out += " source";
                break;
            case SheetProblem::AliasNamesFrame:
                out += "alias ";
                // p.alias picks one of this frame's own aliases, while p.other is the frame
                // bearing that name.
                AppendJsonString(out, s.aliases[p.alias]);
                out += " is the name of frame ";
                AppendJsonInt(out, (long long)p.other);
                break;
            // Handled before the switch, so never reached.
            case SheetProblem::Overlap:
                break;
        }
        out += '\n';
    }
    // Counts pairs beyond those in the list; zero adds no line.
    if (check.overlapsNotListed > 0) {
        AppendJsonInt(out, (long long)check.overlapsNotListed);
        out += " more pairs of overlapping frames not listed\n";
    }
}
