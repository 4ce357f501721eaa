#pragma once
// XmlPull: a small pull reader of the XML that property lists are written in.
// Portable; no Windows header.
//
// It reads a whole document held in memory and hands out its events one at a time:
// the start and the end of each element, and the character data between two tags.
// Character data comes with the five predefined entities and character references
// decoded, CDATA sections taken in, comments and processing instructions left out
// and line ends (CR LF, CR) turned into LF. Attributes are checked for their form
// as the start tag is read; a caller that wants them reads the last start tag's
// attributes one at a time (NextAttribute). The XML declaration, processing instructions, comments and the
// document type declaration carry nothing.
//
// Encodings: UTF-8 with or without a byte-order mark; UTF-16 little- or big-endian
// with a byte-order mark, converted to UTF-8 first (an unpaired surrogate or an odd
// byte count makes the document unreadable).
//
// Well-formedness is checked as the document is read: tags balance, there is one
// root element and nothing but white space, comments and processing instructions
// around it; text is valid UTF-8 of characters XML allows; every reference is one of
// the five entities or a character reference to a character XML allows. A document
// that breaks a rule gives an Error of kind Malformed.
//
// Bounds: element names up to kMaxNameBytes, nesting up to kMaxDepth elements, input
// up to kMaxInputBytes. Beyond them the document is refused (an Error of kind
// Refused); so is a document for which memory runs out. The reader works in a loop,
// never recursing on the nesting depth, and no exception leaves it.
//
// Error messages are short English reasons that begin with the line where the
// problem lies ("line 12: unclosed <dict>").

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

class XmlPull {
public:
    enum Event {
        StartElement,  // Name() is the element's name
        EndElement,    // Name() is the element's name; an empty element <a/> gives both events
        Characters,    // Text() is the character data (never for the white space around the root)
        EndDocument,   // the root element has ended and only allowed markup followed
        Error,         // ErrorKind() and ErrorMessage() say what; reading stops
    };
    enum Failure { None, Malformed, Refused };

    static constexpr size_t kMaxNameBytes = 4096;
    static constexpr int kMaxDepth = 64;
    static constexpr size_t kMaxInputBytes = size_t(1) << 30;

    // `bytes` must stay valid and unchanged while the reader is used.
    XmlPull(const char* bytes, size_t size);

    // Leaves out character data that is nothing but white space and stands beside an
    // element: after an end tag or before a start tag (indentation between elements).
    // White space alone between an element's start and end tags is still given.
    void SkipWhitespaceBetweenElements(bool skip) { m_skipSpace = skip; }

    // The next event. After EndDocument or Error, the same event again. Inline: it
    // is called once per event.
    Event Next()
    {
        if (m_done) return m_failure == None ? EndDocument : Error;
        try {
            return m_last = Step();
        } catch (const std::exception&) {
            return OutOfMemory();
        }
    }

    // The usual leaf element, read whole in one call: white space (which Next would
    // leave out), then <NAME>TEXT</NAME> or <NAME/>, where NAME is an ASCII name of at
    // most kMaxLeafName bytes without attributes and TEXT is plain character data (no
    // reference, carriage return, markup or byte >= 0x80) of at most kMaxNameBytes
    // bytes. True: the same as the StartElement, Characters (when TEXT is not empty)
    // and EndElement events Next would give, which need white space left out between
    // elements; `name` and `text` are set and Depth() is as before. False, for
    // anything else: nothing is read, and Next reads on.
    static constexpr size_t kMaxLeafName = 32;
    bool NextLeaf(std::string_view& name, std::string_view& text);

    // The attributes of the last StartElement, one per call, in the order written:
    // true with the next one's name and value, false after the last. The value comes
    // as XML normalises it: references decoded, and each tab, line feed and carriage
    // return (a CR LF pair counting once) read as a space. `value` is valid until the
    // next call; `name` while the reader and its input live. An element read by
    // NextLeaf has none. Should memory run out for a value, it is false and the reader
    // stands at an Error (Refused).
    // Inline: it is called once per attribute, and a kept plain one (see m_kept) is
    // given here.
    bool NextAttribute(std::string_view& name, std::string_view& value)
    {
        if (m_keptNext < m_keptCount && m_kept[m_keptNext].plain) {
            const KeptAttribute& a = m_kept[m_keptNext++];
            name = std::string_view(reinterpret_cast<const char*>(a.name), a.nameLength);
            value = std::string_view(reinterpret_cast<const char*>(a.value), a.valueLength);
            return true;
        }
        return NextAttributeInFull(name, value);
    }

