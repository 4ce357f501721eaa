// The pull reader of property-list XML: events, encodings, well-formedness, bounds.
#include "plist/xmlpull.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/unit/plist/plistwriter.h"

namespace {

// Appends the event `e` just read: "<a>" start, "</a>" end, "[text]" text.
// False for the end of the document or an error, which the caller writes.
bool AppendEvent(std::string& out, const XmlPull& xml, XmlPull::Event e)
{
    switch (e) {
        case XmlPull::StartElement:
            out += "<" + std::string(xml.Name()) + ">";
            return true;
        case XmlPull::EndElement:
            out += "</" + std::string(xml.Name()) + ">";
            return true;
        case XmlPull::Characters:
            out += "[" + std::string(xml.Text()) + "]";
            return true;
        default:
            return false;
    }
}

// The events of a document in one line (see AppendEvent), then "$" for the end of
// the document, or "!M: message" / "!R: message" for an error.
std::string Events(const std::string& doc)
{
    XmlPull xml(doc.data(), doc.size());
    std::string out;
    for (int guard = 0; guard < 10000; ++guard) {
        const XmlPull::Event e = xml.Next();
        if (AppendEvent(out, xml, e)) continue;
        switch (e) {
            case XmlPull::EndDocument:
                // Once ended, it stays ended.
                EXPECT_EQ(xml.Next(), XmlPull::EndDocument);
                return out + "$";
            case XmlPull::Error:
                EXPECT_EQ(xml.Next(), XmlPull::Error);
                return out + (xml.ErrorKind() == XmlPull::Refused ? "!R: " : "!M: ") + xml.ErrorMessage();
            default:
                break;
        }
    }
    return out + " (no end)";
}

TEST(XmlPull, EventsOfWellFormedDocuments)
{
    const struct {
        const char* doc;
        const char* events;
    } cases[] = {
        {"<a/>", "<a></a>$"},
        {"<a>x</a>", "<a>[x]</a>$"},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"x.dtd\">\n"
         "<plist version=\"1.0\">\n<dict/>\n</plist>\n",
         "<plist>[\n]<dict></dict>[\n]</plist>$"},
        // Attributes are skipped, in either quotes, with '>' inside a value.
        {"<a b='1' c = \"x>y\" d='&amp;&#65;'><e f=\"\"/></a>", "<a><e></e></a>$"},
        // The five entities, decimal and hex character references.
        {"<k>fire&amp;ice &lt;&gt;&quot;&apos;</k>", "<k>[fire&ice <>\"']</k>$"},
        {"<k>&#25991;&#x4E2D;&#x1F600;&#9;</k>", "<k>[\xE6\x96\x87\xE4\xB8\xAD\xF0\x9F\x98\x80\t]</k>$"},
        // CDATA is text, comments and processing instructions are not; they join a run.
        {"<k>a<![CDATA[<b>&amp;]]>c<!-- x -->d<?pi z?>e</k>", "<k>[a<b>&amp;cde]</k>$"},
        {"<k><!-- only a comment --></k>", "<k></k>$"},
        {"<k><![CDATA[]]></k>", "<k>[]</k>$"},
        // Line ends become LF, in text and in CDATA.
        {"<k>a\r\nb\rc\n</k>", "<k>[a\nb\nc\n]</k>$"},
        {"<k><![CDATA[a\r\nb]]></k>", "<k>[a\nb]</k>$"},
        // A DOCTYPE with an internal subset holding '>' and quotes.
        {"<!DOCTYPE a [ <!ENTITY x \"a>b\"> <!-- ] > ' --> ]><a/>", "<a></a>$"},
        // Comments and processing instructions around the root; '>' and ']' in text.
        {"<!-- c --><?pi?><a>1 > 0 ]</a><!-- d -->\n<?e?>\n", "<a>[1 > 0 ]]</a>$"},
        // Names with colons, dots, dashes and non-ASCII letters; white space in end tags.
        {"<x:a.b-c><\xE5\x90\x8D></\xE5\x90\x8D ></x:a.b-c\n>",
         "<x:a.b-c><\xE5\x90\x8D></\xE5\x90\x8D></x:a.b-c>$"},
    };
    for (const auto& c : cases) EXPECT_EQ(Events(c.doc), c.events) << c.doc;
}

