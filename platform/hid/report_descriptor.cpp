/*
 * Works out the longest input and output report from a HID report descriptor, and whether reports
 * carry ids. DescriptorWalker goes through the items in order: ItemAt decodes one, Apply updates
 * the global state or adds a field's bits to the current report, and Result takes the maximum over
 * the reports. A broken descriptor is no error: the walk stops there and the result covers what
 * came before.
 */
#include "platform/hid/report_descriptor.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace tiltrix::hid {
namespace {

constexpr std::uint8_t kLongItemPrefix = 0xFE;
constexpr std::size_t kLongItemHeaderSize = 3;  // prefix, data size, long tag
constexpr std::uint8_t kShortItemSizeMask = 0x03;
constexpr std::uint8_t kShortItemTagMask = 0xFC;  // tag and type bits together

// Short item tags with their type bits, size bits cleared.
constexpr std::uint8_t kMainInput = 0x80;
constexpr std::uint8_t kMainOutput = 0x90;
constexpr std::uint8_t kGlobalReportSize = 0x74;
constexpr std::uint8_t kGlobalReportId = 0x84;
constexpr std::uint8_t kGlobalReportCount = 0x94;
constexpr std::uint8_t kGlobalPush = 0xA4;
constexpr std::uint8_t kGlobalPop = 0xB4;

// Real descriptors nest a few levels at most; deeper pushes mean a broken descriptor.
constexpr std::size_t kMaxPushDepth = 16;

constexpr std::uint64_t kBitsPerByte = 8;

struct Item {
    std::uint8_t tag = 0;  // kLongItemPrefix for long items, whose content we never need
    std::uint32_t value = 0;
    std::size_t size = 0;  // bytes taken in the descriptor, prefix included
};

// Decodes the item at offset, which must lie inside the descriptor. Empty when the item would run
// past the end.
std::optional<Item> ItemAt(std::span<const std::uint8_t> descriptor, std::size_t offset) {
    const std::size_t left = descriptor.size() - offset;
    const std::uint8_t prefix = descriptor[offset];
    if (prefix == kLongItemPrefix) {
        if (left < kLongItemHeaderSize) {
            return std::nullopt;
        }
        // The byte after the prefix counts the data bytes alone: FE 05 starts an item of 3 + 5 = 8
        // bytes.
        const std::size_t size = kLongItemHeaderSize + descriptor[offset + 1];
        if (left < size) {
            return std::nullopt;
        }
        return Item{kLongItemPrefix, 0, size};
    }
    // The two size bits are a code, not a count: 3 stands for four bytes.
    static constexpr std::size_t kDataSizes[] = {0, 1, 2, 4};
    const std::size_t dataSize = kDataSizes[prefix & kShortItemSizeMask];
    if (left < 1 + dataSize) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    // Data is little-endian. In 96 00 02 the prefix splits into tag 0x94 and size code 2, and the
    // value is 0x0200, a report count of 512.
    for (std::size_t i = 0; i < dataSize; ++i) {
        value |= static_cast<std::uint32_t>(descriptor[offset + 1 + i]) << (8 * i);
    }
    return Item{static_cast<std::uint8_t>(prefix & kShortItemTagMask), value, 1 + dataSize};
}

// These values stay in force across main items until another global item or a pop changes them.
struct GlobalState {
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    std::uint32_t reportId = 0;
};

// The flag tells a report declared with zero bits, whose length is 1, from a direction never
// declared, whose length is 0.
struct DirectionBits {
    bool present = false;
    std::uint64_t bits = 0;

    void Add(const GlobalState& state) {
        present = true;
        // Two 32-bit factors always fit in 64 bits. The running sum might not, so it stops at the
        // maximum and does not wrap to a small length.
        const std::uint64_t added = std::uint64_t{state.reportSize} * state.reportCount;
        const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - bits;
        bits += std::min(added, room);
    }

    std::size_t ReportLength() const {
        if (!present) {
            return 0;
        }
        // Rounds up without adding 7 first, which could overflow. 64 bits make 8 bytes and a
        // length of 9; 12 bits make 2 bytes and a length of 3.
        const std::uint64_t dataBytes = bits / kBitsPerByte + (bits % kBitsPerByte != 0 ? 1 : 0);
        return static_cast<std::size_t>(dataBytes) + 1;  // the report-id byte
    }
};

struct ReportBits {
    DirectionBits input;
    DirectionBits output;
};

// Holds the state of a single walk; nothing resets it, so each descriptor needs a fresh walker.
class DescriptorWalker {
public:
    ReportLayout Walk(std::span<const std::uint8_t> descriptor) {
        std::size_t offset = 0;
        while (offset < descriptor.size()) {
            const std::optional<Item> item = ItemAt(descriptor, offset);
            if (!item || !Apply(*item)) {
                break;
            }
            // An item takes at least its prefix byte, so the loop always moves on.
            offset += item->size;
        }
        return Result();
    }

private:
    // False when the item makes the rest of the descriptor meaningless.
    bool Apply(const Item& item) {
        switch (item.tag) {
            case kGlobalReportSize:
                state_.reportSize = item.value;
                return true;
            case kGlobalReportCount:
                state_.reportCount = item.value;
                return true;
            case kGlobalReportId:
                state_.reportId = item.value;
                // Kept outside the pushed state: a later pop restores the old id but does not undo
                // this.
                numbered_ = true;
                return true;
            case kGlobalPush:
                if (stack_.size() == kMaxPushDepth) {
                    return false;
                }
                stack_.push_back(state_);
                return true;
            case kGlobalPop:
                if (stack_.empty()) {
                    return false;
                }
                state_ = stack_.back();
                stack_.pop_back();
                return true;
            case kMainInput:
                // Fields with the same id add up, even when other reports come between them.
                // Without any id item they all land under 0.
                reports_[state_.reportId].input.Add(state_);
                return true;
            case kMainOutput:
                reports_[state_.reportId].output.Add(state_);
                return true;
            default:
                return true;
        }
    }

    ReportLayout Result() const {
        ReportLayout layout;
        layout.numberedReports = numbered_;
        // Reports are sent one at a time, so lengths are compared, not summed: inputs of 8 and 63
        // data bytes give 64.
        for (const auto& [id, bits] : reports_) {
            layout.caps.inputReportLength =
                std::max(layout.caps.inputReportLength, bits.input.ReportLength());
            layout.caps.outputReportLength =
                std::max(layout.caps.outputReportLength, bits.output.ReportLength());
        }
        return layout;
    }

    GlobalState state_;
    std::vector<GlobalState> stack_;
    std::map<std::uint32_t, ReportBits> reports_;
    bool numbered_ = false;
};

}  // namespace

ReportLayout ParseReportDescriptor(std::span<const std::uint8_t> descriptor) {
    return DescriptorWalker{}.Walk(descriptor);
}

}  // namespace tiltrix::hid