    // The element name of the last StartElement or EndElement (UTF-8).
    std::string_view Name() const { return m_name; }
    // The character data of the last Characters event (UTF-8). Valid until the next
    // Characters event, while the reader and its input live.
    std::string_view Text() const { return m_text; }
    // Elements open: after StartElement it counts the element just started, after
    // EndElement no longer the element just ended.
    int Depth() const { return m_depth; }

    // Bytes of the document (as UTF-8), and the document itself: without a byte-order
    // mark, converted where it came as UTF-16. Offsets count from its start.
    size_t InputBytes() const { return size_t(m_end - m_begin); }
    std::string_view Input() const
    {
        return std::string_view(reinterpret_cast<const char*>(m_begin), InputBytes());
    }

    Failure ErrorKind() const { return m_failure; }
    const std::string& ErrorMessage() const { return m_message; }

    // "line N" of the start of the last event, for a caller's own messages.
    std::string Where() const;

    // Reading a document in parts, each part by a reader of its own (on a thread of
    // its own): Offset() is where the next event's bytes begin, and ResumedAt(at)
    // is a reader in this reader's state, with its open elements, that reads on
    // at `at` as if the last event had been an EndElement there. What it gives is
    // what this reader would give from `at` on, when this reader comes to stand
    // there in the same state: Offset() == at, the same Depth() and open elements,
    // and an EndElement the event just given; a caller checks that before taking
    // the part's events. Only where the input came as UTF-8 (CanResume), with an element
    // open, no event pending and `at` ahead of Offset() within the input.
    size_t Offset() const { return size_t(m_p - m_begin); }
    bool CanResume() const { return m_converted.empty() && m_depth > 0 && !m_pendingEnd && !m_done; }
    XmlPull ResumedAt(size_t at) const;

private:
    using Byte = unsigned char;
    struct Open {
        const Byte* name;
        size_t length;
        const Byte* at;  // the '<' of its start tag
    };

    Event Step();
    Event Fail(Failure failure, const Byte* at, const std::string& what);
    Event Fail(Failure failure, const Byte* at, const char* what);  // kept out of the hot paths
    Event FailUnclosed();                                           // the document ends inside an element
    Event OutOfMemory();                                            // memory ran out: refused
    bool SkipOutside();                                             // prolog and epilogue; false on error
    Event StartTag();
    Event EndTag();  // the usual end tag itself, any other by EndTagInFull
    Event EndTagInFull();
    Event CharData();  // the usual text itself, any other by CharDataInFull
    Event CharDataInFull();
    bool ScanName(const Byte*& p, const char* what);  // checks the usual names itself, quickly
    bool ScanNameInFull(const Byte*& p, const char* what);
    bool ScanAttributes(const Byte*& p, bool& empty);
    bool NextAttributeInFull(std::string_view& name, std::string_view& value);
    bool DecodedAttribute(const Byte* from, const Byte* to, std::string_view& value);
    bool ScanReference(const Byte*& p, uint32_t& code);
    bool ScanUtf8(const Byte*& p);
    bool SkipComment(const Byte*& p);
    bool SkipProcessingInstruction(const Byte*& p);
    bool SkipDoctype(const Byte*& p);
    bool ScanCdata(const Byte*& p);
    void Decode(const Byte* from, const Byte* to);
    size_t LineAt(const Byte* at) const;
    std::string Quote(const Byte* from, size_t length) const;

    std::string m_converted;  // the document as UTF-8 when it came as UTF-16
    const Byte* m_begin = nullptr;
    const Byte* m_p = nullptr;
    const Byte* m_end = nullptr;
    const Byte* m_eventAt = nullptr;

    Open m_open[kMaxDepth];
    int m_depth = 0;
    bool m_rootSeen = false;
    bool m_doctypeAllowed = true;
    bool m_pendingEnd = false;  // an empty element's end comes next
    bool m_done = false;
    bool m_skipSpace = false;
    Event m_last = StartElement;

    std::string_view m_name;
    std::string_view m_text;
    std::string m_decoded;
    const Byte* m_attr = nullptr;     // the next attribute of the last start tag, within its
    const Byte* m_attrEnd = nullptr;  // checked text that ends here
    // The first attributes of the last start tag, as its scan found them: NextAttribute
    // gives these without reading the tag again, then reads on at m_attr.
    struct KeptAttribute {
        const Byte* name;
        const Byte* value;
        uint32_t nameLength;
        uint32_t valueLength;
        bool plain;  // the value needs no decoding: no reference, tab, line feed or CR
    };
    static constexpr size_t kKeptAttributes = 16;
    KeptAttribute m_kept[kKeptAttributes];
    size_t m_keptCount = 0;
    size_t m_keptNext = 0;
    std::string m_attrValue;          // a value as decoded, when it had to be

    Failure m_failure = None;
    std::string m_message;
};
