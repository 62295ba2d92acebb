/*
 * Turns inotify events in the dev directory into notices that device nodes came or went. Create
 * watches the top directory, and Adopt goes down from there, recording each watch descriptor with
 * its level and path in directories_. ProcessPending reads the queued events and passes them to
 * HandleEvent, which uses that map to decide whether an event means a notice, a further directory
 * to adopt or an entry to drop.
 */
#include "platform/hid/hidraw/inotify_change_monitor.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

#include "platform/hid/hidraw/hidraw_paths.h"

namespace tiltrix::hid {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kNodeEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t kArrivals = IN_CREATE | IN_MOVED_TO;
// A read fails when the buffer cannot hold the next event; one event takes at most 16 + 255 + 1 =
// 272 bytes.
constexpr std::size_t kEventBufferSize = 4096;

bool IsDirectoryArrival(std::uint32_t mask) {
    return (mask & IN_ISDIR) != 0 && (mask & kArrivals) != 0;
}

bool IsNodeEvent(std::uint32_t mask) {
    return (mask & IN_ISDIR) == 0 && (mask & kNodeEvents) != 0;
}

}  // namespace

// The watched directories form a fixed tree: /dev, its bus/, bus/usb/, and each USB bus's
// directory, whose nodes are devices. Which of them a directory named `name` inside one of
// `parent`'s level is, if any.
std::optional<InotifyChangeMonitor::Level> InotifyChangeMonitor::ChildLevel(Level parent,
                                                                            const fs::path& name) {
    // For /dev/bus/usb/003, "bus" leads from Dev to Bus, "usb" from Bus to Usb, and "003" from Usb
    // to UsbBus; below Usb the name is not checked.
    switch (parent) {
        case Level::Dev:
            if (name == kDevBusDir) return Level::Bus;
            break;
        case Level::Bus:
            if (name == kDevUsbDir) return Level::Usb;
            break;
        case Level::Usb:
            return Level::UsbBus;
        case Level::UsbBus:
            break;
    }
    return std::nullopt;
}

std::unique_ptr<InotifyChangeMonitor> InotifyChangeMonitor::Create(const fs::path& devRoot) {
    UniqueFd watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!watch.IsOpen()) {
        return nullptr;
    }
    auto monitor =
        std::unique_ptr<InotifyChangeMonitor>(new InotifyChangeMonitor(std::move(watch)));
    // No announcer here: nodes that exist before the monitor does are not changes.
    if (!monitor->Adopt(devRoot, Level::Dev, nullptr)) {
        return nullptr;
    }
    return monitor;
}

bool InotifyChangeMonitor::Adopt(const fs::path& path, Level level,
                                 const std::function<void()>* announce) {
    // The watch is set before the listing, so a node created in between is not missed. It may then
    // show up both in the listing and as an event, which costs only an extra notice.
    const int descriptor = ::inotify_add_watch(watch_.Get(), path.c_str(), kNodeEvents);
    if (descriptor < 0) {
        return false;
    }
    directories_[descriptor] = {level, path};

    std::error_code error;
    for (const auto& entry : fs::directory_iterator(path, error)) {
        if (entry.is_directory(error)) {
            if (const auto child = ChildLevel(level, entry.path().filename())) {
                // The result is ignored: a child that cannot be watched does not undo the watch on
                // its parent.
                Adopt(entry.path(), *child, announce);
            }
        } else if (level == Level::UsbBus && announce != nullptr) {
            (*announce)();
        }
    }
    return true;
}

void InotifyChangeMonitor::HandleEvent(int descriptor, std::uint32_t mask, const fs::path& name,
                                       const std::function<void()>& notify) {
    // A lost event could be any node: one notice makes the listener look again.
    if ((mask & IN_Q_OVERFLOW) != 0) {
        notify();
        return;
    }
    // An overflow event carries descriptor -1, which is not in the map, so it has to be handled
    // before this lookup.
    const auto found = directories_.find(descriptor);
    if (found == directories_.end()) {
        return;
    }
    if ((mask & IN_IGNORED) != 0) {
        directories_.erase(found);  // the directory is gone; its nodes were reported one by one
        return;
    }
    const WatchedDirectory directory = found->second;
    // Directories are told apart first, so one whose name starts with "hidraw" gives no notice.
    if (IsDirectoryArrival(mask)) {
        if (const auto child = ChildLevel(directory.level, name)) {
            Adopt(directory.path / name, *child, &notify);
        }
    } else if (IsNodeEvent(mask) &&
               (directory.level == Level::UsbBus ||
                (directory.level == Level::Dev && name.string().starts_with(kHidrawNodePrefix)))) {
        notify();
    }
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
            // The event is copied out of the byte buffer into a real inotify_event before its
            // fields are read.
            std::memcpy(&event, buffer + offset, sizeof event);
            const char* name = buffer + offset + sizeof event;
            // len counts the name with its padding: "hidraw3" is stored in 16 bytes, so the next
            // event starts 16 + 16 = 32 bytes on, while strnlen cuts the name to 7 characters. An
            // event without a name has len 0 and gives an empty path.
            offset += sizeof event + event.len;
            HandleEvent(event.wd, event.mask,
                        fs::path(std::string_view(name, ::strnlen(name, event.len))), notify);
        }
    }
}

}  // namespace tiltrix::hid
