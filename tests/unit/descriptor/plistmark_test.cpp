// The marks that send content to the property-list readers, found wherever they
// stand, and near misses never taken for them.
#include "descriptor/plistmark.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

TEST(PlistMark, FoundAtEveryPlaceAndNearMissesAreNot)
{
    const struct {
        std::string text;
        bool mark;
    } cases[] = {
        {"<plist", true},
        {"<plist version=\"1.0\">", true},
        {"<key>frames</key>", true},
        {"<pli", false},
        {"<plis", false},
        {"<Plist", false},
        {"<key>frames</ke", false},
        {"<key>Frames</key>", false},
        {"<key>frame</key>", false},
        {"< plist", false},
        {"plist", false},
        {"<p><k><<plis<key>", false},
    };
    // Around the text, other markup (a '<' every few bytes, some followed by 'p'
    // and 'k'), from none to some dozens of bytes.
    const std::string filler = "<SubTexture/><p>x</p><kbd/><pre/>\n";
    for (const auto& c : cases) {
        for (size_t before = 0; before <= 40; ++before) {
            for (const size_t after :
                 {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(40)}) {
                std::string text;
                while (text.size() < before) text += filler;
                text.resize(before);
                if (!text.empty() && text.back() == '<') text.back() = '.';  // no '<' to complete
                text += c.text;
                std::string tail;
                while (tail.size() < after) tail += filler;
                text += tail.substr(0, after);
                // A block of its own size: a read past its end is seen by the sanitizer.
                const std::vector<char> exact(text.begin(), text.end());
                EXPECT_EQ(HoldsPlistMark(std::string_view(exact.data(), exact.size())), c.mark)
                    << c.text << " after " << before << " bytes, before " << after;
            }
        }
    }
    EXPECT_FALSE(HoldsPlistMark(""));
    EXPECT_FALSE(HoldsPlistMark(std::string(1000, '<')));
    EXPECT_TRUE(HoldsPlistMark(std::string(1000, '<') + "plist"));
}
