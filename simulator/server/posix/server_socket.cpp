#include "simulator/server/server_socket.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/hid/posix/unique_fd.h"
#include "platform/hid/served/posix/peer_credentials.h"
#include "platform/hid/served/posix/socket_directory.h"

namespace tiltrix::sim {
namespace {

constexpr mode_t kOwnerOnly = 0600;
constexpr int kBacklog = 64;
constexpr std::uint32_t kDepartures = IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::size_t kEventBufferSize = 4096;

std::string Failed(const std::string& what, const std::filesystem::path& path) {
    return what + " \"" + path.string() + "\": " + std::strerror(errno);
}

}  // namespace

struct ServerSocket::State {
    hid::UniqueFd lock;
    hid::UniqueFd listening;
    std::filesystem::path path;
    hid::UniqueFd departures{::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)};
    // The socket file's identity, to tell it from one that took its name.
    dev_t device = 0;
    ino_t inode = 0;
};

std::unique_ptr<ServerSocket> ServerSocket::Open(const served::SocketLocation& location,
                                                 std::string& refusal) {
    if (auto unfit = served::PrepareSocketDirectory(location.directory)) {
        refusal = *unfit;
        return nullptr;
    }
    // The lock, not the socket file, tells whether a server runs: the kernel releases it
    // when its holder dies, however it dies, while a killed server leaves its socket file.
    const auto lockPath = location.directory / served::kLockFileName;
    hid::UniqueFd lock(
        ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kOwnerOnly));
    if (!lock.IsOpen()) {
        refusal = Failed("cannot open the lock", lockPath);
        return nullptr;
    }
    if (::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) {
        refusal = errno == EWOULDBLOCK
                      ? "a simulator is already running at \"" + location.socket.string() + "\""
                      : Failed("cannot take the lock", lockPath);
        return nullptr;
    }

    // Made under a name of its own and renamed into place once it listens, so that a tool
    // that sees the socket appear can connect at once; the rename replaces a dead
    // server's socket file in one step.
    const auto fresh = location.directory /
                       (std::string(served::kSocketFileName) + "." + std::to_string(::getpid()));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fresh.native().size() >= sizeof address.sun_path) {
        refusal = "the socket path \"" + fresh.string() + "\" is too long";
        return nullptr;
    }
    std::memcpy(address.sun_path, fresh.c_str(), fresh.native().size() + 1);
    hid::UniqueFd listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    ::unlink(fresh.c_str());
    if (!listening.IsOpen() ||
        ::bind(listening.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        refusal = Failed("cannot make the socket", fresh);
        return nullptr;
    }
    if (::chmod(fresh.c_str(), kOwnerOnly) != 0 || ::listen(listening.Get(), kBacklog) != 0 ||
        ::rename(fresh.c_str(), location.socket.c_str()) != 0) {
        refusal = Failed("cannot put the socket in place", location.socket);
        ::unlink(fresh.c_str());
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->lock = std::move(lock);
    state->listening = std::move(listening);
    state->path = location.socket;
    struct stat info {};
    if (::lstat(state->path.c_str(), &info) == 0) {
        state->device = info.st_dev;
        state->inode = info.st_ino;
    }
    if (state->departures.IsOpen() &&
        ::inotify_add_watch(state->departures.Get(), state->path.parent_path().c_str(),
                            kDepartures) < 0) {
        state->departures.Reset();
    }
    return std::unique_ptr<ServerSocket>(new ServerSocket(std::move(state)));
}

ServerSocket::ServerSocket(std::unique_ptr<State> state) : state_(std::move(state)) {}

const std::filesystem::path& ServerSocket::Path() const {
    return state_->path;
}

hid::NoticeWaitable ServerSocket::ArrivalWaitable() const {
    return state_->listening.Get();
}

std::optional<served::StreamHandle> ServerSocket::Accept() {
    for (;;) {
        hid::UniqueFd connection(
            ::accept4(state_->listening.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!connection.IsOpen()) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return std::nullopt;  // EAGAIN: no one else waits
        }
        if (served::IsTrustedPeer(served::PeerUid(connection.Get()), served::OwnUid())) {
            return connection;
        }
    }
}

hid::NoticeWaitable ServerSocket::DepartureWaitable() const {
    return state_->departures.Get();
}

bool ServerSocket::Vanished() {
    alignas(inotify_event) char events[kEventBufferSize];
    while (state_->departures.IsOpen() &&
           ::read(state_->departures.Get(), events, sizeof events) > 0) {
    }
    struct stat info {};
    return ::lstat(state_->path.c_str(), &info) != 0 || info.st_dev != state_->device ||
           info.st_ino != state_->inode;
}

ServerSocket::~ServerSocket() {
    Close();
}

void ServerSocket::Close() {
    if (!state_->listening.IsOpen()) return;
    // While we hold the lock, the file under the socket's name is ours.
    if (!Vanished()) ::unlink(state_->path.c_str());
    state_->listening.Reset();
    state_->departures.Reset();
    state_->lock.Reset();
}

}  // namespace tiltrix::sim
