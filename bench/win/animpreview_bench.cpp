// How long the animation preview takes to draw a 512 x 512 frame: the paint of
// its window when it shows the next frame (the frame's area copied to the screen;
// the frame over the checkerboard is drawn once and kept), timed as an invalidate
// followed by a synchronous update, 200 times at 100 %, at 75 % (reduced: each
// screen pixel the mean of the frame pixels it covers) and 200 % (enlarged). Also
// the drawing of a frame over the checkerboard alone (RenderFrameArea), which a
// frame costs the first time it is shown. Prints the median and the slowest; the
// goal is <= 5 ms a frame at 512 x 512 (60 frames a second possible). A figure,
// not a verdict: it never fails.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "res/resource.h"
#include "viewer/animpreview.h"

namespace {

const int kSide = 512;
const int kRuns = 200;

double Now()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// This thread's processor time (user and kernel) in milliseconds: on a busy
// machine the wall time measures the other processes too.
double ThreadMs()
{
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto ms = [](const FILETIME& t) {
        return double((ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
    };
    return ms(kernel) + ms(user);
}

Image Frame(int shift)
{
    Image image;
    image.width = image.height = kSide;
    image.rgba.resize(size_t(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uint8_t* p = image.Row(y) + size_t(x) * 4;
            p[0] = uint8_t(x + shift);
            p[1] = uint8_t(y);
            p[2] = uint8_t(x ^ y);
            p[3] = uint8_t((x + y + shift) & 0xFF);  // every alpha from 0 to 255
        }
    return image;
}

struct Figures {
    double median, slowest;
};

Figures Summary(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

int wmain()
{
    Animation animation;
    animation.name = "bench";
    animation.width = animation.height = kSide;
    animation.frames = {Frame(0), Frame(64)};
    animation.names = {"a_1", "a_2"};
    animation.durationsMs = {-1, -1};
    animation.play = {0, 1};

    CAnimPreview preview(animation);
    if (!preview.Open(nullptr)) {
        std::fprintf(stderr, "the preview window cannot be made\n");
        return 1;
    }
    // Paused, in a window that holds the frame at 200 % too.
    SendMessageW(preview.m_hWnd, WM_KEYDOWN, VK_SPACE, 1);
    RECT frame = {0, 0, 2 * kSide + 48, 2 * kSide + 48};
    AdjustWindowRectEx(&frame, DWORD(GetWindowLongW(preview.m_hWnd, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongW(preview.m_hWnd, GWL_EXSTYLE)));
    SetWindowPos(preview.m_hWnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOMOVE);
    Pump();
    RECT client;
    GetClientRect(preview.m_hWnd, &client);

    const struct {
        const char* what;
        int zoomSteps;  // from 100 %: + in, - out
    } levels[] = {{"100 %", 0}, {"75 %", -1}, {"200 %", 3}};
    int at = 0;
    for (const auto& level : levels) {
        while (at < level.zoomSteps) {
            SendMessageW(preview.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WHEEL_DELTA), 0);
            ++at;
        }
        while (at > level.zoomSteps) {
            SendMessageW(preview.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, -WHEEL_DELTA), 0);
            --at;
        }
        Pump();
        std::vector<double> paints, renders;
        const double cpuStart = ThreadMs();
        double renderCpu = 0;
        std::vector<uint32_t> picture;
        for (int i = 0; i < kRuns; ++i) {
            const double start = Now();
            SendMessageW(preview.m_hWnd, WM_KEYDOWN, VK_RIGHT, 1);  // the other frame
            UpdateWindow(preview.m_hWnd);
            paints.push_back(Now() - start);
            const double renderCpuStart = ThreadMs();
            const double renderStart = Now();
            PreviewPlace visible;
            RenderFrameArea(animation.frames[size_t(i % 2)], preview.Player().Zoom(), client.right,
                            client.bottom, visible, picture);
            renders.push_back(Now() - renderStart);
            renderCpu += ThreadMs() - renderCpuStart;
        }
        const double paintCpu = (ThreadMs() - cpuStart - renderCpu) / kRuns;
        const Figures p = Summary(paints), r = Summary(renders);
        std::printf("%d x %d frame at %s in a %ld x %ld window: paint median %.2f ms, slowest %.2f ms, "
                    "processor time %.2f ms a paint (goal <= 5); drawing a frame alone median %.2f ms, "
                    "processor time %.2f ms\n",
                    kSide, kSide, level.what, client.right, client.bottom, p.median, p.slowest, paintCpu, r.median,
                    renderCpu / kRuns);
    }
    preview.DestroyWindow();
    return 0;
}