TEST(XmlPull, MalformedDocumentsAreRejectedWithTheirLine)
{
    const struct {
        const char* doc;
        const char* error;
    } cases[] = {
        {"", "!M: line 1: no root element"},
        {"  <!-- c -->\n", "!M: line 2: no root element"},
        {"<a>\n<b>\n</a>", "<a>[\n]<b>[\n]!M: line 3: </a> does not close <b> of line 2"},
        {"<plist>\n<dict>\n", "<plist>[\n]<dict>[\n]!M: line 2: unclosed <dict>"},
        {"<a></a><b/>", "<a></a>!M: line 1: a second root element"},
        {"x<a/>", "!M: line 1: text outside the root element"},
        {"<a/>\nx", "<a></a>!M: line 2: text outside the root element"},
        {"</a>", "!M: line 1: end tag without a start tag"},
        {"<a>&#0;</a>", "<a>!M: line 1: invalid character reference &#0;"},
        {"<a>&#xD800;</a>", "<a>!M: line 1: invalid character reference &#xD800;"},
        {"<a>&#x110000;</a>", "<a>!M: line 1: invalid character reference &#x110000;"},
        {"<a>&#99999999999999999999;</a>",
         "<a>!M: line 1: invalid character reference &#99999999999999999999;"},
        {"<a>&#1;</a>", "<a>!M: line 1: invalid character reference &#1;"},
        {"<a>&#;</a>", "<a>!M: line 1: invalid character reference &#;"},
        {"<a>&nbsp;</a>", "<a>!M: line 1: unknown entity &nbsp;"},
        {"<a>fish & chips</a>", "<a>!M: line 1: '&' that starts no reference"},
        {"<a b='&bogus;'/>", "!M: line 1: unknown entity &bogus;"},
        {"<a>\n\xC3(</a>", "<a>!M: line 2: invalid UTF-8 or a character XML does not allow"},
        {"<a>\xED\xA0\x80</a>",
         "<a>!M: line 1: invalid UTF-8 or a character XML does not allow"},                     // surrogate
        {"<a>\xC0\xAF</a>", "<a>!M: line 1: invalid UTF-8 or a character XML does not allow"},  // overlong
        {"<a>\xEF\xBF\xBE</a>", "<a>!M: line 1: invalid UTF-8 or a character XML does not allow"},  // U+FFFE
        {"<a>x\x01</a>", "<a>!M: line 1: a control character XML does not allow"},
        {"<a>]]></a>", "<a>!M: line 1: ']]>' in text"},
        {"<a><!-- open </a>", "<a>!M: line 1: unterminated comment"},
        {"<a><![CDATA[ open </a>", "<a>!M: line 1: unterminated CDATA section"},
        {"<a><?pi </a>", "<a>!M: line 1: unterminated processing instruction"},
        {"<!DOCTYPE a [ <a/>", "!M: line 1: unterminated DOCTYPE"},
        {"<a/><!DOCTYPE a>", "<a></a>!M: line 1: a DOCTYPE after the root element or a second one"},
        {"<a b/>", "!M: line 1: expected '=' after an attribute name"},
        {"<a b=c/>", "!M: line 1: expected a quoted attribute value"},
        {"<a b='<'/>", "!M: line 1: '<' in an attribute value"},
        {"<a b='1'c='2'/>", "!M: line 1: expected white space before an attribute"},
        {"<a", "!M: line 1: unterminated tag"},
        {"<a><", "<a>!M: line 1: unterminated tag"},
        {"<a><!--c--><", "<a>!M: line 1: unterminated tag"},
        {"<a><1/></a>", "<a>!M: line 1: expected an element name"},
        {"<a></a", "<a>!M: line 1: unterminated end tag"},
        {"<a><!x></a>", "<a>!M: line 1: unexpected '<!' in an element"},
    };
    for (const auto& c : cases) EXPECT_EQ(Events(c.doc), c.error) << c.doc;
    EXPECT_EQ(Events(std::string("<a>x\0</a>", 9)), "<a>!M: line 1: a control character XML does not allow");
    EXPECT_EQ(Events(std::string("<a\0/>", 5)), "!M: line 1: expected white space before an attribute");
}

