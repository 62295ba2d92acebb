/*
 * Reports device nodes that appear or vanish, using one inotify descriptor for the dev directory
 * and the bus/usb tree below it. Adopt watches a directory and descends into those already there;
 * HandleEvent adopts the ones that arrive later. The directories_ map links each watch descriptor
 * to its path and level, which decides what an event there means. ProcessPending reads the queue
 * until it is empty and feeds HandleEvent.
 */
#include "platform/hid/inotify_change_monitor.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

#include "platform/hid/hidraw_paths.h"

namespace tiltrix::hid {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kNodeEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t kArrivals = IN_CREATE | IN_MOVED_TO;
constexpr std::size_t kEventBufferSize = 4096;

// Directories that arrive need a watch of their own, while those that leave need nothing here:
// IN_IGNORED cleans up after them.
bool IsDirectoryArrival(std::uint32_t mask) {
    return (mask & IN_ISDIR) != 0 && (mask & kArrivals) != 0;
}

bool IsNodeEvent(std::uint32_t mask) {
    return (mask & IN_ISDIR) == 0 && (mask & kNodeEvents) != 0;
}

}  // namespace

std::unique_ptr<InotifyChangeMonitor> InotifyChangeMonitor::Create(const fs::path& devRoot) {
    UniqueFd watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!watch.IsOpen()) {
        return nullptr;
    }
    auto monitor =
        std::unique_ptr<InotifyChangeMonitor>(new InotifyChangeMonitor(std::move(watch)));
    // No announce function: nodes present at the start are not news. Only the dev directory itself
    // must be watchable; the results for the levels below are ignored.
    if (!monitor->Adopt(devRoot, Level::Dev, nullptr)) {
        return nullptr;
    }
    return monitor;
}

// Watches path and whatever already exists beneath it. With announce set, nodes found in a USB bus
// directory are reported, as they may have been created before the watch.
bool InotifyChangeMonitor::Adopt(const fs::path& path, Level level,
                                 const std::function<void()>* announce) {
    // The watch comes before the scan. An entry created in between may then be seen twice, but in
    // the other order it could be missed.
    const int descriptor = ::inotify_add_watch(watch_.Get(), path.c_str(), kNodeEvents);
    if (descriptor < 0) {
        return false;
    }
    // Adding a watch for a directory already watched returns the same descriptor, so this
    // overwrites its entry and makes no second one.
    directories_[descriptor] = {level, path};

    std::error_code error;
    switch (level) {
        case Level::Dev:
            if (fs::is_directory(path / kDevBusDir, error)) {
                Adopt(path / kDevBusDir, Level::Bus, announce);
            }
            break;
        case Level::Bus:
            if (fs::is_directory(path / kDevUsbDir, error)) {
                Adopt(path / kDevUsbDir, Level::Usb, announce);
            }
            break;
        case Level::Usb:
            for (const auto& entry : fs::directory_iterator(path, error)) {
                if (entry.is_directory(error)) {
                    Adopt(entry.path(), Level::UsbBus, announce);
                }
            }
            break;
        case Level::UsbBus:
            if (announce != nullptr) {
                for (const auto& entry : fs::directory_iterator(path, error)) {
                    if (!entry.is_directory(error)) {
                        (*announce)();
                    }
                }
            }
            break;
    }
    return true;
}

void InotifyChangeMonitor::HandleEvent(int descriptor, std::uint32_t mask, const fs::path& name,
                                       const std::function<void()>& notify) {
    // A lost event could be any node: one notice makes the listener look again.
    if ((mask & IN_Q_OVERFLOW) != 0) {
        // This comes before the lookup because an overflow event carries descriptor -1, which
        // belongs to no directory.
        notify();
        return;
    }
    const auto found = directories_.find(descriptor);
    if (found == directories_.end()) {
        return;
    }
    if ((mask & IN_IGNORED) != 0) {
        directories_.erase(found);  // the directory is gone; its nodes were reported one by one
        return;
    }
    // A copy, because Adopt adds to directories_ while this is still in use.
    const WatchedDirectory directory = found->second;
    switch (directory.level) {
        case Level::Dev:
            if (IsNodeEvent(mask) && name.string().starts_with(kHidrawNodePrefix)) {
                notify();
            } else if (IsDirectoryArrival(mask) && name == kDevBusDir) {
                Adopt(directory.path / name, Level::Bus, &notify);
            }
            break;
        case Level::Bus:
            if (IsDirectoryArrival(mask) && name == kDevUsbDir) {
                Adopt(directory.path / name, Level::Usb, &notify);
            }
            break;
        case Level::Usb:
            if (IsDirectoryArrival(mask)) {
                // If 003 is created with node 007 already inside, the event for 003 leads here,
                // and the scan in Adopt reports 007.
                Adopt(directory.path / name, Level::UsbBus, &notify);
            }
            break;
        case Level::UsbBus:
            if (IsNodeEvent(mask)) {
                notify();
            }
            break;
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
        // One read can return several events, each a header followed by len bytes of name. With a
        // 16-byte header and len 16, the next one starts 32 bytes on.
        for (std::size_t offset = 0; offset + sizeof(inotify_event) <= end;) {
            inotify_event event;
            std::memcpy(&event, buffer + offset, sizeof event);
            const char* name = buffer + offset + sizeof event;
            offset += sizeof event + event.len;
            // The name is padded with null bytes, which strnlen cuts off; an event on the watched
            // directory itself has len 0 and gives an empty name.
            HandleEvent(event.wd, event.mask,
                        fs::path(std::string_view(name, ::strnlen(name, event.len))), notify);
        }
    }
}

}  // namespace tiltrix::hid
