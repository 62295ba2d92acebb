/*
 * Forwards transfers to the held device; one failed write or read clears a flag that later
 * successes leave cleared, so a single check covers a whole sequence.
 */
#include "probeview/exchange_watch.h"

namespace tiltrix::probeview {

bool ExchangeWatch::Write(std::span<const std::uint8_t> report) {
    const bool sent = device_->Write(report);
    if (!sent) allWentThrough_ = false;
    return sent;
}

hid::ReadResult ExchangeWatch::Read(std::span<std::uint8_t> buffer,
                                    std::chrono::milliseconds timeout) {
    const hid::ReadResult result = device_->Read(buffer, timeout);
    if (result.status != hid::ReadStatus::Ok) allWentThrough_ = false;
    return result;
}

}  // namespace tiltrix::probeview
