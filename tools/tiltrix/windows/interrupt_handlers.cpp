#include "platform/windows/windows_api.h"
#include "tools/tiltrix/interrupts.h"

namespace tiltrix::cli {
namespace {

// Windows ends the process as soon as the handler of a closing console returns, and at the
// latest after about five seconds; waiting here lets the command end its line in order.
constexpr DWORD kCloseGrace = 4000;

HANDLE ended = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    const bool answered = CountInterrupt();
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            // FALSE hands it on to the default handler, which ends the process as an
            // unanswered Ctrl+C does.
            return answered ? TRUE : FALSE;
        default:
            if (ended != nullptr) WaitForSingleObject(ended, kCloseGrace);
            return TRUE;
    }
}

}  // namespace

InterruptHandling::InterruptHandling() {
    ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

// The handler stays, and a closing console's wait ends here.
InterruptHandling::~InterruptHandling() {
    if (ended != nullptr) SetEvent(ended);
}

}  // namespace tiltrix::cli
