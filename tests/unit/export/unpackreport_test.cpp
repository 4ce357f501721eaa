// How unpacking results are worded: the lines lumbrack-unpack prints (and the
// window's export shows), control characters made visible.
#include "export/unpackreport.h"

#include <gtest/gtest.h>

namespace {

TEST(UnpackReport, EachResultIsTheLineTheToolPrints)
{
    // A file written without a reason gives an empty line, since there is nothing to tell; with a
    // reason it becomes a note. The path is added after an arrow only where there is one and it
    // differs from the name, so "b.png" is shown once. A cancelled output is worded as failed.
    // Control characters are made visible in all three texts.
    const struct {
        UnpackResult::Kind kind;
        const char *name, *path, *reason, *line;
    } cases[] = {
        {UnpackResult::Written, "a.png", "a.png", "", ""},
        {UnpackResult::Written, "icons/heart", "icons/heart.png", "Part of the frame lies outside the sheet.",
         "note \"icons/heart\" -> icons/heart.png: Part of the frame lies outside the sheet."},
        {UnpackResult::Skipped, "b.png", "b.png", "The file exists already.",
         "skipped \"b.png\": The file exists already."},
        {UnpackResult::Refused, "tab\there", "", "Bad \x1b[31m name.",
         "refused \"tab\\x09here\": Bad \\x1B[31m name."},
        {UnpackResult::Failed, "c", "c.png", "Disk full.", "failed \"c\" -> c.png: Disk full."},
        {UnpackResult::Cancelled, "d\x7f", "d\x7f.png", "Cancelled.",
         "failed \"d\\x7F\" -> d\\x7F.png: Cancelled."},
    };
    for (const auto& c : cases) {
        UnpackResult r;
        r.kind = c.kind;
        r.name = c.name;
        r.path = c.path;
        r.reason = c.reason;
        EXPECT_EQ(ResultLine(r), c.line) << c.name;
    }
}

TEST(UnpackReport, ControlCharactersAreShownAsTheirCodes)
{
    EXPECT_EQ(ShownText("plain \xE7\xB2\xBE text"), "plain \xE7\xB2\xBE text");  // UTF-8 stays
    // The length is given because the text holds a zero byte, where a plain C string would end: a,
    // zero, b, 1F, 7F and the newline make 6.
    EXPECT_EQ(ShownText(std::string("a\0b\x1f\x7f\n", 6)), "a\\x00b\\x1F\\x7F\\x0A");
}

}  // namespace
