#pragma once

#include "platform/clock.h"

namespace tiltrix::ui {

// Paints every visible window of the tool at once, without running the event loop: a text
// set before a blocking exchange or a pause is on screen while it lasts, and no tick or
// notice gets in.
void RepaintVisibleWindows();

// The clock of a windowed tool: a pause repaints the tool's windows first, so a status text
// set before it is seen, and then sleeps without handling any other event: timer ticks and
// device changes wait until the running handler returns.
class UiClock final : public Clock {
public:
    Duration Now() const override { return system_.Now(); }
    void Sleep(Duration duration) override;
    std::chrono::system_clock::time_point CalendarNow() const override {
        return system_.CalendarNow();
    }

private:
    SystemClock system_;
};

}  // namespace tiltrix::ui
