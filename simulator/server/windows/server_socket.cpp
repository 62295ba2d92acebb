#include "simulator/server/server_socket.h"

#include "platform/windows/windows_api.h"
// After windows.h, which it needs.
#include <sddl.h>

#include <chrono>
#include <thread>

#include "platform/hid/served/deadline.h"
#include "platform/hid/served/served_connection.h"
#include "platform/hid/served/served_limits.h"
#include "platform/hid/served/windows/user_identity.h"

namespace tiltrix::sim {
namespace {

constexpr DWORD kPipeBufferSize = 4096;
// How often a server that finds the pipe's name in use looks again while a server of the
// user that was told to stop lets go of it.
constexpr std::chrono::milliseconds kTakenRetryInterval{50};

std::string Quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

// The lock's name beside the pipe's, in this session's namespace.
std::wstring LockName(const std::filesystem::path& pipe) {
    const std::wstring& text = pipe.native();
    return L"Local\\" + text.substr(text.find_last_of(L'\\') + 1) + L"-lock";
}

enum class Taken { No, BySibling, ByStranger, Failed };

// Whether a server of this user answers on the pipe: one that only holds the name does not.
bool OurServerAnswers(const std::filesystem::path& pipe) {
    const auto connection = served::ServedConnection::Open(pipe);
    return connection &&
           connection->Call(served::verb::kList, {}, served::DeadlineAfter(served::kAnswerMargin))
                   .kind == served::ServedConnection::Answer::Kind::Ok;
}

// Whether any instance of the pipe exists, listening or not. Needed beside the first
// instance's flag, which not every system enforces.
bool PipeExists(const std::filesystem::path& pipe) {
    const served::UniqueHandle probe(
        ::CreateFileW(pipe.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (probe.IsOpen()) return true;
    const DWORD error = ::GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

}  // namespace

struct ServerSocket::State {
    std::filesystem::path path;
    // Admits this user alone, to every instance.
    PSECURITY_DESCRIPTOR security = nullptr;
    // Held while the server runs: the system lets go of it when the server ends, however
    // it ends. A pipe instance cannot tell the same, as the system does not in every case
    // refuse a second first instance.
    served::UniqueHandle lock;
    served::UniqueHandle listening;
    OVERLAPPED connect{};
    served::UniqueHandle arrived{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    bool connectPending = false;

    ~State() {
        StopListening();
        if (security != nullptr) ::LocalFree(security);
    }

    // Takes the lock; why not when it cannot.
    Taken TakeLock() {
        SECURITY_ATTRIBUTES attributes{sizeof attributes, security, FALSE};
        served::UniqueHandle mutex(::CreateMutexW(&attributes, FALSE, LockName(path).c_str()));
        const DWORD error = ::GetLastError();
        if (mutex.IsOpen() && error != ERROR_ALREADY_EXISTS) {
            lock = std::move(mutex);
            return Taken::No;
        }
        if (mutex.IsOpen()) return Taken::BySibling;
        return error == ERROR_ACCESS_DENIED ? Taken::ByStranger : Taken::Failed;
    }

    // The first instance only comes into being when no instance of the name exists: one
    // that does belongs to a running server or to someone squatting the name.
    served::UniqueHandle MakeInstance(bool first) {
        SECURITY_ATTRIBUTES attributes{sizeof attributes, security, FALSE};
        DWORD openMode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED;
        if (first) openMode |= FILE_FLAG_FIRST_PIPE_INSTANCE;
        return served::UniqueHandle(::CreateNamedPipeW(
            path.c_str(), openMode,
            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
            PIPE_UNLIMITED_INSTANCES, kPipeBufferSize, kPipeBufferSize, 0, &attributes));
    }

    // Waits for the next tool on the instance `listening`; false when it cannot.
    bool Listen() {
        ::ResetEvent(arrived.Get());
        connect = OVERLAPPED{};
        connect.hEvent = arrived.Get();
        if (::ConnectNamedPipe(listening.Get(), &connect)) {
            ::SetEvent(arrived.Get());
            return true;
        }
        switch (::GetLastError()) {
            case ERROR_IO_PENDING:
                connectPending = true;
                return true;
            case ERROR_PIPE_CONNECTED:
                // A tool came between the instance's making and the wait.
                ::SetEvent(arrived.Get());
                return true;
            default:
                return false;
        }
    }

    // A fresh instance to wait on; false (and none) when the system gives none.
    bool ListenAgain() {
        listening = MakeInstance(false);
        if (listening.IsOpen() && Listen()) return true;
        listening.Reset();
        return false;
    }

    void StopListening() {
        if (connectPending) {
            ::CancelIoEx(listening.Get(), &connect);
            DWORD moved = 0;
            ::GetOverlappedResult(listening.Get(), &connect, &moved, TRUE);
            connectPending = false;
        }
        listening.Reset();
    }
};

std::unique_ptr<ServerSocket> ServerSocket::Open(const served::SocketLocation& location,
                                                 std::string& refusal) {
    auto state = std::make_unique<State>();
    state->path = location.socket;
    const auto sid = served::OwnUserSid();
    if (!sid) {
        refusal = "cannot tell which user this process runs as";
        return nullptr;
    }
    const std::wstring descriptor = L"D:P(A;;GA;;;" + *sid + L")";
    if (!state->arrived.IsOpen() ||
        !::ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptor.c_str(), SDDL_REVISION_1,
                                                                &state->security, nullptr)) {
        refusal = "cannot make the pipe " + Quoted(state->path) + ": out of resources";
        return nullptr;
    }
    // A server told to stop lets go of the name once its last connection ends, which
    // comes soon after its stop was confirmed.
    const served::Deadline giveUp = served::DeadlineAfter(served::kStopConfirmLimit);
    for (;;) {
        const Taken taken = state->TakeLock();
        if (taken == Taken::Failed) {
            refusal = "cannot take the lock of the pipe " + Quoted(state->path) + " (error " +
                      std::to_string(::GetLastError()) + ")";
            return nullptr;
        }
        if (taken == Taken::ByStranger) {
            refusal = "the lock of the pipe " + Quoted(state->path) +
                      " is held by another user; refusing to use it";
            return nullptr;
        }
        if (taken == Taken::No && !PipeExists(state->path)) {
            state->listening = state->MakeInstance(true);
            if (state->listening.IsOpen()) break;
            const DWORD error = ::GetLastError();
            if (error != ERROR_ACCESS_DENIED && error != ERROR_PIPE_BUSY) {
                refusal = "cannot make the pipe " + Quoted(state->path) + " (error " +
                          std::to_string(error) + ")";
                return nullptr;
            }
        }
        state->lock.Reset();
        if (OurServerAnswers(state->path)) {
            refusal = "a simulator is already running at " + Quoted(state->path);
            return nullptr;
        }
        if (std::chrono::steady_clock::now() >= giveUp) {
            refusal = "the pipe " + Quoted(state->path) +
                      " is taken, and no simulator answers on it; refusing to use it";
            return nullptr;
        }
        std::this_thread::sleep_for(kTakenRetryInterval);
    }
    if (!state->Listen()) {
        refusal = "cannot wait for tools on the pipe " + Quoted(state->path);
        return nullptr;
    }
    return std::unique_ptr<ServerSocket>(new ServerSocket(std::move(state)));
}

ServerSocket::ServerSocket(std::unique_ptr<State> state) : state_(std::move(state)) {}

const std::filesystem::path& ServerSocket::Path() const {
    return state_->path;
}

hid::NoticeWaitable ServerSocket::ArrivalWaitable() const {
    return state_->listening.IsOpen() ? state_->arrived.Get() : hid::kNoNoticeWaitable;
}

std::optional<served::StreamHandle> ServerSocket::Accept() {
    State& state = *state_;
    while (state.listening.IsOpen()) {
        if (state.connectPending) {
            DWORD moved = 0;
            const bool done = ::GetOverlappedResult(state.listening.Get(), &state.connect, &moved,
                                                    FALSE) != FALSE;
            if (!done && ::GetLastError() == ERROR_IO_INCOMPLETE) return std::nullopt;
            state.connectPending = false;
            if (!done) {
                // The tool left before it was taken in: the instance is of no more use.
                if (!state.ListenAgain()) return std::nullopt;
                continue;
            }
        } else if (::WaitForSingleObject(state.arrived.Get(), 0) != WAIT_OBJECT_0) {
            return std::nullopt;
        }
        served::UniqueHandle taken = std::move(state.listening);
        // The next instance first, so that tools find one waiting while this one is served.
        state.ListenAgain();
        if (served::PipeClientIsOurs(taken.Get())) return taken;
    }
    return std::nullopt;
}

hid::NoticeWaitable ServerSocket::DepartureWaitable() const {
    return hid::kNoNoticeWaitable;
}

bool ServerSocket::Vanished() {
    // The name cannot be taken from a running server; it is lost only when no instance
    // could be made to wait for the next tool.
    return !state_->listening.IsOpen();
}

ServerSocket::~ServerSocket() {
    Close();
}

void ServerSocket::Close() {
    state_->StopListening();
    state_->lock.Reset();
}

}  // namespace tiltrix::sim
