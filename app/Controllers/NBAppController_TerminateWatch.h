#pragma once

#include <functional>

// Takes the terminate signal on a thread that does nothing else, so that the
// signal is heard even while the main thread is stuck (a read that never
// returns, a loop that never ends). The request goes to the main thread; when
// the main thread has not begun on it within the grace time, the signal takes
// its default action and the process ends as the sender asked, without the
// save that a stuck main thread cannot make anyway.
//
// The signal's handler and the watching thread, once started, stay for the
// life of the process; the request is set and cleared on the main thread.
class NBTerminateWatch
{
public:
    // Longer than anything the main thread does between two events.
    static constexpr int kGraceMilliseconds = 20'000;

    // From now on the terminate signal calls the request on the main thread.
    // False (logged) when the signal can't be caught.
    static bool start(std::function<void()> request, int graceMilliseconds = kGraceMilliseconds);
    // No request any more: a signal then ends the process after the grace time.
    static void stop();
    // The main thread has begun on a request: later signals wait no more.
    static void taken();

private:
    static void watch();
};
