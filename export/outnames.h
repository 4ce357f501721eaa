#pragma once
// Output names: where a sprite's image goes inside the output folder. Portable.
//
// A sprite name (UTF-8) becomes a relative path, "/" between folders, that stays
// inside the output folder and is a valid file name on Windows and on Unix alike,
// so that a folder written on one system copies to the other unchanged. The rules
// are the same on every system:
//  - "/" separates folders: "ui/button.png" is the file button.png in folder ui;
//  - refused: an empty name; invalid UTF-8; a leading "/" (absolute); a drive
//    letter ("C:"); a backslash; control characters (below U+0020, and U+007F);
//    any of < > : " | ? *; an empty part ("a//b", a trailing "/"); a "." or ".."
//    part; a part ending in a dot or a space; a part that is a Windows device name
//    (con, prn, aux, nul, com0-com9, lpt0-lpt9, also with the superscript digits
//    1-3, conin$, conout$, clock$), with or without an extension ("nul.png") and
//    in any letter case; a part longer than 255 UTF-16 units;
//  - a name whose last part holds no dot gets ".png".
//
// Two names that differ only in letter case are the same file on Windows (and on
// the usual macOS volumes). OutputPathSet refuses such a pair, comparing names
// folded to lower case: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic
// capitals fold to their small letters, as towlower does, and so do the few
// characters that Windows' file systems treat as the same letter (final sigma as
// sigma, dotless and dotted i as i, long s as s, micro sign as mu, Kelvin sign as k,
// Angstrom sign as a-ring, capital sharp s as sharp s). Characters of other scripts
// are compared as they are.

#include <string>
#include <unordered_map>

// Checks name and gives its output path. Returns false with the reason in error
// (one English sentence) when the name is refused.
bool MakeOutputPath(const std::string& name, std::string& path, std::string& error);

// The lower-case fold of a Unicode code point, as described above.
char32_t FoldCase(char32_t c);

// The output paths of one unpacking, taken in frame order.
class OutputPathSet {
public:
    // Takes the next frame's name: checks it as MakeOutputPath does, then refuses it
    // when its path, ignoring letter case, is the path of an earlier frame, or when
    // it needs a folder where an earlier frame writes a file, or is a file where an
    // earlier frame needs a folder; the message names that earlier frame. On
    // success path is the output path, its folders spelled as the first frame that
    // used them spelled them (so "UI/a.png" after "ui/b.png" gives "ui/a.png"); a
    // refused name leaves the set unchanged.
    bool Add(const std::string& name, std::string& path, std::string& error);

private:
    struct Taken {
        std::string name;      // the frame name that took the path first
        std::string spelling;  // the path as that frame spelled it
        bool folder;           // a folder (some file lies below it), else a file
    };
    std::unordered_map<std::string, Taken> m_taken;  // by case-folded path
};
