#pragma once

// The protocol between tiltrix-sim and the tools' HID host, on a Unix stream socket.
//
// Both directions carry lines of printable ASCII, each ended by '\n' and at most
// kMaxLineLength bytes long. A line is tokens separated by single spaces: a verb, a
// sequence number (decimal; the client numbers its requests, 0 marks a notice the server
// pushes), then the verb's arguments. Every request is answered by one line,
//     OK <seq> <results...>      or      ERR <seq> <reason, to the end of the line>
// except CANCEL, which is answered through the READ it ends. Byte strings travel as
// lower-case hex, "-" when empty; a serial number as the hex of its UTF-16 units, four
// digits each, "-" when the interface has none; numbers in decimal.
//
// Interfaces (paths are the server's own; the tools prefix them):
//   LIST <seq>                        OK <seq> <path>...
//   FACTS <seq> <path>                OK <seq> <vendor> <product> <in len> <out len> <serial>
// One interface opened for reading and writing per connection, until it closes:
//   OPEN <seq> <path>                 OK <seq> <facts as FACTS>
//   WRITE <seq> <report hex>          OK <seq>
//   READ <seq> <timeout ms> <max len> OK <seq> ok <report hex>
//                                     OK <seq> timeout | cancelled | failed
//   FLUSH <seq>                       OK <seq> <reports discarded>
//   SERIAL <seq>                      OK <seq> <serial>, asked of the interface itself: of
//                                     the one opened, else of the last FACTS' one ("-" once
//                                     it is gone)
//   CANCEL <seq of a READ>            the READ answers "cancelled" if it still waits
// One program at a time on an interface, across connections; a session ends at RELEASE,
// when the interface closes and when the connection ends:
//   SESSION <seq> <program>           OK <seq> held [due] | OK <seq> busy <program> <pid>
//                                     the holder's program as it named itself, and its
//                                     process as the kernel named it to the server; "due"
//                                     when the last holder let go saying "due"
//   RELEASE <seq> [due]               OK <seq>; "due": answers to this holder may still
//                                     come
// Device changes:
//   WATCH <seq>                       OK <seq> <interface count>, then once per plug or
//                                     unplug the notice CHANGED 0 <interface count>
// Control, as tiltrix-sim sends it (modules are named by serial number):
//   ADD <seq> <serial or -> tiltrix|pointrix         OK <seq> <serial>
//   MODULES <seq>                     OK <seq> then per module: <serial> <family>
//                                     plugged|unplugged <gx> <gy> <gz> <fault>, the fault
//                                     as tiltrix-sim lists it ("slow 200-450 + drop 5") in
//                                     one token: a space as %20, a '%' as %25
//   PLUG <seq> <serial>, UNPLUG <seq> <serial>
//   GRAVITY <seq> <serial> <x> <y> <z>, BIAS <seq> <serial> <x> <y> <z>   (in g)
//   FAULT <seq> <serial> none|no-answer|slow <ms>|slow <min>-<max>|drop <n>|selftest-fail|
//                        selftest-pass   (slow <min>-<max>: each answer after a random
//                        delay in the range; drop <n>: every nth answer is not sent)
//   STOP <seq>                        answered once the socket is gone
// A peer that sends anything else than such lines is hung up on, and so is one that asks
// on while its answers lie unread past the server's bound (128 KiB a connection).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hid/hid_host.h"

namespace tiltrix::served {

inline constexpr std::size_t kMaxLineLength = 16384;
// No HID report is longer; longer byte strings are not reports.
inline constexpr std::size_t kMaxReportLength = 4096;
// More than any queue holds; a larger count in a FLUSH answer is not believed.
inline constexpr std::uint64_t kMaxFlushedReports = 1u << 20;

namespace verb {
inline constexpr std::string_view kOk = "OK";
inline constexpr std::string_view kError = "ERR";
inline constexpr std::string_view kChanged = "CHANGED";

inline constexpr std::string_view kList = "LIST";
inline constexpr std::string_view kFacts = "FACTS";
inline constexpr std::string_view kOpen = "OPEN";
inline constexpr std::string_view kWrite = "WRITE";
inline constexpr std::string_view kRead = "READ";
inline constexpr std::string_view kFlush = "FLUSH";
inline constexpr std::string_view kCancel = "CANCEL";
inline constexpr std::string_view kWatch = "WATCH";
inline constexpr std::string_view kSerial = "SERIAL";
inline constexpr std::string_view kSession = "SESSION";
inline constexpr std::string_view kRelease = "RELEASE";

inline constexpr std::string_view kAdd = "ADD";
inline constexpr std::string_view kModules = "MODULES";
inline constexpr std::string_view kPlug = "PLUG";
inline constexpr std::string_view kUnplug = "UNPLUG";
inline constexpr std::string_view kGravity = "GRAVITY";
inline constexpr std::string_view kBias = "BIAS";
inline constexpr std::string_view kFault = "FAULT";
inline constexpr std::string_view kStop = "STOP";
}  // namespace verb

inline constexpr std::string_view kNone = "-";
inline constexpr std::string_view kTiltrixFamilyToken = "tiltrix";
inline constexpr std::string_view kPointrixFamilyToken = "pointrix";
inline constexpr std::string_view kPluggedToken = "plugged";
inline constexpr std::string_view kUnpluggedToken = "unplugged";

struct Line {
    std::string verb;
    std::uint32_t sequence = 0;
    std::vector<std::string> arguments;

