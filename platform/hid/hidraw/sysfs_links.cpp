/*
 * Resolves a symbolic link with a single readlink, the rest being text work on the path.
 * FollowLink picks the start, the root or the entry's own directory, and AppendPath adds the
 * link's components to it, handing each ".." to DropLastComponent. Whether the result exists is
 * not checked.
 */
#include "platform/hid/hidraw/sysfs_links.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>

namespace tiltrix::hid {
namespace {

constexpr char kSeparator = '/';
constexpr std::string_view kRoot = "/";
constexpr std::string_view kCurrent = ".";
constexpr std::string_view kParent = "..";

// False where ".." cannot be worked out in the text (nothing left, or ".." already), and
// must stay in the path for the kernel to walk.
bool DropLastComponent(std::string& path) {
    if (path == kRoot) {
        return true;  // the root is its own parent
    }
    const std::size_t separator = path.rfind(kSeparator);
    const std::string_view last = separator == std::string::npos
                                      ? std::string_view(path)
                                      : std::string_view(path).substr(separator + 1);
    if (last.empty() || last == kCurrent || last == kParent) {
        return false;
    }
    // Keeps the slash when it is the root's: "/sys" becomes "/", "a/b" becomes "a" and a lone "a"
    // becomes "".
    path.resize(separator == std::string::npos ? 0 : std::max<std::size_t>(separator, 1));
    return true;
}

}  // namespace

void AppendPath(std::string& path, std::string_view relative) {
    while (!relative.empty()) {
        const std::size_t end = std::min(relative.find(kSeparator), relative.size());
        const std::string_view component = relative.substr(0, end);
        // The last component has no slash after it, and remove_prefix must not go past the end.
        relative.remove_prefix(std::min(end + 1, relative.size()));
        if (component.empty() || component == kCurrent) {
            continue;
        }
        if (component == kParent && DropLastComponent(path)) {
            continue;
        }
        // An empty path gets no slash, which would turn a relative path into an absolute one.
        if (!path.empty() && path.back() != kSeparator) {
            path += kSeparator;
        }
        path += component;
    }
}

std::string_view ParentDirectory(std::string_view path) {
    while (path.size() > 1 && path.back() == kSeparator) {
        path.remove_suffix(1);
    }
    const std::size_t separator = path.rfind(kSeparator);
    if (separator == std::string_view::npos) {
        return {};
    }
    return path.substr(0, std::max<std::size_t>(separator, 1));
}

std::optional<std::string> FollowLink(const std::string& entry) {
    std::array<char, PATH_MAX> target;
    const ssize_t length = ::readlink(entry.c_str(), target.data(), target.size());
    if (length < 0) {
        // EINVAL means the entry exists but is no link.
        return errno == EINVAL ? std::optional(entry) : std::nullopt;
    }
    const std::string_view text(target.data(), static_cast<std::size_t>(length));
    // readlink cuts long text without an error, so a full buffer counts as cut.
    if (text.size() == target.size()) {
        return std::nullopt;  // cut off
    }
    // From "/sys/class/hidraw/hidraw3", the text "../../devices/x" gives "/sys/devices/x".
    std::string resolved(text.starts_with(kSeparator) ? kRoot : ParentDirectory(entry));
    AppendPath(resolved, text);
    return resolved;
}

}  // namespace tiltrix::hid
