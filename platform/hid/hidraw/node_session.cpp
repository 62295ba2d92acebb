/*
 * Claims and releases a hidraw node by a non-blocking flock on its open descriptor, and on a clash
 * looks up who holds it.
 */
#include "platform/hid/hidraw/node_session.h"

#include <sys/file.h>

#include <cerrno>

#include "platform/hid/hidraw/lock_holders.h"

namespace tiltrix::hid {
namespace {

// On failure errno is still the one flock set, which Claim relies on to tell a busy node from an
// error.
int LockRetryingSignals(int fd, int operation) {
    int result = 0;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

}  // namespace

NodeSession::NodeSession(UniqueFd node, std::filesystem::path procRoot)
    : node_(std::move(node)), procRoot_(std::move(procRoot)) {}

SessionClaim NodeSession::Claim() {
    if (!node_.IsOpen()) return {SessionStatus::Failed, std::nullopt};
    if (LockRetryingSignals(node_.Get(), LOCK_EX | LOCK_NB) == 0) {
        return {SessionStatus::Held, std::nullopt};
    }
    if (errno != EWOULDBLOCK) return {SessionStatus::Failed, std::nullopt};
    const auto identity = IdentityOfOpenFile(node_.Get());
    // The session is Busy even when its holder cannot be identified; only the holder is then left
    // empty.
    return {SessionStatus::Busy, identity ? FindFlockHolder(procRoot_, *identity) : std::nullopt};
}

void NodeSession::Release() {
    if (node_.IsOpen()) LockRetryingSignals(node_.Get(), LOCK_UN);
}

}  // namespace tiltrix::hid
