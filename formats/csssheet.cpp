/*
 * Turns style sheet text into a Descriptor of sprites and pages. ReadCssSheet checks the input and
 * runs one Reader over it; Run cuts the text into selector and block, Declarations splits the
 * block at its semicolons, and Declaration stores what it understands in a Rule. A Rule with
 * image, position, width and height goes to AddSprite, which appends the sprite. The methods share
 * m_recognised, set by the first stored sprite: it decides whether a later fault refuses the file
 * or says it is another format.
 */
#include "formats/csssheet.h"

#include <climits>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/textscan.h"
#include "framework/core/utf8.h"

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view TrimSpace(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// A control character other than white space.
bool HasControl(std::string_view s)
{
    for (const char c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 && !IsSpace(c)) || u == 0x7F) return true;
    }
    return false;
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Folds the case of s alone, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Lower(s[i]) != prefix[i]) return false;
    return true;
}

bool EndsWith(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// -INT_MIN does not fit an int and would overflow, so it becomes INT_MAX.
int Negate(int v)
{
    return v == INT_MIN ? INT_MAX : -v;
}

int Sum(int a, int b)
{
    // Added in the wider type and then clamped, because overflow of a signed int is undefined.
    const long long s = (long long)a + b;
    return s > INT_MAX ? INT_MAX : s < INT_MIN ? INT_MIN : int(s);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A length in pixels: a number, then "px" or nothing.
bool ParseLength(std::string_view token, int& out)
{
    token = TrimSpace(token);
    // "-32px" is cut to "-32"; a bare "px" leaves an empty token, which the return below turns
    // down.
    if (token.size() >= 2 && Lower(token[token.size() - 2]) == 'p' && Lower(token.back()) == 'x')
        token.remove_suffix(2);
    return !token.empty() && textscan::ParseInt(token, out);
}

// The white-space separated words of a value.
std::vector<std::string_view> Words(std::string_view value)
{
    // The words are views into value and are valid only as long as its text is.
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && IsSpace(value[i])) ++i;
        const size_t start = i;
        while (i < value.size() && !IsSpace(value[i])) ++i;
        if (i > start) words.push_back(value.substr(start, i - start));
    }
    return words;
}

// A selector's name: escapes decoded. False when the escapes give no UTF-8 text.
bool DecodeName(std::string_view s, std::string& out)
{
    out.clear();
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (i + 1 == s.size()) break;  // a backslash at the end stands for nothing
        size_t j = i + 1;
        char32_t code = 0;
        size_t digits = 0;
        // At most six hex digits belong to one escape. In "\31 6" the digits give 0x31, the space
        // ends the escape and the "6" is literal, so the name is "16".
        while (j < s.size() && digits < 6 && HexDigit(s[j]) >= 0) {
            code = code * 16 + char32_t(HexDigit(s[j]));
            ++j;
            ++digits;
        }
        if (digits == 0) {
            out += s[i + 1];  // the escaped character itself (a UTF-8 lead byte's tail follows as is)
            i = i + 1;
            continue;
        }
        if (j < s.size() && IsSpace(s[j])) {
            // One white space ends the escape ("\r\n" counts as one).
            if (s[j] == '\r' && j + 1 < s.size() && s[j + 1] == '\n') ++j;
            ++j;
        }
        // Zero, the surrogates and values past U+10FFFF are no characters to encode; U+FFFD takes
        // their place.
        if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = 0xFFFD;
        AppendUtf8(out, code);
        // The loop's own ++i then lands on j, the first character after the escape.
        i = j - 1;
    }
    // Literal bytes were copied unchecked, so the whole name is tested once here.
    return textscan::IsUtf8(out);
}

// What a rule says about a sprite.
struct Rule {
    std::string url;
    bool hasUrl = false;
    bool hasPosition = false;
    int posX = 0, posY = 0;
    bool hasWidth = false, hasHeight = false;
    int width = 0, height = 0;
    bool hasMarginLeft = false, hasMarginTop = false;
    int marginLeft = 0, marginTop = 0;
    int turn = 0;  // clockwise degrees the box is shown turned: 0, 90 or 270
};

// Good for one Run: the position in the text is local to Run, but the status, the reason and the
// descriptor are members, and a successful Run moves the descriptor out.
class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}
    FormatRead Run();