    bool operator==(const Line&) const = default;
};

// A token: printable ASCII without spaces, at least one character.
bool IsToken(std::string_view text);

// The line with its '\n'. Arguments that are not tokens (empty, or with spaces or other
// characters outside printable ASCII) are made into tokens, so no argument can forge a
// line of its own.
std::string EncodeLine(const Line& line);
// `text` without its '\n'; nothing when it is not a line of the protocol.
std::optional<Line> DecodeLine(std::string_view text);

Line OkLine(std::uint32_t sequence, std::vector<std::string> results = {});
Line ErrorLine(std::uint32_t sequence, std::string_view reason);
// The reason of an ERR line.
std::string ErrorReason(const Line& line);

// Cuts a byte stream into lines.
class LineFramer {
public:
    void Append(std::string_view bytes);
    // The next whole line without its '\n'; nothing while none is complete.
    std::optional<std::string> Next();
    // A line grew past kMaxLineLength: the stream cannot be trusted any further.
    bool Overflowed() const;

private:
    std::string buffer_;
    std::size_t start_ = 0;
};

std::string EncodeBytes(std::span<const std::uint8_t> bytes);
std::optional<std::vector<std::uint8_t>> DecodeBytes(std::string_view token);

std::string EncodeNumber(std::uint64_t value);
std::optional<std::uint64_t> DecodeNumber(std::string_view token, std::uint64_t max);
std::string EncodeReal(double value);
// Finite values only.
std::optional<double> DecodeReal(std::string_view token);

// A serial number as one token; nothing inside when the interface has none.
std::string EncodeSerial(const std::optional<std::u16string>& serial);
std::optional<std::optional<std::u16string>> DecodeSerial(std::string_view token);

// What a tool learns of an interface when it opens it.
struct InterfaceFacts {
    hid::HidAttributes attributes;
    hid::HidCaps caps;
    std::optional<std::u16string> serial;

    bool operator==(const InterfaceFacts&) const;
};
inline constexpr std::size_t kFactsTokens = 5;
std::vector<std::string> EncodeFacts(const InterfaceFacts& facts);
std::optional<InterfaceFacts> DecodeFacts(std::span<const std::string> tokens);

struct ReadOutcome {
    hid::ReadStatus status = hid::ReadStatus::Failed;
    std::vector<std::uint8_t> report;  // with status Ok only

    bool operator==(const ReadOutcome&) const = default;
};
std::vector<std::string> EncodeReadOutcome(const ReadOutcome& outcome);
std::optional<ReadOutcome> DecodeReadOutcome(std::span<const std::string> tokens);

// One module as tiltrix-sim lists it.
struct ModuleSummary {
    std::string serial;
    std::string family;  // kTiltrixFamilyToken or kPointrixFamilyToken
    bool plugged = false;
    double gravityX = 0.0;
    double gravityY = 0.0;
    double gravityZ = 0.0;
    std::string fault;

    bool operator==(const ModuleSummary&) const = default;
};
inline constexpr std::size_t kSummaryTokens = 7;
// Printable text that may hold spaces, as one token and back; nothing when the token holds
// an escape that is broken or stands for anything but printable ASCII.
std::string EncodeText(std::string_view text);
std::optional<std::string> DecodeText(std::string_view token);
std::vector<std::string> EncodeSummaries(std::span<const ModuleSummary> modules);
std::optional<std::vector<ModuleSummary>> DecodeSummaries(std::span<const std::string> tokens);

}  // namespace tiltrix::served
