/*
 * Turns the simulated bus's wire records and the test clock's waits into one list of text lines
 * that a test can compare whole. Transcript merges the two by time and pairs each request with its
 * answer. Read, Write and Wait phrase its lines and also build the expectations, so both sides
 * share one spelling, and Join strings expected pieces together.
 */
#include "calibration/tests/calibration_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace tiltrix::calibration {
namespace {

std::string Hex(std::uint8_t value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

// Byte 1 gives the kind of report. In a 0x82 report, bit 7 of byte 2 marks a read and the rest is
// the address, so 0x96 becomes "R 16".
std::string RequestLine(const std::vector<std::uint8_t>& bytes) {
    if (bytes.at(1) == 0x02) return "END";
    if (bytes.at(1) != 0x82) return "?? " + Hex(bytes.at(1));
    if ((bytes.at(2) & 0x80) != 0) return Read(bytes.at(2) & 0x7F);
    return Write(bytes.at(2), bytes.at(3));
}

}  // namespace

std::string Read(std::uint8_t address) {
    return "R " + Hex(address);
}

std::string Write(std::uint8_t address, std::uint8_t value) {
    return "W " + Hex(address) + "=" + Hex(value);
}

std::string Wait(int milliseconds) {
    return "wait " + std::to_string(milliseconds);
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> joined;
    for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

std::vector<std::string> Transcript(const sim::SimulatedHidHost& host, const TestClock& clock) {
    std::vector<std::string> lines;
    bool awaitingAnswer = false;
    // Must run before a new line is pushed: while a request waits for its answer, its line is
    // still the last one.
    const auto closeRequest = [&] {
        if (awaitingAnswer) lines.back() += " unanswered";
        awaitingAnswer = false;
    };
    const auto records = host.Wire();
    auto record = records.begin();
    const auto emitUpTo = [&](std::chrono::microseconds time) {
        // A record stamped at the very moment a wait starts is listed before that wait.
        for (; record != records.end() && record->time <= time; ++record) {
            if (record->direction == sim::WireDirection::Out) {
                closeRequest();
                lines.push_back(RequestLine(record->bytes));
                awaitingAnswer = true;
            } else if (record->direction == sim::WireDirection::In && awaitingAnswer) {
                awaitingAnswer = false;
            } else {
                closeRequest();
                lines.push_back(record->direction == sim::WireDirection::Flush ? "flush"
                                                                               : "stray answer");
            }
        }
    };
    for (const TestClock::Wait& wait : clock.Waits()) {
        if (wait.length.count() == 0) continue;
        emitUpTo(wait.start);
        closeRequest();
        lines.push_back(Wait(static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(wait.length).count())));
    }
    emitUpTo(std::chrono::microseconds::max());
    closeRequest();
    return lines;
}

}  // namespace tiltrix::calibration