private:
    // Records why reading stops and returns false, so that a caller can write "return Fault(...)".
    // The status depends on whether a sprite was stored before the fault.
    bool Fault(const std::string& what)
    {
        m_status = m_recognised ? FormatRead::Refused : FormatRead::NotThisFormat;
        m_reason = what;
        return false;
    }

    // Skips a comment starting at m_p ("/*"); false when it never ends.
    bool SkipComment(size_t& p) const
    {
        const size_t end = m_text.find("*/", p + 2);
        if (end == std::string_view::npos) return false;
        p = end + 2;
        return true;
    }
    // Skips a quoted string starting at p; false when it never ends.
    bool SkipString(size_t& p) const
    {
        const char quote = m_text[p];
        for (size_t q = p + 1; q < m_text.size(); ++q) {
            if (m_text[q] == '\\') {
                ++q;
            } else if (m_text[q] == quote) {
                p = q + 1;
                return true;
            } else if (m_text[q] == '\n') {
                // A bare line break ends the search as a failure; one after a backslash was
                // already stepped over above.
                return false;
            }
        }
        return false;
    }
    // From p, finds the first of `stops` outside strings, comments and escapes.
    bool FindOutside(size_t& p, std::string_view stops) const
    {
        while (p < m_text.size()) {
            const char c = m_text[p];
            if (c == '\\') {
                // May leave p one past the end of the text; the loop condition copes with that,
                // and the result is then false.
                p += 2;
            } else if (c == '"' || c == '\'') {
                if (!SkipString(p)) return false;
            } else if (c == '/' && p + 1 < m_text.size() && m_text[p + 1] == '*') {
                if (!SkipComment(p)) return false;
            } else if (stops.find(c) != std::string_view::npos) {
                return true;
            } else {
                ++p;
            }
        }
        return false;
    }
    // From p just after a '{', to just after its matching '}'; nested blocks
    // counted, not recursed into.
    bool SkipBlock(size_t& p) const
    {
        size_t depth = 1;
        while (depth > 0) {
            if (!FindOutside(p, "{}")) return false;
            // depth is unsigned: adding -1 wraps around and so lowers it by one. It cannot pass
            // below zero, since the loop ends at zero.
            depth += m_text[p] == '{' ? 1 : -1;
            ++p;
        }
        return true;
    }

    bool Declarations(std::string_view body, Rule& rule);
    bool Declaration(std::string_view property, std::string_view value, Rule& rule);
    bool AddSprite(std::string_view selector, const Rule& rule);

    std::string_view m_text;
    FormatRead::Status m_status = FormatRead::Read;
    std::string m_reason;
    bool m_recognised = false;
    Descriptor m_descriptor;
    // Declaration keeps here what is left of a background value once url(...) is cut out. It is a
    // member because takeUrl hands back a view of it that is read after the lambda has returned.
    std::string m_plain;  // a declaration block without its comments
};

