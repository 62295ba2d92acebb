#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tiltrix::hid {

// Following sysfs links by reading them, one call a link, where making the path canonical
// asks about every component of it. This gives the path the kernel reaches wherever no
// directory on the way is itself a link, as is so below the sysfs root.

// Where `entry` leads: its link text taken from the entry's directory, with "." and ".."
// worked out in the text. An entry that is no link leads to itself; nothing when it is
// not there.
std::optional<std::string> FollowLink(const std::string& entry);

// Adds the components of `relative` to `path`, with "." and ".." worked out in the text
// as FollowLink does.
void AppendPath(std::string& path, std::string_view relative);

// The path without its last component: "" for a lone name, "/" for one under the root.
std::string_view ParentDirectory(std::string_view path);

}  // namespace tiltrix::hid
