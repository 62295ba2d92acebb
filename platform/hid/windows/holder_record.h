#pragma once

#include <optional>
#include <string>

#include "platform/hid/hid_host.h"
#include "platform/windows/windows_api.h"

namespace tiltrix::hid {

// The holder of a session as the other programs read it: a small named shared memory
// beside the session's mutex, written by the holder while it holds the mutex. It lives as
// long as a program has it open, so a holder that dies takes its record with it.
class HolderRecord {
public:
    // Creates or opens the record `name` and writes `holder` into it; IsOpen() is false
    // when that failed, and the session is still held, with its holder unknown to others.
    HolderRecord(const std::wstring& name, const SessionHolder& holder);
    // Clears the record, so that nobody is named after the holder let go.
    ~HolderRecord();
    HolderRecord(const HolderRecord&) = delete;
    HolderRecord& operator=(const HolderRecord&) = delete;

    bool IsOpen() const { return view_ != nullptr; }

    // The holder named in the record `name`; nothing when there is none or it is being
    // written just now.
    static std::optional<SessionHolder> Read(const std::wstring& name);

private:
    HANDLE mapping_ = nullptr;
    void* view_ = nullptr;
};

}  // namespace tiltrix::hid
