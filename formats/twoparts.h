#pragma once
// RunInTwoParts: a reader's second part on a thread of its own beside the first
// part on the calling thread. Portable.
//
// `second(cancel)` runs on the new thread and should stop soon once `cancel` is
// set; it must not throw. `first()` runs here and returns whether the second part
// is needed: when it is not (or `first` throws), `cancel` is set. The thread is
// joined before this returns or rethrows.

#include <atomic>
#include <exception>
#include <thread>

enum class TwoParts {
    NoThread,         // no thread could be had: nothing ran, the first part reads alone
    SecondNotNeeded,  // the second part's result is to be dropped
    SecondNeeded,     // the second part ran to its end
};

template <class First, class Second>
TwoParts RunInTwoParts(First first, Second second)
{
    std::atomic<bool> cancel{false};
    std::thread thread;
    try {
        thread = std::thread([&] { second(static_cast<const std::atomic<bool>&>(cancel)); });
    } catch (const std::exception&) {
        return TwoParts::NoThread;
    }
    bool needed = false;
    try {
        needed = first();
    } catch (...) {
        cancel = true;
        thread.join();
        throw;
    }
    if (!needed) cancel = true;
    thread.join();
    return needed ? TwoParts::SecondNeeded : TwoParts::SecondNotNeeded;
}
