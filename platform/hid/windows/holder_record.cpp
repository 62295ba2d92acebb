/*
 * Publishes a session's holder in named shared memory, guarded by a sequence number instead of a
 * lock. The constructor and destructor each raise the sequence once before and once after they
 * change the fields, so it is even whenever the record is at rest. Read copies the fields between
 * two looks at the sequence and accepts the copy only if both saw the same even number.
 */
#include "platform/hid/windows/holder_record.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tiltrix::hid {
namespace {

// A program name longer than this is cut; it is only shown to people.
constexpr std::size_t kProgramBytes = 64;

// The sequence is odd while the holder writes: a reader that sees it odd, or changed
// across its copy, has caught a torn record and does not trust it.
struct Record {
    volatile LONG sequence;
    // Fills the four bytes that put `processId` at offset 8.
    LONG reserved;
    std::int64_t processId;
    char program[kProgramBytes];
};

constexpr int kReadAttempts = 3;

}  // namespace

HolderRecord::HolderRecord(const std::wstring& name, const SessionHolder& holder) {
    // Backed by the paging file; a new mapping starts zeroed, which means an even sequence and no
    // holder.
    mapping_ = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                    sizeof(Record), name.c_str());
    if (mapping_ == nullptr) return;
    view_ = ::MapViewOfFile(mapping_, FILE_MAP_WRITE, 0, 0, sizeof(Record));
    if (view_ == nullptr) return;
    auto* record = static_cast<Record*>(view_);
    ::InterlockedIncrement(&record->sequence);
    record->processId = holder.processId;
    std::memset(record->program, 0, kProgramBytes);
    // Copies at most 63 bytes, so the last zero from the memset stays as terminator.
    std::memcpy(record->program, holder.program.data(),
                std::min(holder.program.size(), kProgramBytes - 1));
    ::InterlockedIncrement(&record->sequence);
}

HolderRecord::~HolderRecord() {
    if (view_ != nullptr) {
        auto* record = static_cast<Record*>(view_);
        ::InterlockedIncrement(&record->sequence);
        // Read takes a process id of 0 as no holder.
        record->processId = 0;
        std::memset(record->program, 0, kProgramBytes);
        ::InterlockedIncrement(&record->sequence);
        ::UnmapViewOfFile(view_);
    }
    if (mapping_ != nullptr) ::CloseHandle(mapping_);
}

std::optional<SessionHolder> HolderRecord::Read(const std::wstring& name) {
    const HANDLE mapping = ::OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str());
    if (mapping == nullptr) return std::nullopt;
    std::optional<SessionHolder> holder;
    if (void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(Record))) {
        const auto* record = static_cast<const Record*>(view);
        for (int attempt = 0; attempt < kReadAttempts && !holder; ++attempt) {
            const LONG before = record->sequence;
            ::MemoryBarrier();
            Record copy{};
            copy.processId = record->processId;
            std::memcpy(copy.program, record->program, kProgramBytes);
            ::MemoryBarrier();
            // A sequence of 4 before and 5 after means a write began during the copy; three such
            // attempts leave the result empty.
            if (before % 2 != 0 || record->sequence != before || copy.processId == 0) continue;
            copy.program[kProgramBytes - 1] = '\0';
            holder = SessionHolder{copy.program, copy.processId};
        }
        ::UnmapViewOfFile(view);
    }
    ::CloseHandle(mapping);
    return holder;
}

}  // namespace tiltrix::hid
