// The PNG back end of the native build: libpng.
//
// libpng reports errors by longjmp back to a setjmp. Every setjmp here sits in a
// function whose own frame holds only plain values; C++ objects live in the
// caller's frame and are reached through pointers, so a longjmp skips no
// destructor. The callbacks libpng calls hold nothing with a destructor when they
// call png_error.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "codec/pngbackend.h"

namespace {

struct Failure {
    char message[256] = "";
};

void OnError(png_structp png, png_const_charp message)
{
    auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message ? message : "unknown error");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

struct Source {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

void ReadBytes(png_structp png, png_bytep to, size_t count)
{
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (count > source->size - source->offset) png_error(png, "the data ends too early");
    std::memcpy(to, source->data + source->offset, count);
    source->offset += count;
}

void WriteBytes(png_structp png, png_bytep from, size_t count)
{
    auto* sink = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bool full = false;
    try {
        sink->insert(sink->end(), from, from + count);
    } catch (const std::bad_alloc&) {
        full = true;
    }
    if (full) png_error(png, "out of memory");
}

void Flush(png_structp) {}

// What ReadImage fills: set up by the caller, reached through a pointer.
struct Decoding {
    std::string* error;
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
};

// Reads the image as 8-bit RGBA; false after a libpng error or a refused size.
bool ReadImage(png_structp png, png_infop info, Decoding* d)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    d->width = png_get_image_width(png, info);
    d->height = png_get_image_height(png, info);
    if (!pngbackend::CheckDecodedSize(d->width, d->height, *d->error)) return false;
    // Palette and grey to RGB, samples below 8 bits to 8, tRNS to alpha, 16 bits
    // to 8 by keeping the high byte, alpha added where the image has none. No
    // gamma transformation is asked for, so none is made.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(d->width) * 4) png_error(png, "unexpected row size");
    d->pixels.resize(size_t(d->width) * d->height * 4);
    d->rows.resize(d->height);
    for (png_uint_32 y = 0; y < d->height; ++y) d->rows[y] = d->pixels.data() + size_t(y) * d->width * 4;
    png_read_image(png, d->rows.data());
    // The chunks after the image data carry nothing wanted here: not read.
    return true;
}

// Writes image as 8-bit RGBA with libpng's default compression; false after a
// libpng error.
bool WriteImage(png_structp png, png_infop info, const Image* image, png_bytep* rows)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, png_uint_32(image->width), png_uint_32(image->height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

}  // namespace

namespace pngbackend {

// libpng keeps nothing between calls.
Session* OpenSession()
{
    return nullptr;
}

void CloseSession(Session*) {}

bool Decode(const uint8_t* data, size_t size, Image& out, std::string& error)
{
    Failure failure;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, OnError, OnWarning);
    if (!png) throw std::bad_alloc();
    png_infop info = png_create_info_struct(png);
    struct Destroy {
        png_structp* png;
        png_infop* info;
        ~Destroy() { png_destroy_read_struct(png, info, nullptr); }
    } destroy{&png, &info};
    if (!info) throw std::bad_alloc();

    // The size is refused in ReadImage before pixels are allocated; chunks other
    // than the image cannot make libpng hold more than a few MiB.
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_chunk_malloc_max(png, 64 * 1024 * 1024);
    Source source{data, size, 0};
    png_set_read_fn(png, &source, ReadBytes);

    Decoding decoding;
    decoding.error = &error;
    error.clear();
    if (!ReadImage(png, info, &decoding)) {
        if (error.empty()) error = std::string("The PNG image cannot be decoded: ") + failure.message + ".";
        return false;
    }
    out.width = int(decoding.width);
    out.height = int(decoding.height);
    out.rgba.swap(decoding.pixels);
    return true;
}

bool Encode(const Image& image, std::vector<uint8_t>& png, std::string& error)
{
    Failure failure;
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnError, OnWarning);
    if (!writer) throw std::bad_alloc();
    png_infop info = png_create_info_struct(writer);
    struct Destroy {
        png_structp* png;
        png_infop* info;
        ~Destroy() { png_destroy_write_struct(png, info); }
    } destroy{&writer, &info};
    if (!info) throw std::bad_alloc();

    std::vector<png_bytep> rows(size_t(image.height));
    for (int y = 0; y < image.height; ++y) rows[size_t(y)] = const_cast<png_bytep>(image.Row(y));
    std::vector<uint8_t> bytes;
    png_set_write_fn(writer, &bytes, WriteBytes, Flush);
    if (!WriteImage(writer, info, &image, rows.data())) {
        error = std::string("The PNG image cannot be encoded: ") + failure.message + ".";
        return false;
    }
    png.swap(bytes);
    return true;
}

}  // namespace pngbackend
