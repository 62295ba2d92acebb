#include "platform/hid/served/byte_stream.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/windows/windows_api.h"

namespace tiltrix::served {
namespace {

constexpr std::size_t kReadChunk = 4096;

// One overlapped transfer at a time in one direction, with the buffer it works on.
struct Transfer {
    OVERLAPPED overlapped{};
    UniqueHandle event{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::vector<char> buffer;
    bool inFlight = false;

    Transfer() { overlapped.hEvent = event.Get(); }

    void Begin() {
        overlapped = OVERLAPPED{};
        overlapped.hEvent = event.Get();
        ::ResetEvent(event.Get());
    }
};

enum class Outcome { Done, Pending, Failed };

// How the transfer in flight went, without waiting. The system cancels a transfer when the
// thread that started it ends, though the connection is fine: such a transfer counts as
// done with what it moved, so that the next one starts afresh.
Outcome Finish(HANDLE pipe, Transfer& transfer, DWORD& moved) {
    moved = 0;
    if (::GetOverlappedResult(pipe, &transfer.overlapped, &moved, FALSE)) {
        transfer.inFlight = false;
        return Outcome::Done;
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_IO_INCOMPLETE) return Outcome::Pending;
    transfer.inFlight = false;
    return error == ERROR_OPERATION_ABORTED ? Outcome::Done : Outcome::Failed;
}

}  // namespace

struct ByteStream::State {
    UniqueHandle pipe;
    Transfer read;
    Transfer write;
    // What a finished read brought and the caller has not taken yet.
    std::size_t readStart = 0;
    std::size_t readEnd = 0;
    bool readFailed = false;

    // Starts a read when none is in flight and nothing is left of the last one.
    void StartRead() {
        if (read.inFlight || readFailed || readStart < readEnd) return;
        read.buffer.resize(kReadChunk);
        read.Begin();
        if (::ReadFile(pipe.Get(), read.buffer.data(), static_cast<DWORD>(read.buffer.size()),
                       nullptr, &read.overlapped) ||
            ::GetLastError() == ERROR_IO_PENDING) {
            read.inFlight = true;
        } else {
            readFailed = true;
        }
    }

    // Collects the read in flight when it has finished.
    void CollectRead() {
        if (!read.inFlight) return;
        DWORD moved = 0;
        switch (Finish(pipe.Get(), read, moved)) {
            case Outcome::Done:
                readStart = 0;
                readEnd = moved;
                break;
            case Outcome::Pending:
                break;
            case Outcome::Failed:
                readFailed = true;
                break;
        }
    }

    // Cancels what is in flight and waits for the system to let go of the buffers.
    void Settle(Transfer& transfer) {
        if (!transfer.inFlight) return;
        ::CancelIoEx(pipe.Get(), &transfer.overlapped);
        DWORD moved = 0;
        ::GetOverlappedResult(pipe.Get(), &transfer.overlapped, &moved, TRUE);
        transfer.inFlight = false;
    }
};

ByteStream::ByteStream(StreamHandle handle) : state_(std::make_unique<State>()) {
    state_->pipe = std::move(handle);
}

ByteStream::~ByteStream() {
    if (!state_->pipe.IsOpen()) return;
    state_->Settle(state_->read);
    state_->Settle(state_->write);
}

bool ByteStream::IsOpen() const {
    return state_->pipe.IsOpen() && state_->read.event.IsOpen() && state_->write.event.IsOpen();
}

ByteStream::Took ByteStream::Receive(std::span<char> buffer, std::size_t& got) {
    got = 0;
    State& state = *state_;
    // Two rounds: a read that finished at once may have brought nothing (a peer's empty
    // write), and the next one is started before saying there is nothing.
    for (int round = 0; round < 2; ++round) {
        state.CollectRead();
        if (state.readStart < state.readEnd) {
            got = std::min(buffer.size(), state.readEnd - state.readStart);
            std::memcpy(buffer.data(), state.read.buffer.data() + state.readStart, got);
            state.readStart += got;
            return Took::Got;
        }
        if (state.readFailed) return Took::Closed;
        state.StartRead();
    }
    return Took::Empty;
}

std::optional<std::size_t> ByteStream::Push(std::string_view pending) {
    State& state = *state_;
    std::size_t left = 0;
    for (;;) {
        if (state.write.inFlight) {
            DWORD moved = 0;
            switch (Finish(state.pipe.Get(), state.write, moved)) {
                case Outcome::Pending:
                    return left;
                case Outcome::Failed:
                    return std::nullopt;
                case Outcome::Done:
                    left += moved;
                    break;
            }
        }
        if (left >= pending.size()) return left;
        const std::string_view rest = pending.substr(left);
        state.write.buffer.assign(rest.begin(), rest.end());
        state.write.Begin();
        if (!::WriteFile(state.pipe.Get(), state.write.buffer.data(),
                         static_cast<DWORD>(state.write.buffer.size()), nullptr,
                         &state.write.overlapped) &&
            ::GetLastError() != ERROR_IO_PENDING) {
            return std::nullopt;
        }
        state.write.inFlight = true;
    }
}

ByteStream::Wake ByteStream::Wait(bool input, bool output, int timeoutMs,
                                  std::span<const hid::NoticeWaitable> others) {
    State& state = *state_;
    std::vector<HANDLE> handles;
    std::vector<std::size_t> otherIndex;
    for (std::size_t i = 0; i < others.size(); ++i) {
        if (others[i] == hid::kNoNoticeWaitable) continue;
        handles.push_back(others[i]);
        otherIndex.push_back(i);
    }
    const std::size_t streamFirst = handles.size();
    if (input) {
        state.CollectRead();
        if (state.readStart < state.readEnd || state.readFailed) return {Woke::Stream};
        state.StartRead();
        if (state.readFailed) return {Woke::Stream};
        handles.push_back(state.read.event.Get());
    }
    if (output) {
        // Room to send is there whenever nothing is in flight.
        if (!state.write.inFlight) return {Woke::Stream};
        handles.push_back(state.write.event.Get());
    }
    if (handles.empty()) return {Woke::Failed};
    const DWORD timeout = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
    const DWORD result = ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()),
                                                  handles.data(), FALSE, timeout);
    if (result == WAIT_TIMEOUT) return {Woke::TimedOut};
    if (result < WAIT_OBJECT_0 || result >= WAIT_OBJECT_0 + handles.size()) return {Woke::Failed};
    const std::size_t index = result - WAIT_OBJECT_0;
    if (index < streamFirst) return {Woke::Other, otherIndex[index]};
    return {Woke::Stream};
}

std::optional<std::int64_t> ByteStream::PeerProcessId() const {
    ULONG client = 0;
    if (!::GetNamedPipeClientProcessId(state_->pipe.Get(), &client) || client == 0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(client);
}

}  // namespace tiltrix::served
