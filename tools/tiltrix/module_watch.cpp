/*
 * Works out which modules came and went by comparing the host's list with the modules already
 * known, each kept with an open handle as proof that it is still the same one. Notices only set a
 * flag, which TakeNotices reads and clears; the comparison happens in Look, which first drops
 * modules that are gone or whose handle died and then adds those not known. A module replugged
 * between two looks can therefore be in both lists of one result.
 */
#include "tools/tiltrix/module_watch.h"

#include <set>

#include "modulelink/module_device.h"
#include "platform/hid/pending_device_changes.h"
#include "tools/tiltrix/text_output.h"

namespace tiltrix::cli {

ModuleWatch::ModuleWatch(hid::HidHost& host) : host_(host) {
    // The callback holds `this`, so the destructor has to unhook it before the object goes.
    host_.SetDeviceChangeCallback([this] { noticed_.store(true); });
}

ModuleWatch::~ModuleWatch() {
    host_.SetDeviceChangeCallback(nullptr);
}

bool ModuleWatch::TakeNotices() {
    hid::TakePendingDeviceChanges(host_);
    // Read and cleared in one step, so a notice that arrives at this moment is kept for the next
    // call.
    return noticed_.exchange(false);
}

ModuleWatch::Changes ModuleWatch::Look() {
    Changes changes;
    const auto modules = ListAttachedModules(host_);
    std::set<hid::InterfacePath> present;
    for (const auto& attached : modules) present.insert(attached.interfaces.front());
    for (auto known = known_.begin(); known != known_.end();) {
        // A flush fails on a handle whose device went away, even if it is back by now.
        const auto& probe = known->second.probe;
        const bool listed = present.contains(known->first);
        // Without a probe there is no handle to test, and being listed is enough.
        const bool same = listed && (!probe || probe->Flush().has_value());
        if (same) {
            ++known;
            continue;
        }
        if (listed) leaving_.insert(known->first);
        changes.removedSerials.push_back(known->second.serial);
        known = known_.erase(known);
    }
    // Once a path is no longer listed its departure is complete, and a later module under the same
    // path is treated as new.
    std::erase_if(leaving_, [&](const auto& key) { return !present.contains(key); });
    for (const auto& attached : modules) {
        const auto& key = attached.interfaces.front();
        if (known_.contains(key)) continue;
        if (attached.interfaces.size() < kSpecialModeSlot + 1) {
            changes.unsettled = true;
            continue;
        }
        auto probe = host_.Open(key, hid::OpenMode::ReadWrite);
        // A handle that cannot be flushed now would make the next look report the module as
        // removed, so it is dropped and only presence is watched.
        if (!probe->IsValid() || !probe->Flush()) probe.reset();
        if (leaving_.contains(key)) {
            // Still listed after its handle died: back only if it opens, else on its way out
            // and looked at again shortly.
            if (!probe) {
                changes.unsettled = true;
                continue;
            }
            leaving_.erase(key);
        }
        known_.emplace(key, Known{ToUtf8(attached.serial), std::move(probe)});
        changes.added.push_back(attached);
    }
    return changes;
}

}  // namespace tiltrix::cli