TEST(XmlPull, ErrorLinesCountCrLfAndCrOnlyLineEnds)
{
    for (const std::string eol : {"\n", "\r\n", "\r"}) {
        const std::string doc = "<a>" + eol + "<b>" + eol + "<c>" + eol + "</b>" + eol + "</a>";
        XmlPull xml(doc.data(), doc.size());
        XmlPull::Event e;
        while ((e = xml.Next()) != XmlPull::Error && e != XmlPull::EndDocument) {}
        EXPECT_EQ(xml.ErrorMessage(), "line 4: </b> does not close <c> of line 3")
            << testing::PrintToString(eol);
    }
}

TEST(XmlPull, ByteOrderMarksAndUtf16)
{
    const std::string doc =
        "<?xml version=\"1.0\"?>\r\n<k a='\xE6\x96\x87'>\xE4\xBD\x8D\xE5\x9B\xBE \xF0\x9F\x98\x80</k>";
    const std::string events = "<k>[\xE4\xBD\x8D\xE5\x9B\xBE \xF0\x9F\x98\x80]</k>$";
    EXPECT_EQ(Events(doc), events);
    EXPECT_EQ(Events("\xEF\xBB\xBF" + doc), events);
    EXPECT_EQ(Events(plistwriter::ToUtf16(doc, false)), events);
    EXPECT_EQ(Events(plistwriter::ToUtf16(doc, true)), events);

    const std::string le = plistwriter::ToUtf16("<k>ab</k>", false);
    // An unpaired surrogate: a high one before 'b', a low one alone.
    std::string lone = le;
    lone[10] = '\x00';
    lone[11] = '\xD8';
    EXPECT_EQ(Events(lone), "!M: byte 10: unpaired UTF-16 surrogate");
    lone[11] = '\xDC';
    EXPECT_EQ(Events(lone), "!M: byte 10: unpaired UTF-16 surrogate");
    EXPECT_EQ(Events(le.substr(0, le.size() - 1)),
              "!M: byte " + std::to_string(le.size() - 2) + ": UTF-16 text ends in half a character");
    // Without a mark, UTF-16 is no XML this reader knows: its zero bytes are refused.
    EXPECT_EQ(Events(le.substr(2)), "!M: line 1: expected an element name");
}

TEST(XmlPull, NestingIsBoundedAt64Levels)
{
    auto nested = [](int depth) {
        std::string open, close;
        for (int i = 0; i < depth; ++i) {
            open += "<d>";
            close += "</d>";
        }
        return open + close;
    };
    const std::string at = nested(XmlPull::kMaxDepth);
    XmlPull ok(at.data(), at.size());
    int deepest = 0;
    XmlPull::Event e;
    while ((e = ok.Next()) == XmlPull::StartElement || e == XmlPull::EndElement)
        deepest = std::max(deepest, ok.Depth());
    EXPECT_EQ(e, XmlPull::EndDocument) << ok.ErrorMessage();
    EXPECT_EQ(deepest, 64);

    // Far deeper than the bound: refused at level 65, without recursion.
    EXPECT_EQ(Events(nested(100000)).substr(64 * 3), "!R: line 1: elements nested deeper than 64 levels");
}

TEST(XmlPull, NamesAreBoundedAt4KiB)
{
    const std::string longest(XmlPull::kMaxNameBytes, 'n');
    EXPECT_EQ(Events("<" + longest + "/>"), "<" + longest + "></" + longest + ">$");
    const std::string tooLong = longest + "n";
    EXPECT_EQ(Events("<" + tooLong + "/>"), "!R: line 1: element name longer than 4096 bytes");
    EXPECT_EQ(Events("<a " + tooLong + "='1'/>"), "!R: line 1: attribute name longer than 4096 bytes");
}

TEST(XmlPull, InputBeyond1GiBIsRefusedUnread)
{
    // The size alone decides: the bytes past the first are never touched.
    const char one = '<';
    XmlPull xml(&one, XmlPull::kMaxInputBytes + 1);
    EXPECT_EQ(xml.Next(), XmlPull::Error);
    EXPECT_EQ(xml.ErrorKind(), XmlPull::Refused);
    EXPECT_EQ(xml.ErrorMessage(), "the file is larger than 1 GiB");
}

