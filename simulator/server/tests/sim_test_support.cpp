/*
 * Helpers for the POSIX tests: a runtime directory of the test's own, a connected socket pair in
 * place of an accepted client, and a bounded wait for device notices. The directory travels
 * through the process environment, so whatever looks up the socket path or starts a program must
 * run while the RuntimeDirectory lives.
 */
#include "simulator/server/tests/sim_test_support.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "platform/hid/served/deadline.h"
#include "platform/hid/served/posix/socket_directory.h"
#include "platform/hid/served/served_protocol.h"

namespace tiltrix::sim::test_support {

RuntimeDirectory::RuntimeDirectory() {
    // Copied into a string, since the setenv below may invalidate the pointer getenv gave.
    if (const char* old = std::getenv(served::kRuntimeDirectoryVariable)) saved_ = old;
    // Short, for the socket path's length limit; mkdtemp makes it 0700.
    char pattern[] = "/tmp/tsim-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
    if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    ::setenv(served::kRuntimeDirectoryVariable, path_.c_str(), 1);
}

RuntimeDirectory::~RuntimeDirectory() {
    if (saved_) {
        ::setenv(served::kRuntimeDirectoryVariable, saved_->c_str(), 1);
    } else {
        ::unsetenv(served::kRuntimeDirectoryVariable);
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::pair<served::StreamHandle, served::StreamHandle> ConnectedPair() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
        throw std::system_error(errno, std::generic_category(), "socketpair");
    }
    return {hid::UniqueFd(ends[1]), hid::UniqueFd(ends[0])};
}

void EndSending(std::unique_ptr<served::ByteStream>& client) {
    ::shutdown(client->Descriptor(), SHUT_WR);
}

bool AwaitNotices(hid::HidHost& host, const std::function<bool()>& enough,
                  std::chrono::milliseconds limit) {
    // Fixed once, so notices that don't satisfy `enough`, or interrupted polls, can't extend the
    // wait.
    const served::Deadline deadline = served::DeadlineAfter(limit);
    while (!enough()) {
        pollfd watched{host.DeviceChangeWaitable(), POLLIN, 0};
        const int ready = ::poll(&watched, 1, served::PollTimeoutUntil(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        host.ProcessDeviceChanges();
    }
    return true;
}

}  // namespace tiltrix::sim::test_support
