// The end signals' handler and the closes they become.
#include "platform/host/end_signals.h"

#include <signal.h>

#include <atomic>
#include <mutex>

namespace host {
namespace {

std::atomic<bool> g_pending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler may only touch a lock-free flag");

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnEndSignal(int signal) {
    if (!g_pending.exchange(true)) return;
    // Blocked until the handler returns, then delivered to the default action.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

}  // namespace

void CatchEndSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction caught {};
        caught.sa_handler = OnEndSignal;
        sigemptyset(&caught.sa_mask);
        // A write or wait the signal lands in carries on.
        caught.sa_flags = SA_RESTART;
        for (int s : kEndSignals) {
            struct sigaction was {};
            if (sigaction(s, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
            sigaction(s, &caught, nullptr);
        }
    });
}

bool TakeEndSignal() { return g_pending.exchange(false); }

void CloseEveryWindow(const std::vector<uintptr_t> &windows, std::vector<Event> &out) {
    for (uintptr_t id : windows) {
        bool asked = false;
        for (const Event &e : out) asked |= e.kind == EventKind::Close && e.window == id;
        if (!asked) out.push_back(Event{EventKind::Close, id, 0, 0, 0, false});
    }
}

}  // namespace host
