#include "platform/hid/inotify_change_monitor.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/hid/hidraw_paths.h"

namespace tiltrix::hid {
namespace {

constexpr std::uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::size_t kEventBufferSize = 4096;

// A lost event could be any node: one notice makes the listener look again.
bool Concerns(const inotify_event& event, std::string_view name) {
    return (event.mask & IN_Q_OVERFLOW) != 0 ||
           ((event.mask & kWatchedEvents) != 0 && name.starts_with(kHidrawNodePrefix));
}

}  // namespace

std::unique_ptr<InotifyChangeMonitor> InotifyChangeMonitor::Create(
    const std::filesystem::path& devRoot) {
    UniqueFd watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!watch.IsOpen() || ::inotify_add_watch(watch.Get(), devRoot.c_str(), kWatchedEvents) < 0) {
        return nullptr;
    }
    return std::unique_ptr<InotifyChangeMonitor>(new InotifyChangeMonitor(std::move(watch)));
}

void InotifyChangeMonitor::ProcessPending(const std::function<void()>& notify) {
    alignas(inotify_event) char buffer[kEventBufferSize];
    for (;;) {
        const ssize_t got = ::read(watch_.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return;  // EAGAIN: nothing left
        }
        const auto end = static_cast<std::size_t>(got);
        for (std::size_t offset = 0; offset + sizeof(inotify_event) <= end;) {
            inotify_event event;
            std::memcpy(&event, buffer + offset, sizeof event);
            const char* name = buffer + offset + sizeof event;
            offset += sizeof event + event.len;
            if (Concerns(event, std::string_view(name, ::strnlen(name, event.len)))) {
                notify();
            }
        }
    }
}

}  // namespace tiltrix::hid
