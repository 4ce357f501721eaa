// The PNG back end of the Windows build: the Windows Imaging Component.
#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "codec/comscope.h"
#include "codec/pngbackend.h"

namespace pngbackend {

// What a PngSession keeps open: COM on its thread and one imaging factory.
struct Session {
    ComStartup com;
    ComPtr<IWICImagingFactory> factory;
    Session* previous = nullptr;  // the session open before this one on the thread
};

}  // namespace pngbackend

namespace {

bool Failed(HRESULT hr, const char* what, std::string& error)
{
    if (SUCCEEDED(hr)) return false;
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
    error = std::string(what) + " (error " + code + ").";
    return true;
}

// The imaging factory; COM must be started on this thread.
bool CreateFactory(ComPtr<IWICImagingFactory>& factory, std::string& error)
{
    return !Failed(CoCreateInstance(CLSID_WICImagingFactory1, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Put())),
                   "The Windows Imaging Component is not available", error);
}

// The thread's open session, innermost first.
thread_local pngbackend::Session* t_session = nullptr;

// COM and the imaging factory for one call: the thread's session's when one is
// open, else COM started and a factory made for this call alone. Declared before
// a call's COM pointers, so that they are released before COM stops.
class CallContext {
public:
    bool Open(std::string& error)
    {
        if (t_session) {
            m_factory = t_session->factory.Get();
            return true;
        }
        m_com.emplace();
        if (Failed(m_com->Ok() ? S_OK : m_com->Result(), "COM cannot be started", error)) return false;
        if (!CreateFactory(m_ownFactory, error)) return false;
        m_factory = m_ownFactory.Get();
        return true;
    }
    IWICImagingFactory* operator->() const { return m_factory; }

private:
    std::optional<ComStartup> m_com;
    ComPtr<IWICImagingFactory> m_ownFactory;
    IWICImagingFactory* m_factory = nullptr;
};

// Swaps the first and third byte of every pixel: BGRA <-> RGBA.
void SwapRedBlue(uint8_t* p, size_t pixels)
{
    for (size_t i = 0; i < pixels; ++i, p += 4) {
        const uint8_t t = p[0];
        p[0] = p[2];
        p[2] = t;
    }
}

}  // namespace

namespace pngbackend {

Session* OpenSession()
{
    auto* session = new Session;
    std::string error;
    if (!session->com.Ok() || !CreateFactory(session->factory, error)) {
        // Calls then start COM themselves and report what fails.
        delete session;
        return nullptr;
    }
    session->previous = t_session;
    t_session = session;
    return session;
}

void CloseSession(Session* session)
{
    if (!session) return;
    t_session = session->previous;
    delete session;
}

bool Decode(const uint8_t* data, size_t size, Image& out, std::string& error)
{
    if (size > 0xFFFFFFFFu) {
        error = "The PNG data is larger than 4 GiB.";
        return false;
    }
    CallContext factory;
    if (!factory.Open(error)) return false;

    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    const char* const kDamaged = "The PNG image cannot be decoded";
    if (Failed(factory->CreateStream(stream.Put()), kDamaged, error) ||
        // The stream only reads from the memory it is given.
        Failed(stream->InitializeFromMemory(const_cast<BYTE*>(data), DWORD(size)), kDamaged, error) ||
        // The PNG decoder itself, not whichever decoder recognises the data.
        Failed(factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.Put()), kDamaged, error) ||
        Failed(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand), kDamaged, error) ||
        Failed(decoder->GetFrame(0, frame.Put()), kDamaged, error))
        return false;

    UINT width = 0, height = 0;
    if (Failed(frame->GetSize(&width, &height), kDamaged, error)) return false;
    if (!CheckDecodedSize(width, height, error)) return false;

    // 32bppBGRA is straight alpha (32bppPBGRA would be premultiplied).
    ComPtr<IWICFormatConverter> converter;
    if (Failed(factory->CreateFormatConverter(converter.Put()), kDamaged, error) ||
        Failed(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                     nullptr, 0.0, WICBitmapPaletteTypeCustom),
               kDamaged, error))
        return false;
    const UINT stride = width * 4;
    std::vector<uint8_t> pixels(size_t(stride) * height);
    if (Failed(converter->CopyPixels(nullptr, stride, UINT(pixels.size()), pixels.data()), kDamaged, error))
        return false;
    SwapRedBlue(pixels.data(), size_t(width) * height);
    out.width = int(width);
    out.height = int(height);
    out.rgba.swap(pixels);
    return true;
}

bool Encode(const Image& image, std::vector<uint8_t>& png, std::string& error)
{
    CallContext factory;
    if (!factory.Open(error)) return false;

    const char* const kFailed = "The PNG image cannot be encoded";
    ComPtr<IStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> options;
    if (Failed(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()), kFailed, error) ||
        Failed(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Put()), kFailed, error) ||
        Failed(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache), kFailed, error) ||
        Failed(encoder->CreateNewFrame(frame.Put(), options.Put()), kFailed, error) ||
        Failed(frame->Initialize(options.Get()), kFailed, error) ||
        Failed(frame->SetSize(UINT(image.width), UINT(image.height)), kFailed, error))
        return false;
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    if (Failed(frame->SetPixelFormat(&format), kFailed, error)) return false;
    if (!IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA)) {
        error = "The PNG encoder does not take 32-bit BGRA pixels.";
        return false;
    }
    // The encoder takes BGRA; the rows are turned a band at a time, so the copy
    // stays small whatever the image's size.
    const UINT stride = UINT(image.width) * 4;
    const int band = std::max(1, int((1u << 20) / stride));
    std::vector<uint8_t> bgra(size_t(stride) * size_t(std::min(band, image.height)));
    for (int y = 0; y < image.height; y += band) {
        const int rows = std::min(band, image.height - y);
        const size_t bytes = size_t(stride) * rows;
        std::memcpy(bgra.data(), image.Row(y), bytes);
        SwapRedBlue(bgra.data(), bytes / 4);
        if (Failed(frame->WritePixels(UINT(rows), stride, UINT(bytes), bgra.data()), kFailed, error))
            return false;
    }
    if (Failed(frame->Commit(), kFailed, error) || Failed(encoder->Commit(), kFailed, error)) return false;

    STATSTG stat{};
    HGLOBAL memory = nullptr;
    if (Failed(stream->Stat(&stat, STATFLAG_NONAME), kFailed, error) ||
        Failed(GetHGlobalFromStream(stream.Get(), &memory), kFailed, error))
        return false;
    const size_t length = size_t(stat.cbSize.QuadPart);
    struct Locked {
        HGLOBAL memory;
        const uint8_t* bytes;
        ~Locked()
        {
            if (bytes) GlobalUnlock(memory);
        }
    } locked{memory, static_cast<const uint8_t*>(GlobalLock(memory))};
    if (!locked.bytes) {
        error = "The encoded PNG image cannot be read back.";
        return false;
    }
    png.assign(locked.bytes, locked.bytes + length);
    return true;
}

}  // namespace pngbackend