TEST(XmlPull, WhitespaceBetweenElementsCanBeLeftOut)
{
    const std::string doc =
        "<plist>\r\n\t<dict>\n\t\t<key> </key>\n\t\t<string>\t</string> <array>\n</array>"
        "\n<!-- c -->\n<k>\n<![CDATA[ ]]>\n</k> x <e/>\n</dict>\n</plist>";
    XmlPull xml(doc.data(), doc.size());
    xml.SkipWhitespaceBetweenElements(true);
    std::string out;
    for (XmlPull::Event e; (e = xml.Next()) != XmlPull::EndDocument && e != XmlPull::Error;) {
        if (e == XmlPull::StartElement) out += "<" + std::string(xml.Name()) + ">";
        if (e == XmlPull::EndElement) out += "</" + std::string(xml.Name()) + ">";
        if (e == XmlPull::Characters) out += "[" + std::string(xml.Text()) + "]";
    }
    // Kept: white space alone inside an element, CDATA, text that is not all white space.
    EXPECT_EQ(out,
              "<plist><dict><key>[ ]</key><string>[\t]</string><array>[\n]</array><k>[\n \n]</k>[ x ]<e></e>"
              "</dict></plist>");
}

TEST(XmlPull, LongRunsOfWhiteSpaceAreReadAsShortOnes)
{
    // Runs longer than one 16-byte step of the reader, with a CR LF and a tab in them.
    const std::string ws = "\r\n" + std::string(37, ' ') + "\t";
    const std::string read = "\n" + std::string(37, ' ') + "\t";  // CR LF read as LF
    const std::string doc = "<plist>" + ws + "<dict>" + ws + "<key>" + ws + "</key>" + ws + "<!-- c -->" +
                            ws + "<k>a" + ws + "</k>" + ws + "<e/>" + ws + "</dict>" + ws + "</plist>" + ws;
    const struct {
        bool skip;
        std::string events;
    } cases[] = {
        {true, "<plist><dict><key>[" + read + "]</key><k>[a" + read + "]</k><e></e></dict></plist>"},
        {false, "<plist>[" + read + "]<dict>[" + read + "]<key>[" + read + "]</key>[" + read + read +
                    "]<k>[a" + read + "]</k>[" + read + "]<e></e>[" + read + "]</dict>[" + read +
                    "]</plist>"},
    };
    for (const auto& c : cases) {
        XmlPull xml(doc.data(), doc.size());
        xml.SkipWhitespaceBetweenElements(c.skip);
        std::string out;
        XmlPull::Event e;
        while ((e = xml.Next()) != XmlPull::EndDocument && e != XmlPull::Error) {
            if (e == XmlPull::StartElement) out += "<" + std::string(xml.Name()) + ">";
            if (e == XmlPull::EndElement) out += "</" + std::string(xml.Name()) + ">";
            if (e == XmlPull::Characters) out += "[" + std::string(xml.Text()) + "]";
        }
        EXPECT_EQ(e, XmlPull::EndDocument) << xml.ErrorMessage();
        EXPECT_EQ(out, c.events) << "skip " << c.skip;
    }
    // Lines still count across long runs.
    const std::string bad = "<a>" + ws + "<b>" + ws + "</a>";
    XmlPull broken(bad.data(), bad.size());
    broken.SkipWhitespaceBetweenElements(true);
    XmlPull::Event last;
    while ((last = broken.Next()) != XmlPull::Error && last != XmlPull::EndDocument) {}
    EXPECT_EQ(last, XmlPull::Error);
    EXPECT_EQ(broken.ErrorMessage(), "line 3: </a> does not close <b> of line 2");
}

// The events of a document with white space between elements left out, read by Next
// alone or with NextLeaf tried before each Next; `leaves` counts the leaves NextLeaf took.
std::string SkippingEvents(const std::string& doc, bool withLeaves, int& leaves)
{
    XmlPull xml(doc.data(), doc.size());
    xml.SkipWhitespaceBetweenElements(true);
    std::string out;
    leaves = 0;
    for (int guard = 0; guard < 10000; ++guard) {
        std::string_view name, text;
        if (withLeaves && xml.NextLeaf(name, text)) {
            ++leaves;
            EXPECT_EQ(xml.Name(), name);
            out += "<" + std::string(name) + ">" + (text.empty() ? "" : "[" + std::string(text) + "]") +
                   "</" + std::string(name) + ">";
            continue;
        }
        const XmlPull::Event e = xml.Next();
        if (AppendEvent(out, xml, e)) continue;
        switch (e) {
            case XmlPull::EndDocument:
                return out + "$";
            case XmlPull::Error:
                return out + "!" + xml.ErrorMessage();
            default:
                break;
        }
    }
    return out + " (no end)";
}

