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
    return std::unique_ptr<ServerSocket>(
        new ServerSocket(std::move(lock), std::move(listening), location.socket));
}

ServerSocket::ServerSocket(hid::UniqueFd lock, hid::UniqueFd listening, std::filesystem::path path)
    : lock_(std::move(lock)),
      listening_(std::move(listening)),
      path_(std::move(path)),
      departures_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    struct stat info {};
    if (::lstat(path_.c_str(), &info) == 0) {
        device_ = info.st_dev;
        inode_ = info.st_ino;
    }
    if (departures_.IsOpen() &&
        ::inotify_add_watch(departures_.Get(), path_.parent_path().c_str(), kDepartures) < 0) {
        departures_.Reset();
    }
}

bool ServerSocket::Vanished() {
    alignas(inotify_event) char events[kEventBufferSize];
    while (departures_.IsOpen() && ::read(departures_.Get(), events, sizeof events) > 0) {
    }
    struct stat info {};
    return ::lstat(path_.c_str(), &info) != 0 || info.st_dev != device_ || info.st_ino != inode_;
}

ServerSocket::~ServerSocket() {
    Close();
}

void ServerSocket::Close() {
    if (!listening_.IsOpen()) return;
    // While we hold the lock, the file under the socket's name is ours.
    if (!Vanished()) ::unlink(path_.c_str());
    listening_.Reset();
    departures_.Reset();
    lock_.Reset();
}

}  // namespace tiltrix::sim
