// The command line's reading of a configuration file, strict and lenient: any bytes give
// one outcome each way, the same every time, and what the strict reading takes the lenient
// one (Flashline's) reads as the same eleven values.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "regmodel/config_values_reader.h"

using tiltrix::ConfigReading;
using tiltrix::ConfigRefusal;
using tiltrix::ConfigValues;
using tiltrix::fuzz::Check;

namespace {

void CheckRefusal(const tiltrix::ConfigReadResult& result) {
    const auto* refusal = std::get_if<ConfigRefusal>(&result);
    if (!refusal) return;
    Check(!refusal->message.empty(), "a refusal says why");
    if (refusal->line > 0) {
        const std::string named = "line " + std::to_string(refusal->line);
        Check(refusal->message.rfind(named, 0) == 0, "a refusal of a line names it first");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // An odd first byte takes the rest as 8-bit text and widens it to UTF-16LE, so that a
    // change of one character is one change of the input; an even one takes the rest as
    // the file's bytes.
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    std::vector<std::uint8_t> widened;
    if (data[0] % 2 == 1) {
        for (const std::uint8_t byte : rest) {
            widened.push_back(byte);
            widened.push_back(0);
        }
    }
    const std::span<const std::uint8_t> file =
        data[0] % 2 == 1 ? std::span<const std::uint8_t>(widened) : rest;
    const auto strict = tiltrix::ReadConfigValues(file, ConfigReading::Strict);
    const auto lenient = tiltrix::ReadConfigValues(file, ConfigReading::Lenient);
    Check(tiltrix::ReadConfigValues(file, ConfigReading::Strict).index() == strict.index(),
          "the strict reading of the same bytes ends the same way");
    Check(tiltrix::ReadConfigValues(file, ConfigReading::Lenient).index() == lenient.index(),
          "the lenient reading of the same bytes ends the same way");
    CheckRefusal(strict);
    CheckRefusal(lenient);

    if (const auto* values = std::get_if<ConfigValues>(&strict)) {
        const auto* windows = std::get_if<ConfigValues>(&lenient);
        Check(windows != nullptr, "what the strict reading takes, the windows read too");
        Check(*windows == *values, "what the strict reading takes, the windows read the same");
    }
    return 0;
}