TEST(XmlPull, LeavesReadWholeGiveTheEventsOfNext)
{
    const std::string pad(40, ' ');  // keeps a leaf clear of the input's end
    const struct {
        std::string doc;
        int leaves;  // taken by NextLeaf
    } cases[] = {
        // The usual leaves: text, white space alone, empty, empty-element tags.
        {"<a>\n\t<key>frame</key>\n\t<string>{{1,2},{3,4}}</string><s> </s><true/><e></e>\n</a>" + pad, 5},
        {"<a><k>x</k></a>" + pad, 1},
        // Anything but plain text or a plain tag is left to Next.
        {"<a><k>a&amp;b</k><k>a\rb</k><k>\xC3\xA9</k><k a='1'>x</k><k>]</k></a>" + pad, 0},
        {"<a><k><b/></k><k>x<!-- c --></k><k>x</k ><k><![CDATA[y]]></k></a>" + pad, 1},  // only <b/>
        {"<a>x<k>y</k>z</a>" + pad, 1},
        {"<a><" + std::string(33, 'n') + ">x</" + std::string(33, 'n') + "></a>" + pad, 0},
        {"<a><k>" + std::string(4097, 'x') + "</k><k>" + std::string(4096, 'x') + "</k></a>" + pad, 1},
        // Errors come from Next, with their lines.
        {"<a>\n<k>x</j></a>" + pad, 0},
        {"<a>\n<k>x</k>\n<k>\x01</k></a>" + pad, 1},
        {"<a><k>x</k>", 0},  // too near the end for a leaf
    };
    for (const auto& c : cases) {
        int leaves = 0, none = 0;
        EXPECT_EQ(SkippingEvents(c.doc, true, leaves), SkippingEvents(c.doc, false, none)) << c.doc;
        EXPECT_EQ(leaves, c.leaves) << c.doc;
    }
    // Not where an empty element's end is due, nor when white space is kept.
    const std::string doc = "<a><b/><k>x</k></a>" + pad;
    XmlPull xml(doc.data(), doc.size());
    std::string_view name, text;
    EXPECT_FALSE(xml.NextLeaf(name, text));  // at the root
    ASSERT_EQ(xml.Next(), XmlPull::StartElement);
    EXPECT_FALSE(xml.NextLeaf(name, text));  // white space is kept
    xml.SkipWhitespaceBetweenElements(true);
    ASSERT_EQ(xml.Next(), XmlPull::StartElement);
    EXPECT_FALSE(xml.NextLeaf(name, text));  // </b> comes first
    ASSERT_EQ(xml.Next(), XmlPull::EndElement);
    ASSERT_TRUE(xml.NextLeaf(name, text));
    EXPECT_EQ(text, "x");
    EXPECT_EQ(xml.Depth(), 1);
}

TEST(XmlPull, TextStaysValidAcrossEndTagsAndComments)
{
    const std::string doc = "<a><k>x&amp;y</k><!-- c --><k>plain</k></a>";
    XmlPull xml(doc.data(), doc.size());
    ASSERT_EQ(xml.Next(), XmlPull::StartElement);
    ASSERT_EQ(xml.Next(), XmlPull::StartElement);
    ASSERT_EQ(xml.Next(), XmlPull::Characters);
    const std::string_view decoded = xml.Text();
    ASSERT_EQ(xml.Next(), XmlPull::EndElement);
    ASSERT_EQ(xml.Next(), XmlPull::StartElement);  // past the comment
    EXPECT_EQ(decoded, "x&y");
}

}  // namespace

namespace {

// Every attribute of each start tag, "name=value;" after "<element>".
std::string Attributes(const std::string& doc)
{
    XmlPull xml(doc.data(), doc.size());
    std::string out;
    for (;;) {
        const XmlPull::Event e = xml.Next();
        if (e == XmlPull::Error) return "error: " + xml.ErrorMessage();
        if (e == XmlPull::EndDocument) return out;
        if (e != XmlPull::StartElement) continue;
        out += "<" + std::string(xml.Name()) + ">";
        std::string_view name, value;
        while (xml.NextAttribute(name, value)) out += std::string(name) + "=" + std::string(value) + ";";
    }
}

}  // namespace

