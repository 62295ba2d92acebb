/*
 * Support for the fuzz harnesses: one helper turns a broken property into an abort, the others
 * derive stream pieces and argument words from raw input.
 */
#include "fuzz/fuzz_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tiltrix::fuzz {

constexpr std::size_t kLongestPiece = 16;

void Check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

std::vector<std::span<const std::uint8_t>> Pieces(std::span<const std::uint8_t> bytes,
                                                  std::uint8_t pattern) {
    std::vector<std::span<const std::uint8_t>> pieces;
    unsigned state = pattern;
    while (!bytes.empty()) {
        state = state * 37 + 11;  // any walk through the lengths will do
        // Pattern 0 gives state 11 and length 12, then state 418 and length 3; the last piece is
        // whatever remains.
        const std::size_t length = std::min<std::size_t>(1 + state % kLongestPiece, bytes.size());
        pieces.push_back(bytes.first(length));
        bytes = bytes.subspan(length);
    }
    return pieces;
}

std::vector<std::string> ArgumentWords(std::string_view text) {
    std::vector<std::string> words;
    for (;;) {
        const std::size_t end = text.find('\0');
        // Added before the end test, so empty text gives one empty word.
        words.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) return words;
        text.remove_prefix(end + 1);
    }
}

}  // namespace tiltrix::fuzz
