// libFuzzer target for the JSON descriptor reader.
//
// The first input byte picks the sheet name asked for (none, or one of a few that
// the seeds' multi-texture entries use); the rest is the document. Besides the
// sanitizers, every run checks:
//  - the one-pass scanner against the library's reading: when the scanner does not
//    decline, its result is the library's in every field (status, reason, records,
//    sheet, meta); and the reader's result is always the library's;
//  - the result's own rules: a reason exactly when not read, no records then, names
//    within their bound, the texture index inside the list of images;
//  - agreement with nlohmann's own acceptance of the same bytes: a document it
//    accepts is read (or refused for the reader's bounds); one it rejects is not
//    read, unless the only fault is a number too large for a double, which the
//    reader clamps.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "formats/jsonreader.h"

namespace {

using json = nlohmann::json;

[[noreturn]] void Fail(const char* what, const JsonResult& r)
{
    std::fprintf(stderr, "json fuzzer: %s (status %d, reason \"%s\", %zu records)\n", what, int(r.status),
                 r.reason.c_str(), r.descriptor.sprites.size());
    std::abort();
}

// Accepts every event; keeps the id of the error that ends the parse.
struct Acceptor {
    int errorId = 0;
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(json::number_integer_t) { return true; }
    bool number_unsigned(json::number_unsigned_t) { return true; }
    bool number_float(json::number_float_t, const json::string_t&) { return true; }
    bool string(json::string_t&) { return true; }
    bool binary(json::binary_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool key(json::string_t&) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
    bool parse_error(std::size_t, const std::string&, const json::exception& e)
    {
        errorId = e.id;
        return false;
    }
};

#define SAME(field)                                                                                     \
    if (!(a.field == b.field)) {                                                                        \
        std::fprintf(stderr, "json fuzzer: %s: the one-pass scanner and the library differ\n", #field); \
        return false;                                                                                   \
    }

bool SameSheet(const JsonSheetInfo& a, const JsonSheetInfo& b)
{
    return a.image == b.image && a.hasSize == b.hasSize && a.w == b.w && a.h == b.h;
}

bool Same(const JsonResult& a, const JsonResult& b)
{
    SAME(status)
    SAME(reason)
    SAME(hasFrames)
    SAME(images)
    SAME(texture)
    SAME(descriptor.reader)
    SAME(descriptor.format)
    SAME(descriptor.lastIsPseudoRecord)
    SAME(descriptor.sprites)
    SAME(descriptor.frameTags)
    SAME(app)
    SAME(version)
    SAME(pixelFormat)
    if (!SameSheet(a.meta, b.meta) || !SameSheet(a.sheet, b.sheet)) {
        std::fprintf(stderr, "json fuzzer: meta or sheet: the one-pass scanner and the library differ\n");
        return false;
    }
    return true;
}

#undef SAME

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    static const char* const names[] = {"", "multi-0.png", "multi-1.png", "C:\\x\\SHEET.PNG", "sheet.png"};
    const std::string imageName = names[data[0] % (sizeof names / sizeof names[0])];
    const char* text = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;

    const JsonResult r = ReadJsonDescriptor(text, length, imageName);

    if (r.status == JsonResult::Read) {
        if (!r.reason.empty()) Fail("a reason with a read document", r);
        if (r.descriptor.reader != DescriptorReader::Json && r.descriptor.reader != DescriptorReader::Aseprite &&
            r.descriptor.reader != DescriptorReader::Paper2D)
            Fail("reader is not of the JSON family", r);
        for (const FrameTag& t : r.descriptor.frameTags)
            if (t.name.size() > 4096) Fail("a tag name beyond the bound", r);
        if (r.texture < -1 || r.texture >= int(r.images.size())) Fail("texture index out of range", r);
        if (!r.hasFrames && !r.descriptor.sprites.empty()) Fail("records without frames", r);
        if (r.texture >= 0 && r.sheet.image != r.images[size_t(r.texture)])
            Fail("sheet is not the entry read", r);
        for (const Sprite& s : r.descriptor.sprites)
            if (s.name.size() > 4096) Fail("a name beyond the bound", r);
    } else {
        if (r.reason.empty()) Fail("no reason", r);
        if (!r.descriptor.sprites.empty()) Fail("records of a document not read", r);
    }

    const JsonResult library = ReadJsonWithLibrary(text, length, imageName);
    if (!Same(r, library)) Fail("the reader's result is not the library's", r);
    if (const std::optional<JsonResult> fast = ReadJsonInOnePass(text, length, imageName))
        if (!Same(*fast, library)) Fail("the one-pass scanner's result is not the library's", *fast);

    Acceptor acceptor;
    const bool accepted = json::sax_parse(text, text + length, &acceptor);
    if (accepted && r.status == JsonResult::NotJson)
        Fail("nlohmann accepts what the reader calls not JSON", r);
    if (!accepted && r.status == JsonResult::Read && acceptor.errorId != 406)
        Fail("the reader reads what nlohmann rejects", r);
    return 0;
}
