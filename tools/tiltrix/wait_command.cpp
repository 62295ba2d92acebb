// tiltrix wait: until a module (or a given one) is attached, or the time is up.
#include <algorithm>
#include <atomic>
#include <optional>

#include "platform/hid/pending_device_changes.h"
#include "platform/text/decimal_text.h"
#include "tools/tiltrix/attached_modules.h"
#include "tools/tiltrix/commands.h"
#include "tools/tiltrix/exit_status.h"
#include "tools/tiltrix/json_object.h"
#include "tools/tiltrix/text_output.h"

namespace tiltrix::cli {
namespace {

// Long enough for a person to plug a module in, short enough for a script to hear of it.
constexpr double kDefaultTimeoutSeconds = 60;
// How often the host's device notices are looked at. The modules are listed again only
// after a notice, so a wait costs no HID scans while nothing is plugged.
constexpr std::chrono::milliseconds kNoticeLookPeriod{50};

std::optional<AttachedModule> FindWanted(hid::HidHost& host,
                                         const std::optional<std::u16string>& serial) {
    if (serial) return FindAttachedModule(host, *serial);
    auto modules = ListAttachedModules(host);
    if (modules.empty()) return std::nullopt;
    return modules.front();
}

// Notices reach the flag from whichever thread the backend calls back on, for as long as
// this lives.
class NoticeFlag {
public:
    explicit NoticeFlag(hid::HidHost& host) : host_(host) {
        host_.SetDeviceChangeCallback([this] { noticed_ = true; });
    }
    NoticeFlag(const NoticeFlag&) = delete;
    NoticeFlag& operator=(const NoticeFlag&) = delete;
    ~NoticeFlag() { host_.SetDeviceChangeCallback(nullptr); }

    bool Take() { return noticed_.exchange(false); }

private:
    hid::HidHost& host_;
    // Set at the start: the modules attached already count.
    std::atomic<bool> noticed_{true};
};

}  // namespace

int RunWait(CliContext& context, const Invocation& invocation) {
    std::optional<std::u16string> serial;
    if (!invocation.operands.empty()) serial = FromUtf8(invocation.operands[0]);
    const double seconds = invocation.timeoutSeconds.value_or(kDefaultTimeoutSeconds);
    Clock& clock = context.clock();
    const Clock::Duration deadline = clock.Now() + std::chrono::duration_cast<Clock::Duration>(
                                                       std::chrono::duration<double>(seconds));

    NoticeFlag notices(context.host());
    bool interrupted = false;
    for (;;) {
        hid::TakePendingDeviceChanges(context.host());
        if (notices.Take()) {
            if (const auto found = FindWanted(context.host(), serial)) {
                if (invocation.json) {
                    context.Out(JsonEvent("wait")
                                    .Add("serial", ToUtf8(found->serial))
                                    .Add("family", ToUtf8(found->family))
                                    .Text());
                } else {
                    context.Out(PrintableText(found->serial));
                }
                return kExitOk;
            }
        }
        const Clock::Duration now = clock.Now();
        interrupted = !context.KeepRunning();
        if (now >= deadline || interrupted) break;
        clock.Sleep(std::min<Clock::Duration>(kNoticeLookPeriod, deadline - now));
    }
    const std::string what =
        serial ? "module " + PrintableText(*serial) + " is not" : std::string("no module is");
    context.Error(what + (interrupted
                              ? " attached; the wait was interrupted"
                              : " attached after " + FixedDecimal(seconds, 1) + " seconds"));
    return interrupted ? kExitInterrupted : kExitNoSuchModule;
}

}  // namespace tiltrix::cli