bool Reader::Declaration(std::string_view property, std::string_view value, Rule& rule)
{
    std::string prop;
    for (const char c : TrimSpace(property)) prop += Lower(c);
    value = TrimSpace(value);
    // 10 is the length of "!important"; left in place, it would make "8px !important" fail as a
    // length.
    if (EndsWith(value, "!important")) value = TrimSpace(value.substr(0, value.size() - 10));

    // Stores the first url(...) in the rule and replaces v by the text around it. Returns false,
    // with rule and v untouched, when there is none or it is not closed.
    auto takeUrl = [&](std::string_view& v) {
        size_t at = 0;
        while (at + 4 <= v.size() && !StartsWithNoCase(v.substr(at), "url(")) ++at;
        if (at + 4 > v.size()) return false;
        size_t i = at + 4;
        while (i < v.size() && IsSpace(v[i])) ++i;
        std::string_view url;
        size_t close;
        if (i < v.size() && (v[i] == '"' || v[i] == '\'')) {
            // In a quoted url the closing parenthesis is looked for after the end quote, so a ')'
            // inside the file name stays part of it.
            const size_t endQuote = v.find(v[i], i + 1);
            if (endQuote == std::string_view::npos) return false;
            url = v.substr(i + 1, endQuote - i - 1);
            close = v.find(')', endQuote + 1);
        } else {
            close = v.find(')', i);
            if (close != std::string_view::npos) url = TrimSpace(v.substr(i, close - i));
        }
        if (close == std::string_view::npos) return false;
        rule.url.assign(url.data(), url.size());
        rule.hasUrl = true;
        // What is left of the value: before and after url(...).
        m_plain.assign(v.data(), at);
        // The space keeps the words on either side of url(...) from running together.
        m_plain += ' ';
        m_plain.append(v.data() + close + 1, v.size() - close - 1);
        v = m_plain;
        return true;
    };
    // Looks for exactly two lengths among the words and passes over words such as "no-repeat".
    // "#fff no-repeat -10px -20px" gives posX -10 and posY -20; with one length, or a third, the
    // rule keeps the position it had.
    auto takePosition = [&](std::string_view v) {
        int xy[2];
        size_t found = 0;
        for (const std::string_view w : Words(v)) {
            int n;
            if (ParseLength(w, n)) {
                if (found == 2) return;  // more than a position: not one
                xy[found++] = n;
            }
        }
        if (found != 2) return;
        rule.hasPosition = true;
        rule.posX = xy[0];
        rule.posY = xy[1];
    };

    if (prop == "background") {
        std::string_view v = value;
        // The url has to come out first: takePosition would otherwise read its text as words of
        // the value.
        if (takeUrl(v)) takePosition(v);
    } else if (prop == "background-image") {
        std::string_view v = value;
        takeUrl(v);
    } else if (prop == "background-position") {
        takePosition(value);
    } else if (prop == "width") {
        // A value that is no length, such as "auto", clears the flag even when an earlier
        // declaration had set it, and the rule is then no sprite unless a later width follows.
        rule.hasWidth = ParseLength(value, rule.width);
    } else if (prop == "height") {
        rule.hasHeight = ParseLength(value, rule.height);
    } else if (prop == "margin-left") {
        rule.hasMarginLeft = ParseLength(value, rule.marginLeft);
    } else if (prop == "margin-top") {
        rule.hasMarginTop = ParseLength(value, rule.marginTop);
    } else if (prop == "margin") {
        const std::vector<std::string_view> words = Words(value);
        int v[4];
        // A shorthand with no words, too many words or a word that is no length is ignored as a
        // whole; returning true lets the other declarations be read.
        if (words.empty() || words.size() > 4) return true;
        for (size_t i = 0; i < words.size(); ++i)
            if (!ParseLength(words[i], v[i])) return true;
        rule.marginTop = v[0];
        // The shorthand's order is top, right, bottom, left. Four values give left the fourth, two
        // or three give it the second, and a single value serves all sides.
        rule.marginLeft = words.size() == 4 ? v[3] : words.size() >= 2 ? v[1] : v[0];
        rule.hasMarginTop = rule.hasMarginLeft = true;
    } else if (prop == "transform" || (prop.size() > 10 && prop[0] == '-' && EndsWith(prop, "-transform"))) {
        size_t at = 0;
        for (; at + 7 <= value.size(); ++at)
            if (StartsWithNoCase(value.substr(at), "rotate(")) break;
        // A transform without rotate( is ignored and leaves the turn as it was.
        if (at + 7 > value.size()) return true;
        const size_t close = value.find(')', at);
        if (close == std::string_view::npos) return Fault("a rotate( without its )");
        std::string_view angle = TrimSpace(value.substr(at + 7, close - at - 7));
        int degrees = 0;
        // A zero angle may stand without a unit; any other needs "deg".
        if (angle != "0") {
            if (angle.size() < 3 || !StartsWithNoCase(angle.substr(angle.size() - 3), "deg"))
                return Fault("rotate(" + std::string(angle) + "): only degrees are read");
            if (!textscan::ParseInt(angle.substr(0, angle.size() - 3), degrees))
                return Fault("rotate(" + std::string(angle) + ") is no angle");
        }
        // The remainder of a negative number is negative in C++, hence the added 360: -90 gives
        // -90, then 270; 450 gives 90; -360 gives 0.
        const int turn = (degrees % 360 + 360) % 360;
        if (turn != 0 && turn != 90 && turn != 270)
            return Fault("rotate(" + std::string(angle) + ") cannot be shown; only quarter turns can");
        rule.turn = turn;
    }
    return true;
}

// The closing quote of the string whose opening quote is at `open`, past escaped
// characters; npos when the text ends first.
size_t StringEnd(std::string_view text, size_t open)
{
    for (size_t q = open + 1; q < text.size(); ++q) {
        if (text[q] == '\\')
            ++q;
        else if (text[q] == text[open])
            return q;
    }
    return std::string_view::npos;
}

