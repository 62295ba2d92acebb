#pragma once

#include <filesystem>

#include "platform/hid/hid_host.h"
#include "platform/hid/posix/unique_fd.h"

namespace tiltrix::hid {

// The session of a hidraw node: an exclusive whole-file lock on the handle's open node.
// The kernel ties it to the open file, so it ends with the last descriptor of that open,
// a crashed holder's included, and two opens of one node shut each other out even in one
// process. Its holder is looked up under `procRoot`.
class NodeSession {
public:
    // A closed `node` gives a session that cannot be claimed.
    NodeSession(UniqueFd node, std::filesystem::path procRoot);

    SessionClaim Claim();
    void Release();

private:
    UniqueFd node_;
    std::filesystem::path procRoot_;
};

}  // namespace tiltrix::hid
