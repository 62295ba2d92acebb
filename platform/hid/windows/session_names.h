#pragma once

#include <string>
#include <string_view>

namespace tiltrix::hid {

// The names under which every program of this user's log-on finds one interface's session:
// its mutex and the record of its holder. Windows spells a device path in either case, so
// the names come from the path with its letters upper-cased.
struct SessionNames {
    std::wstring mutex;
    std::wstring holderRecord;
};

SessionNames SessionNamesFor(std::wstring_view interfacePath);

}  // namespace tiltrix::hid
