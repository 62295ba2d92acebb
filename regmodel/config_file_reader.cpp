/*
 * Turns the bytes of a configuration file into lines of UTF-16 units and lines into register
 * values. ConfigLineReader holds the state between pieces: half a unit, the line under way and the
 * lines finished. ReadConfigLines feeds it a whole buffer, ReadConfigFileLines feeds it chunk by
 * chunk under a size limit, and ApplyConfigLines writes the result into an image.
 */
#include "regmodel/config_file_reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/files/regular_input_file.h"
#include "regmodel/config_file_format.h"
#include "regmodel/hex_byte.h"

namespace tiltrix {
namespace {

constexpr std::size_t kReadChunkBytes = 4096;

}  // namespace

bool ConfigLineReader::Feed(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
        if (Complete()) {
            break;
        }
        // The first byte of a pair waits in lowByte_, also across calls, so a piece may end in the
        // middle of a unit: 0x41 then 0x00 gives u'A'.
        if (!lowByte_) {
            lowByte_ = byte;
            continue;
        }
        TakeUnit(static_cast<char16_t>(*lowByte_ | (byte << 8)));
        lowByte_.reset();
    }
    return !Complete();
}

bool ConfigLineReader::Complete() const {
    return lines_.size() >= kConfigLineCount;
}

void ConfigLineReader::TakeUnit(char16_t unit) {
    if (unit == kConfigLineFeed) {
        lines_.push_back(std::move(current_));
        // A moved-from string has an unspecified value, so it is cleared before the next line
        // starts.
        current_.clear();
    } else if (current_.size() < kConfigLineKeptUnits) {
        current_.push_back(unit);
    }
}

std::vector<std::u16string> ConfigLineReader::Finish() && {
    // Only current_ is looked at; a lone byte still waiting in lowByte_ never becomes a unit.
    if (!Complete() && !current_.empty()) {
        lines_.push_back(std::move(current_));
    }
    return std::move(lines_);
}

std::vector<std::u16string> ReadConfigLines(std::span<const std::uint8_t> bytes) {
    ConfigLineReader reader;
    reader.Feed(bytes);
    return std::move(reader).Finish();
}

std::optional<std::vector<std::u16string>> ReadConfigFileLines(const std::filesystem::path& path) {
    files::RegularInputFile file(path);
    if (!file.IsOpen()) {
        return std::nullopt;
    }
    ConfigLineReader reader;
    std::array<std::uint8_t, kReadChunkBytes> chunk{};
    for (std::size_t taken = 0;;) {
        const ssize_t n = file.Read(chunk);
        if (n < 0) {
            throw std::system_error(errno, std::generic_category(),
                                    "cannot read configuration file " + path.string());
        }
        const auto got = static_cast<std::size_t>(n);
        if (got == 0) {
            break;
        }
        // Caps the chunk so that taken never passes the limit and the subtraction cannot wrap.
        const auto fed = std::min(got, kConfigFileSizeLimit - taken);
        taken += fed;
        // Tested before the limit, so a file whose eleventh line ends exactly at the limit still
        // counts.
        if (!reader.Feed(std::span<const std::uint8_t>(chunk.data(), fed))) {
            break;
        }
        if (taken == kConfigFileSizeLimit) {
            return std::nullopt;
        }
    }
    return std::move(reader).Finish();
}

void ApplyConfigLines(const std::vector<std::u16string>& lines, RegisterImage& image) {
    // With fewer than eleven lines the remaining registers keep the values the image came with.
    const std::size_t count = std::min(lines.size(), kConfigLineCount);
    for (std::size_t k = 0; k < count; ++k) {
        image[kFirstConfigIndex + k] = ParseHexByte(lines[k]);
    }
}

}  // namespace tiltrix
