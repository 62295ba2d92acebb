#include "platform/hid/hidraw/report_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <vector>

namespace tiltrix::hid {
namespace {

int PollTimeout(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, INT_MAX));
}

std::chrono::steady_clock::time_point DeadlineAfter(std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const auto now = Clock::now();
    const auto wait = std::max(timeout, std::chrono::milliseconds::zero());
    const auto room =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - now);
    return wait >= room ? Clock::time_point::max() : now + wait;
}

// Flush drains until the node says it is empty, which needs a node that does not block.
void MakeNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    }
}

}  // namespace

ReportChannel::ReportChannel(UniqueFd node, ReportLayout layout)
    : node_(std::move(node)), layout_(layout) {
    if (node_.IsOpen()) {
        MakeNonBlocking(node_.Get());
        cancel_ = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    }
}

bool ReportChannel::Write(std::span<const std::uint8_t> report) {
    const std::size_t length = layout_.caps.outputReportLength;
    if (!IsOpen() || length == 0) {
        return false;
    }
    // hidraw sends exactly what it is given, so a short report goes out padded.
    std::vector<std::uint8_t> padded(length, 0);
    std::copy_n(report.begin(), std::min(report.size(), length), padded.begin());
    ssize_t written = 0;
    do {
        written = ::write(node_.Get(), padded.data(), padded.size());
    } while (written < 0 && errno == EINTR);
    return written == static_cast<ssize_t>(length);
}

ReadResult ReportChannel::Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) {
    // Unnumbered reports arrive without their id byte; it goes in front as 0.
    const std::size_t idOffset = layout_.numberedReports ? 0 : 1;
    if (!IsOpen() || buffer.size() <= idOffset) {
        return {ReadStatus::Failed, 0};
    }
    SetReadPending(true);
    const ReadResult result = ReadPending(buffer, idOffset, DeadlineAfter(timeout));
    SetReadPending(false);
    return result;
}

void ReportChannel::SetReadPending(bool pending) {
    std::lock_guard lock(pendingMutex_);
    readPending_ = pending;
    // A cancel that raced with the end of the last read must not reach the next one.
    DrainCancel();
}

ReadResult ReportChannel::ReadPending(std::span<std::uint8_t> buffer, std::size_t idOffset,
                                      std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        switch (WaitForReport(deadline)) {
            case Readiness::Cancelled:
                return {ReadStatus::Cancelled, 0};
            case Readiness::TimedOut:
                return {ReadStatus::TimedOut, 0};
            case Readiness::Failed:
                return {ReadStatus::Failed, 0};
            case Readiness::Report:
                break;
        }
        const ssize_t got = ::read(node_.Get(), buffer.data() + idOffset, buffer.size() - idOffset);
        if (got > 0) {
            if (idOffset != 0) {
                buffer[0] = 0;
            }
            return {ReadStatus::Ok, static_cast<std::size_t>(got) + idOffset};
        }
        // Someone else took the report, or a signal came: wait again for what time is left.
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        }
        // EIO after an unplug, or end of file where the other side hung up.
        return {ReadStatus::Failed, 0};
    }
}

ReportChannel::Readiness ReportChannel::WaitForReport(
    std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        std::array<pollfd, 2> watched{{{node_.Get(), POLLIN, 0}, {cancel_.Get(), POLLIN, 0}}};
        const int ready = ::poll(watched.data(), watched.size(), PollTimeout(deadline));
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Readiness::Failed;
        }
        if (ready == 0) {
            // poll() takes at most INT_MAX ms; longer waits go round again.
            if (std::chrono::steady_clock::now() < deadline) {
                continue;
            }
            return Readiness::TimedOut;
        }
        if (watched[1].revents & POLLIN) {
            DrainCancel();
            return Readiness::Cancelled;
        }
        // An unplugged node still hands out what it queued before it fails.
        if (watched[0].revents & POLLIN) {
            return Readiness::Report;
        }
        return Readiness::Failed;
    }
}

std::optional<std::size_t> ReportChannel::Flush() {
    if (!IsOpen()) {
        return std::nullopt;
    }
    std::array<std::uint8_t, kLargestReportLength> discarded{};
    std::size_t count = 0;
    for (;;) {
        const ssize_t got = ::read(node_.Get(), discarded.data(), discarded.size());
        if (got > 0) {
            ++count;
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && errno == EAGAIN) {
            return count;
        }
        return std::nullopt;
    }
}

void ReportChannel::CancelPendingRead() {
    std::lock_guard lock(pendingMutex_);
    if (!cancel_.IsOpen() || !readPending_) {
        return;
    }
    const std::uint64_t signal = 1;
    // A full counter already means "cancelled", so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(cancel_.Get(), &signal, sizeof signal);
}

void ReportChannel::DrainCancel() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = ::read(cancel_.Get(), &count, sizeof count);
}

}  // namespace tiltrix::hid
