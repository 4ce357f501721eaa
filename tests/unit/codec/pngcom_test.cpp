// The Windows back end's COM start-up: a call works on a thread with or without
// COM, and leaves the thread's COM as it found it; a PngSession keeps COM running
// until it ends.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <thread>

#include "codec/png.h"

namespace {

// Encodes and decodes a 2 x 1 image; true when both work and give it back.
bool RoundTrip()
{
    Image image;
    image.width = 2;
    image.height = 1;
    image.rgba = {1, 2, 3, 4, 250, 128, 0, 128};
    std::vector<uint8_t> png;
    std::string error;
    Image back;
    return EncodePngBytes(image, png, error) && DecodePngBytes(png.data(), png.size(), back, error) &&
           back.rgba == image.rgba;
}

// Runs body on a new thread (so every case starts without COM) and waits for it.
template <class Body>
void OnNewThread(Body body)
{
    std::thread thread(body);
    thread.join();
}

TEST(PngCom, ThreadWithoutComIsLeftWithoutCom)
{
    OnNewThread([] {
        EXPECT_TRUE(RoundTrip());
        // COM was stopped again: starting it now is a first start (S_OK), not a
        // second one (S_FALSE).
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        EXPECT_EQ(hr, S_OK);
        if (SUCCEEDED(hr)) CoUninitialize();
    });
}

TEST(PngCom, CallersComIsKeptInEitherApartmentKind)
{
    for (DWORD kind : {DWORD(COINIT_APARTMENTTHREADED), DWORD(COINIT_MULTITHREADED)}) {
        OnNewThread([kind] {
            ASSERT_EQ(CoInitializeEx(nullptr, kind), S_OK);
            EXPECT_TRUE(RoundTrip()) << "apartment kind " << kind;
            EXPECT_TRUE(RoundTrip()) << "apartment kind " << kind;
            // Still running, in the caller's kind.
            const HRESULT hr = CoInitializeEx(nullptr, kind);
            EXPECT_EQ(hr, S_FALSE) << "apartment kind " << kind;
            if (SUCCEEDED(hr)) CoUninitialize();
            CoUninitialize();
        });
    }
}

TEST(PngCom, SessionKeepsComUntilItEnds)
{
    OnNewThread([] {
        {
            PngSession outer;
            EXPECT_TRUE(RoundTrip());
            {
                PngSession inner;
                EXPECT_TRUE(RoundTrip());
            }
            EXPECT_TRUE(RoundTrip()) << "the outer session is in use again";
            // COM is running while the session lives.
            const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            EXPECT_EQ(hr, S_FALSE);
            if (SUCCEEDED(hr)) CoUninitialize();
        }
        // And stopped when it has ended.
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        EXPECT_EQ(hr, S_OK);
        if (SUCCEEDED(hr)) CoUninitialize();
        EXPECT_TRUE(RoundTrip()) << "without a session again";
    });
}

}  // namespace