TEST(XmlPull, AttributesInOrderWithValuesNormalised)
{
    const struct {
        const char* doc;
        const char* attributes;
    } cases[] = {
        {"<a/>", "<a>"},
        {"<a x=\"1\" y='2'/>", "<a>x=1;y=2;"},
        {"<a  x = \"1\"\t\ny\n=\n'2' ></a>", "<a>x=1;y=2;"},
        {"<a n=\"&amp;&lt;&gt;&quot;&apos;&#25991;&#x4E2D;\"/>", "<a>n=&<>\"'\xe6\x96\x87\xe4\xb8\xad;"},
        {"<a q='say \"hi\"' r=\"it's\"/>", "<a>q=say \"hi\";r=it's;"},
        {"<a v=\"a\tb\r\nc\rd\ne\"/>", "<a>v=a b c d e;"},
        {"<a v=\"&#10;\"/>", "<a>v=\n;"},  // a reference keeps its character
        {"<a v=\"\"/>", "<a>v=;"},
        {"<r a=\"1\"><b c=\"2\">t</b><d/></r>", "<r>a=1;<b>c=2;<d>"},
        {"<!-- c --><?xml version=\"1.0\"?><r x=\"-0\"/>", "<r>x=-0;"},
    };
    for (const auto& c : cases) EXPECT_EQ(Attributes(c.doc), c.attributes) << c.doc;
}

TEST(XmlPull, ManyAttributesComeInOrderPastTheFirstSixteen)
{
    // Around the sixteenth attribute, values of every kind: plain, with a
    // reference, with white space to normalise.
    for (const int count : {15, 16, 17, 20}) {
        std::string doc = "<r>\n<e", expected = "<r><e>";
        for (int i = 0; i < count; ++i) {
            const std::string n = "a" + std::to_string(i);
            if (i % 3 == 1) {
                doc += " " + n + "='x&amp;" + std::to_string(i) + "'";
                expected += n + "=x&" + std::to_string(i) + ";";
            } else if (i % 3 == 2) {
                doc += "\n  " + n + " = \"t\tu\"";
                expected += n + "=t u;";
            } else {
                doc += " " + n + "=\"" + std::to_string(i * 7) + "\"";
                expected += n + "=" + std::to_string(i * 7) + ";";
            }
        }
        doc += "/>\n<f z=\"1\"/></r>";
        expected += "<f>z=1;";
        EXPECT_EQ(Attributes(doc), expected) << count << " attributes";
    }
}

TEST(XmlPull, AttributesEndWithTheirTagAndLeavesHaveNone)
{
    const std::string doc = "<r a=\"1\"><k>v</k></r>";
    XmlPull xml(doc.data(), doc.size());
    xml.SkipWhitespaceBetweenElements(true);
    ASSERT_EQ(xml.Next(), XmlPull::StartElement);
    std::string_view name, value;
    ASSERT_TRUE(xml.NextAttribute(name, value));
    EXPECT_FALSE(xml.NextAttribute(name, value));
    EXPECT_FALSE(xml.NextAttribute(name, value));  // stays at the end
    std::string_view leaf, text;
    ASSERT_TRUE(xml.NextLeaf(leaf, text) || xml.Next() == XmlPull::StartElement);
    EXPECT_FALSE(xml.NextAttribute(name, value));
}

namespace {

// The same document followed by a comment long enough that every byte of its
// root's start tag is read sixteen at a time where the reader does so; alone, the
// last bytes of the tag are read one at a time.
std::string Padded(const std::string& doc)
{
    return doc + "<!--" + std::string(40, ' ') + "-->";
}

bool IsAsciiNameChar(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':' || c == '.' || c == '-';
}

}  // namespace

