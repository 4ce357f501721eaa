/*
 * Checks that a SpriteName behaves like a plain std::string whether its text falls below, at or
 * above SpriteName::kInline. Texts() supplies the sample strings, and the first three tests run
 * each of them through construction, assignment, copy, move and self-assignment. The last two use
 * fixed texts for appending and for comparison, concatenation and streaming. Each test builds its
 * own names, so they share no state and can run in any order.
 */
#include "record/spritename.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Texts on both sides of the inline bound, the empty one and one with a NUL inside.
std::vector<std::string> Texts()
{
    // The text with a NUL passes its length, 3 + 1 + 6 = 10, because a string built from the bare
    // literal would end at "nul".
    return {"",
            "a",
            std::string(SpriteName::kInline - 1, 'b'),
            std::string(SpriteName::kInline, 'c'),
            std::string(SpriteName::kInline + 1, 'd'),
            std::string(300, 'e'),
            std::string("nul\0inside", 10),
            "\xE6\x98\xAF/frame_01.png"};
}

TEST(SpriteName, HoldsEveryTextAsGivenWithANulAfterIt)
{
    for (const std::string& text : Texts()) {
        SCOPED_TRACE(text.size());
        const SpriteName fromString(text);
        // Braces are needed: with parentheses this line would declare a function taking a
        // string_view named text.
        const SpriteName fromView{std::string_view(text)};
        SpriteName assigned;
        assigned.assign(text.data(), text.size());
        for (const SpriteName* n :
             std::initializer_list<const SpriteName*>{&fromString, &fromView, &assigned}) {
            EXPECT_EQ(n->size(), text.size());
            EXPECT_EQ(std::string(n->data(), n->size()), text);
            EXPECT_EQ(n->c_str()[n->size()], '\0');
            EXPECT_EQ(n->empty(), text.empty());
            EXPECT_EQ(n->str(), text);
            EXPECT_EQ(std::string_view(*n), text);
        }
    }
}

TEST(SpriteName, AssignsAcrossTheInlineBoundInEveryDirection)
{
    for (const std::string& from : Texts()) {
        for (const std::string& to : Texts()) {
            SCOPED_TRACE(std::to_string(from.size()) + " -> " + std::to_string(to.size()));
            SpriteName n(from);
            n = to;
            EXPECT_EQ(n.str(), to);
            SpriteName copy(n);
            EXPECT_EQ(copy, n);
            SpriteName moved(std::move(copy));
            EXPECT_EQ(moved.str(), to);
            EXPECT_TRUE(copy.empty());  // a moved-from name is empty and usable
            copy = "again";
            EXPECT_EQ(copy, "again");
            // The target already holds a text, so the move has to replace old contents of every
            // sample length.
            SpriteName target(from);
            target = std::move(moved);
            EXPECT_EQ(target.str(), to);
        }
    }
}

TEST(SpriteName, AssignsFromItsOwnBytes)
{
    for (const std::string& text : Texts()) {
        // An empty text has no tail, and size() - 1 would wrap around to a huge length.
        if (text.size() < 2) continue;
        SCOPED_TRACE(text.size());
        SpriteName n(text);
        const SpriteName& self = n;
        n = self;
        EXPECT_EQ(n.str(), text);
        n.assign(n.data() + 1, n.size() - 1);  // its own tail, inline or on the heap
        EXPECT_EQ(n.str(), text.substr(1));
    }
}

TEST(SpriteName, GrowsPastTheInlineBoundWhenAppendedTo)
{
    // Each round adds two characters: the first ends at exactly kInline, and the '_' of the second
    // makes it kInline + 1.
    SpriteName n(std::string(SpriteName::kInline - 2, 'x'));
    std::string expected = n.str();
    for (int i = 0; i < 5; ++i) {
        n += '_';
        n += std::to_string(i);
        expected += "_" + std::to_string(i);
        EXPECT_EQ(n.str(), expected);
    }
}

TEST(SpriteName, ComparesWithEveryKindOfText)
{
    const SpriteName short_("walk_01"), long_(std::string(80, 'w'));
    EXPECT_TRUE(short_ == "walk_01");
    EXPECT_TRUE("walk_01" == short_);
    EXPECT_TRUE(short_ == std::string("walk_01"));
    EXPECT_TRUE(std::string_view("walk_01") == short_);
    EXPECT_TRUE(short_ != "walk_02");
    EXPECT_TRUE(short_ != long_);
    EXPECT_TRUE(long_ == std::string(80, 'w'));
    EXPECT_FALSE(short_ == "walk_0");  // a prefix is another name
    EXPECT_TRUE(SpriteName("a") < SpriteName("b"));
    EXPECT_EQ("[" + short_ + "]", "[walk_01]");
    std::ostringstream out;
    out << short_;
    EXPECT_EQ(out.str(), "walk_01");
}

}  // namespace
