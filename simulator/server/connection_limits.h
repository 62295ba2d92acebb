#pragma once

#include <cstddef>

// What one connection of the server may take of it, so that a client gone astray, or a
// same-user process flooding the socket, costs little and holds nobody else up.
namespace tiltrix::sim {

// Requests handled before the connection looks again for a stop, notices and room to
// send: a peer that pipelines thousands of requests cannot keep the server from stopping.
inline constexpr std::size_t kRequestsPerWake = 32;

// Bytes a connection may hold, answers not yet sent and requests not yet taken together.
// A peer whose unread answers reach it while it asks on is hung up on; one that reads as
// it asks is served however much it asks.
inline constexpr std::size_t kMaxBufferedBytes = 128 * 1024;

// Bytes read from a peer at a time, and only when no whole request is waiting, so what
// is unparsed stays below a line and a read.
inline constexpr std::size_t kReceiveChunk = 4096;

}  // namespace tiltrix::sim