// Works in two passes: comments are taken out first, if there are any, and then the text is split
// at semicolons, each piece going to Declaration. Returns false as soon as one of them reports a
// fault.
bool Reader::Declarations(std::string_view body, Rule& rule)
{
    size_t p = 0, start = 0;
    // A view of body, or of withoutComments once that is filled; the copy is made only when a
    // comment mark occurs.
    std::string_view text = body;
    std::string withoutComments;
    if (body.find("/*") != std::string_view::npos) {
        // Comments out, each as one space; a string is kept whole, a "/*" in it
        // (a file name such as "a/*.png") starts no comment.
        for (size_t i = 0; i < body.size();) {
            // An escape is copied as a pair, so an escaped quote opens no string and an escaped
            // slash starts no comment.
            if (body[i] == '\\') {
                withoutComments.append(body.substr(i, 2));
                i += 2;
            } else if (body[i] == '"' || body[i] == '\'') {
                const size_t close = StringEnd(body, i);
                // A string without an end is copied up to the end of the body; the second pass
                // then reports it.
                const size_t next = close == std::string_view::npos ? body.size() : close + 1;
                withoutComments.append(body.substr(i, next - i));
                i = next;
            } else if (body[i] == '/' && i + 1 < body.size() && body[i + 1] == '*') {
                const size_t end = body.find("*/", i + 2);
                i = end == std::string_view::npos ? body.size() : end + 2;
                withoutComments += ' ';
            } else {
                withoutComments += body[i++];
            }
        }
        text = withoutComments;
    }
    int parens = 0;
    for (; p <= text.size(); ++p) {
        // The round past the last character acts as a semicolon, so the last declaration needs
        // none of its own: "width:8px" is taken when p reaches 9.
        const char c = p < text.size() ? text[p] : ';';
        if (c == '\\') {
            ++p;
            continue;
        }
        if ((c == '"' || c == '\'') && p < text.size()) {
            const size_t close = StringEnd(text, p);
            if (close == std::string_view::npos) return Fault("a string without its end");
            p = close;
            continue;
        }
        if (c == '(') ++parens;
        if (c == ')' && parens > 0) --parens;
        // A semicolon inside parentheses belongs to the value, as in
        // url(data:image/png;base64,...). At the end of the text the declaration is closed even
        // with a parenthesis open.
        if (c != ';' || (parens > 0 && p < text.size())) continue;
        const std::string_view decl = TrimSpace(text.substr(start, p - start));
        start = p + 1;
        if (decl.empty()) continue;
        // The first colon divides property from value; later ones, as in a url, stay in the value.
        const size_t colon = decl.find(':');
        if (colon == std::string_view::npos) return Fault("a declaration without ':': " + std::string(decl.substr(0, 40)));
        if (!Declaration(decl.substr(0, colon), decl.substr(colon + 1), rule)) return false;
    }
    return true;
}

// Expects a selector that starts with '.' and a rule with url, position, width and height; Run
// checks both before the call.
bool Reader::AddSprite(std::string_view selector, const Rule& rule)
{
    Sprite s;
    std::string name;
    if (!DecodeName(selector.substr(1), name)) return Fault("the selector " + std::string(selector) + " is not UTF-8");
    s.name = name;
    if (s.name.size() > textscan::kMaxName)
        return Fault("a sprite name is " + std::to_string(s.name.size()) + " bytes long; at most " +
                     std::to_string(textscan::kMaxName) + " are read");
    // A background offset shifts the sheet under the box, so the piece lies at the negated offset:
    // -10px means x is 10.
    s.x = Negate(rule.posX);
    s.y = Negate(rule.posY);
    // The box has the piece's size as it lies on the sheet, so a turned piece swaps the sides.
    // Width 32, height 48 and rotate(-90deg), a turn of 270, give w 48, h 32 and counterClockwise
    // false.
    if (rule.turn != 0) {
        s.rotated = true;
        s.counterClockwise = rule.turn == 90;
        s.w = rule.height;
        s.h = rule.width;
    } else {
        s.w = rule.width;
        s.h = rule.height;
    }
    // Needs the upright w and h set above. With a left margin of 3 and w 48, sourceW is 51; a
    // margin that was not given counts as 0.
    if (rule.hasMarginLeft || rule.hasMarginTop) {
        SpriteTrim t;
        t.left = rule.hasMarginLeft ? rule.marginLeft : 0;
        t.top = rule.hasMarginTop ? rule.marginTop : 0;
        t.sourceW = Sum(t.left, s.w);
        t.sourceH = Sum(t.top, s.h);
        t.sourceStated = false;
        s.trim = t;
    }
    // The image name is kept as text like the sprite names: UTF-8.
    if (!textscan::IsUtf8(rule.url)) return Fault("the image of " + std::string(selector) + " is not named in UTF-8");
    std::vector<DescriptorPage>& pages = m_descriptor.pages;
    // Pages stand in the order their urls first appear, and a sprite holds the index, so entries
    // must not be reordered.
    size_t page = 0;
    while (page < pages.size() && pages[page].image != rule.url) ++page;
    if (page == pages.size()) pages.push_back(DescriptorPage{rule.url, 0, 0});
    s.page = int(page);
    m_descriptor.sprites.push_back(std::move(s));
    // Set last, so that a fault in the very first sprite still counts as NotThisFormat.
    m_recognised = true;
    return true;
}

