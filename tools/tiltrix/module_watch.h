#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/hid/hid_host.h"
#include "tools/tiltrix/attached_modules.h"

namespace tiltrix::cli {

// Which modules come and go, from the host's device notices as the windows learn it. A
// module counts as the same only while a handle opened on it stays good: a module pulled
// and plugged again, however quickly, has left the handle dead and comes back as new,
// even when its interfaces got their old names back.
//
// A module's handle dies the moment it is pulled, but the system takes a while longer to
// stop listing its interfaces, longer still on a busy machine: a look in between sees the
// module listed under its old names and unable to be opened. That is a module on its way
// out, not a new one; it counts as back only once it can be opened again.
class ModuleWatch {
public:
    explicit ModuleWatch(hid::HidHost& host);
    ~ModuleWatch();
    ModuleWatch(const ModuleWatch&) = delete;
    ModuleWatch& operator=(const ModuleWatch&) = delete;

    // Whether a device came or went since the last call; never waits.
    bool TakeNotices();

    struct Changes {
        std::vector<AttachedModule> added;
        std::vector<std::string> removedSerials;
        // A module was seen with fewer interfaces than a module has (still coming up, or its
        // interfaces did not all answer), or still listed on its way out: it is not added
        // until a later look sees it whole, and, had it been on its way out, able to be
        // opened again.
        bool unsettled = false;
    };
    // Compares the attached modules with those known since the last look.
    Changes Look();

private:
    struct Known {
        std::string serial;
        // Null when the module cannot be opened: then only its presence is watched.
        std::unique_ptr<hid::HidDevice> probe;
    };

    hid::HidHost& host_;
    std::atomic<bool> noticed_{false};
    // By the module's first interface.
    std::map<hid::InterfacePath, Known> known_;
    // The first interfaces of modules whose handle died while they were still listed, for as
    // long as they stay listed.
    std::set<hid::InterfacePath> leaving_;
};

}  // namespace tiltrix::cli
