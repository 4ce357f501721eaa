// libFuzzer target for the streaming PNG decoder (codec/pngstream).
//
// Besides the sanitizers, every run checks that a file the decoder reports
// decoded is one libpng decodes too, to the same pixels; and that rows are asked
// for at most once, only for a size within kMaxImageSide. Images above 4 million
// pixels are declined by the row giver here, to keep runs small.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "codec/png.h"
#include "codec/pngstream.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "pngstream fuzzer: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> rows;
    uint32_t width = 0, height = 0;
    int asked = 0;
    pngstream::MemorySource source(data, size);
    std::string why;
    const pngstream::Result result = pngstream::DecodeBgra(
        source,
        [&](uint32_t w, uint32_t h, size_t& stride) -> uint8_t* {
            if (++asked > 1) Fail("rows asked for twice");
            if (w == 0 || h == 0 || w > uint32_t(kMaxImageSide) || h > uint32_t(kMaxImageSide))
                Fail("rows asked for a size out of bounds");
            if (uint64_t(w) * h > (uint64_t(1) << 22)) return nullptr;
            width = w;
            height = h;
            stride = size_t(w) * 4;
            rows.assign(stride * h, 0);
            return rows.data();
        },
        why);
    if (why.empty() && result != pngstream::Result::Decoded) Fail("no reason given");
    if (result != pngstream::Result::Decoded) return 0;
    Image image;
    std::string error;
    if (!DecodePngBytes(data, size, image, error)) Fail("decoded here, refused by libpng");
    if (uint32_t(image.width) != width || uint32_t(image.height) != height)
        Fail("another size than libpng's");
    for (size_t i = 0; i < rows.size(); i += 4) {
        const uint8_t* e = image.rgba.data() + i;
        if (rows[i] != e[2] || rows[i + 1] != e[1] || rows[i + 2] != e[0] || rows[i + 3] != e[3])
            Fail("other pixels than libpng's");
    }
    return 0;
}
