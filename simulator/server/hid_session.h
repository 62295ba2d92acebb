#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/hid/hid_host.h"
#include "platform/hid/served/deadline.h"
#include "platform/hid/served/served_protocol.h"

namespace tiltrix::sim {

// The HID side of one connection: the interfaces for everyone, the one interface the
// connection holds open for reading and writing, and the one it last asked FACTS of. The
// open interface's session is held for the peer, named by the process the kernel gave for
// the connection (0 when it could not tell); it ends with the interface's handle.
class HidSession {
public:
    explicit HidSession(hid::HidHost& host, std::int64_t peerProcessId = 0);
    ~HidSession();

    static bool Handles(std::string_view verb);
    // Answers go to `answers`; a READ that has to wait answers later, through Progress.
    void Handle(const served::Line& request, std::vector<served::Line>& answers);
    // Answers the waiting READs that can be answered now: a report came, the interface
    // failed, the time ran out.
    void Progress(std::vector<served::Line>& answers);
    // How long the connection may wait before Progress has to run again; -1 for as long
    // as it likes.
    int PollTimeout() const;

private:
    struct PendingRead {
        std::uint32_t sequence = 0;
        served::Deadline deadline;
        std::size_t maxLength = 0;
    };

    served::Line List(const served::Line& request);
    served::Line Facts(const served::Line& request);
    served::Line Open(const served::Line& request);
    served::Line Write(const served::Line& request);
    served::Line Flush(const served::Line& request);
    served::Line Serial(const served::Line& request);
    served::Line ClaimSession(const served::Line& request);
    served::Line ReleaseSession(const served::Line& request);
    void Read(const served::Line& request, std::vector<served::Line>& answers);
    void Cancel(const served::Line& request, std::vector<served::Line>& answers);

    hid::HidHost& host_;
    std::int64_t peerProcessId_;
    std::unique_ptr<hid::HidDevice> device_;
    // The interface of the last FACTS, for a query handle that asks for its serial later.
    std::unique_ptr<hid::HidDevice> probe_;
    std::deque<PendingRead> reads_;
};

}  // namespace tiltrix::sim