TEST(XmlPull, EveryByteInAnAttributeNameAtEveryPlaceOfABlock)
{
    for (int c = 0; c < 256; ++c) {
        for (const size_t at : {1, 14, 15, 16, 17, 31}) {
            const std::string name = std::string(at, 'n') + char(c) + "nn";
            const std::string doc = "<a " + name + "=\"1\"/>";
            std::string expected;
            if (IsAsciiNameChar(c))
                expected = "<a>" + name + "=1;";
            else if (c == '=')
                expected = "error: line 1: expected a quoted attribute value";
            else if (c >= 0x80)
                expected = "error: line 1: invalid UTF-8 or a character XML does not allow";
            else if (c == '\n' || c == '\r')  // the name ends; "nn" on the next line is no '='
                expected = "error: line 2: expected '=' after an attribute name";
            else
                expected = "error: line 1: expected '=' after an attribute name";
            EXPECT_EQ(Attributes(doc), expected) << "byte " << c << " at " << at;
            EXPECT_EQ(Attributes(Padded(doc)), expected) << "byte " << c << " at " << at << ", padded";
        }
    }
}

TEST(XmlPull, EveryByteInAnAttributeValueAtEveryPlaceOfABlock)
{
    for (int c = 0; c < 256; ++c) {
        for (const size_t at : {0, 1, 14, 15, 16, 17, 31}) {
            const std::string value = std::string(at, 'v') + char(c) + "vv";
            const std::string doc = "<a n=\"" + value + "\"/>";
            std::string expected;
            if (c == '\t' || c == '\n' || c == '\r')
                expected = "<a>n=" + std::string(at, 'v') + " vv;";
            else if (c == '"')  // the value ends early, and "vv" follows it
                expected = "error: line 1: expected white space before an attribute";
            else if (c == '&')
                expected = "error: line 1: '&' that starts no reference";
            else if (c == '<')
                expected = "error: line 1: '<' in an attribute value";
            else if (c < 0x20)
                expected = "error: line 1: a control character XML does not allow";
            else if (c >= 0x80)  // a lone byte: no character
                expected = "error: line 1: invalid UTF-8 or a character XML does not allow";
            else
                expected = "<a>n=" + value + ";";
            EXPECT_EQ(Attributes(doc), expected) << "byte " << c << " at " << at;
            EXPECT_EQ(Attributes(Padded(doc)), expected) << "byte " << c << " at " << at << ", padded";
        }
    }
}

TEST(XmlPull, AttributeValuesAcrossBlocksAndAtTheEndOfTheInput)
{
    const std::string v15(15, 'v'), v16(16, 'v');
    const struct {
        std::string doc;
        std::string attributes;
    } cases[] = {
        // Characters of several bytes, references and line ends across a block's end.
        {"<a n=\"" + v15 + "\xC3\xA9w\"/>", "<a>n=" + v15 + "\xC3\xA9w;"},
        {"<a n=\"" + v15 + "\xF0\x9F\x98\x80w\"/>", "<a>n=" + v15 + "\xF0\x9F\x98\x80w;"},
        {"<a n=\"" + v15 + "\xE6\x96\"/>", "error: line 1: invalid UTF-8 or a character XML does not allow"},
        {"<a n=\"" + v15 + "&amp;w&#x41;\"/>", "<a>n=" + v15 + "&wA;"},
        {"<a n=\"" + v15 + "\r\nw\tx\"/>", "<a>n=" + v15 + " w x;"},
        // The other quote inside a value, in either.
        {"<a n=\"" + v16 + "'w\" m='" + v16 + "\"'/>", "<a>n=" + v16 + "'w;m=" + v16 + "\";"},
        // Several attributes in one block, and a value of 16 bytes exactly.
        {"<a x=\"1\" y='2' w=\"3\" h=\"4\" n=\"" + v16 + "\"/>", "<a>x=1;y=2;w=3;h=4;n=" + v16 + ";"},
        // The error's line is that of the byte.
        {"<a\nb=\"1\"\nv=\"" + v16 + "\x01\"/>", "error: line 3: a control character XML does not allow"},
        {"<a\nb=\"1\"\nv=\"" + v16 + "<\"/>", "error: line 3: '<' in an attribute value"},
        // The input ends inside a value, or right after it.
        {"<a n=\"" + v16, "error: line 1: unterminated attribute value"},
        {"<a n=\"" + v16 + v16, "error: line 1: unterminated attribute value"},
        {"<a n=\"" + v16 + "\xC3", "error: line 1: invalid UTF-8 or a character XML does not allow"},
        {"<a n=\"" + v16 + "\"", "error: line 1: unterminated tag"},
        {"<a " + v16 + v16, "error: line 1: expected '=' after an attribute name"},
        // Names of a block and more, and a name with a character of several bytes.
        {"<a " + v16 + v16 + "x=\"1\"/>", "<a>" + v16 + v16 + "x=1;"},
        {"<a " + v15 + "\xC3\xA9=\"1\"/>", "<a>" + v15 + "\xC3\xA9=1;"},
    };
    for (const auto& c : cases) EXPECT_EQ(Attributes(c.doc), c.attributes) << c.doc;
}

