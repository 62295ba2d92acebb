#pragma once

#include <cstddef>

#include "platform/hid/hid_host.h"
#include "platform/hid/served/stream_handle.h"
#include "simulator/server/module_roster.h"
#include "simulator/server/peer_channel.h"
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

// How a connection ended and the most it held at once, for whoever watches the server's
// health; the server itself needs neither.
struct ConnectionRecord {
    bool serverStopped = false;  // else `channel` tells why it ended
    PeerChannel::State channel = PeerChannel::State::Open;
    std::size_t mostBuffered = 0;
};

// Serves one accepted connection until the peer leaves or breaks the protocol, its
// answers pile up unread or cannot be delivered in time, or the server stops.
ConnectionRecord ServeConnection(served::StreamHandle socket, ServerServices& services);

}  // namespace tiltrix::sim
