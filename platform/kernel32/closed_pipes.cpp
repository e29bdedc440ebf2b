// The closed-pipe signal taken in hand.
#include "platform/kernel32/closed_pipes.h"

#include <signal.h>

#include <mutex>

namespace {
// A handler rather than "ignore": an ignored signal stays ignored in the programs started from
// here, a caught one goes back to its default there.
void OnClosedPipe(int) {}
}  // namespace

void PlatformKeepClosedPipesHarmless() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction was {};
        if (sigaction(SIGPIPE, nullptr, &was) != 0 || was.sa_handler != SIG_DFL || (was.sa_flags & SA_SIGINFO)) return;
        struct sigaction caught {};
        caught.sa_handler = OnClosedPipe;
        sigemptyset(&caught.sa_mask);
        caught.sa_flags = SA_RESTART;
        sigaction(SIGPIPE, &caught, nullptr);
    });
}