// Each round skips white space and then handles one item: a comment, an HTML comment mark, an
// at-rule ended by ';', or a selector with its block. ok turns false at the first fault, which
// ends the loop.
FormatRead Reader::Run()
{
    size_t p = 0;
    bool ok = true;
    while (ok) {
        while (p < m_text.size() && IsSpace(m_text[p])) ++p;
        if (p == m_text.size()) break;
        if (m_text.compare(p, 2, "/*") == 0) {
            if (!SkipComment(p)) ok = Fault("a comment without its end");
            continue;
        }
        if (m_text.compare(p, 4, "<!--") == 0 || m_text.compare(p, 3, "-->") == 0) {
            // Left over from style sheets inside HTML comments: a browser skips them.
            p += m_text[p] == '<' ? 4 : 3;
            continue;
        }
        const size_t start = p;
        // An at-rule ends at ';' or opens a block with '{'. Elsewhere '}' stops the search too, so
        // that a stray one is reported.
        if (!FindOutside(p, m_text[start] == '@' ? ";{" : "{};")) {
            ok = Fault("a rule without its block");
            break;
        }
        const std::string_view head = TrimSpace(m_text.substr(start, p - start));
        if (head.find('<') != std::string_view::npos) {
            // Set directly and not through Fault, so the answer is NotThisFormat even when sprites
            // were already read.
            m_status = FormatRead::NotThisFormat;
            ok = false;
            break;
        }
        if (m_text[p] == ';') {
            if (head.empty() || head[0] != '@') {
                ok = Fault("a declaration outside a rule");
                break;
            }
            ++p;  // @import, @charset ...
            continue;
        }
        if (m_text[p] == '}') {
            ok = Fault("a '}' without its '{'");
            break;
        }
        // p steps past the '{' and SkipBlock leaves it after the matching '}', which is why the
        // body below is p - 1 - bodyStart long.
        const size_t bodyStart = ++p;
        if (!SkipBlock(p)) {
            ok = Fault("a block without its end");
            break;
        }
        // The block has already been skipped whole, so rules nested in an at-rule are not read
        // either.
        if (head.empty() || head[0] != '.') continue;  // at-rules and rules of other selectors
        if (HasControl(head)) {
            ok = Fault("a control character in a selector");
            break;
        }
        Rule rule;
        if (!(ok = Declarations(m_text.substr(bodyStart, p - 1 - bodyStart), rule))) break;
        // A class rule that lacks one of the four is passed over without a fault; style sheets
        // hold many that are no sprites.
        if (rule.hasUrl && rule.hasPosition && rule.hasWidth && rule.hasHeight) ok = AddSprite(head, rule);
    }
    // Text that parses to its end without giving a sprite, such as an ordinary style sheet, is no
    // sheet of this format.
    if (ok && !m_recognised) {
        ok = false;
        m_status = FormatRead::NotThisFormat;
    }
    FormatRead out;
    out.descriptor.reader = DescriptorReader::Css;
    if (!ok) {
        out.status = m_status;
        if (m_status == FormatRead::Refused) out.reason = m_reason;
        return out;
    }
    out.status = FormatRead::Read;
    out.descriptor = std::move(m_descriptor);
    // Set again because the move above replaced the whole descriptor, the reader included.
    out.descriptor.reader = DescriptorReader::Css;
    out.descriptor.format = 0;
    out.descriptor.statesRotation = true;
    out.descriptor.statesSourceSize = false;
    return out;
}

FormatRead Outcome(FormatRead::Status status, std::string reason = std::string())
{
    FormatRead out;
    out.status = status;
    out.reason = std::move(reason);
    out.descriptor.reader = DescriptorReader::Css;
    return out;
}

}  // namespace

FormatRead ReadCssSheet(const char* bytes, size_t size)
{
    if (bytes == nullptr || size == 0) return Outcome(FormatRead::NotThisFormat);
    if (size > textscan::kMaxInput)
        return Outcome(FormatRead::Refused, "the style sheet is " + std::to_string(size) + " bytes long; at most " +
                                                std::to_string(textscan::kMaxInput) + " are read");
    try {
        return Reader(textscan::WithoutBom(std::string_view(bytes, size))).Run();
    } catch (const std::bad_alloc&) {
        return Outcome(FormatRead::Refused, "not enough memory to read the style sheet");
    } catch (const std::exception&) {
        return Outcome(FormatRead::Refused, "the style sheet could not be read");
    }
}
