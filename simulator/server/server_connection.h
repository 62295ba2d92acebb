#pragma once

#include "platform/hid/hid_host.h"
#include "platform/hid/unique_fd.h"
#include "simulator/server/module_roster.h"
#include "simulator/server/stop_signal.h"
#include "simulator/server/watcher_registry.h"

namespace tiltrix::sim {

// What every connection of a server shares.
struct ServerServices {
    hid::HidHost& host;
    ModuleRoster& roster;
    WatcherRegistry& watchers;
    StopSignal& stop;
};

// Serves one accepted connection until the peer leaves or breaks the protocol, a line
// cannot be delivered in time, or the server stops.
void ServeConnection(hid::UniqueFd socket, ServerServices& services);

}  // namespace tiltrix::sim
