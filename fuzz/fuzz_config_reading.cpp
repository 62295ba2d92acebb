// The command line's reading of a configuration file, strict and lenient: any bytes give
// one outcome each way, the same every time, and what the strict reading takes the lenient
// one (Flashline's) reads as the same eleven values.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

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
    const std::span<const std::uint8_t> file(data, size);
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