namespace {

// Every event from here on, one per line, with the element names, texts and
// attributes.
std::string EventsFrom(XmlPull& xml)
{
    std::string out;
    for (;;) {
        const XmlPull::Event e = xml.Next();
        if (e == XmlPull::Error) return out + "error: " + xml.ErrorMessage() + "\n";
        if (e == XmlPull::EndDocument) return out + "end\n";
        if (e == XmlPull::StartElement) {
            out += "<" + std::string(xml.Name());
            std::string_view name, value;
            while (xml.NextAttribute(name, value)) out += " " + std::string(name) + "=" + std::string(value);
            out += ">\n";
        } else if (e == XmlPull::EndElement) {
            out += "</" + std::string(xml.Name()) + ">\n";
        } else {
            out += "text " + std::string(xml.Text()) + "\n";
        }
    }
}

}  // namespace

TEST(XmlPull, ResumedReadersGiveWhatTheReaderWouldFromThere)
{
    // A reader resumed after any end tag gives the events the reader gives from
    // there, errors with their lines included.
    for (const bool skip : {false, true}) {
        for (const std::string& doc : {
                 std::string(
                     "<r a=\"1\">\n <x n=\"a\"/>\n <y>t&amp;u</y>\n <!-- c -->\n <z><w/></z>\n</r>\n"),
                 std::string("<r>\n <x/>\n <y>\n  <bad></y>\n</r>"),
                 std::string("<r><x/>text<y/></r><!-- tail -->"),
                 std::string("<r><x/><y/></r>trailing"),
                 std::string("<r><x/><y/>"),
             }) {
            XmlPull xml(doc.data(), doc.size());
            xml.SkipWhitespaceBetweenElements(skip);
            ASSERT_EQ(xml.Next(), XmlPull::StartElement);
            ASSERT_TRUE(xml.CanResume());
            const XmlPull atRoot = xml;  // in the state a part starts from
            // Where each end tag leaves the reader inside the root, and what follows.
            std::vector<size_t> offsets;
            for (XmlPull::Event e = xml.Next(); e != XmlPull::EndDocument && e != XmlPull::Error;
                 e = xml.Next())
                if (e == XmlPull::EndElement && xml.Depth() == 1) offsets.push_back(xml.Offset());
            ASSERT_FALSE(offsets.empty()) << doc;
            for (const size_t at : offsets) {
                XmlPull sequential(doc.data(), doc.size());
                sequential.SkipWhitespaceBetweenElements(skip);
                XmlPull::Event e = sequential.Next();
                while (!(e == XmlPull::EndElement && sequential.Depth() == 1 && sequential.Offset() == at))
                    e = sequential.Next();
                XmlPull resumed = atRoot.ResumedAt(at);
                EXPECT_EQ(EventsFrom(resumed), EventsFrom(sequential)) << doc << " from byte " << at;
            }
        }
    }
}

TEST(XmlPull, OnlyUtf8ReadersWithAnOpenElementResume)
{
    const std::string utf8 = "<r><x/></r>";
    XmlPull before(utf8.data(), utf8.size());
    EXPECT_FALSE(before.CanResume());  // nothing open yet
    ASSERT_EQ(before.Next(), XmlPull::StartElement);
    EXPECT_TRUE(before.CanResume());
    ASSERT_EQ(before.Next(), XmlPull::StartElement);
    EXPECT_FALSE(before.CanResume());  // <x/>'s end is pending
    const std::string utf16("\xFF\xFE<\0r\0>\0<\0/\0r\0>\0", 16);
    XmlPull converted(utf16.data(), utf16.size());
    ASSERT_EQ(converted.Next(), XmlPull::StartElement);
    EXPECT_FALSE(converted.CanResume());
}
