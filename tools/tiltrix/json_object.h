#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tiltrix::cli {

// The version of the shape of tiltrix's JSON. Raised whenever a member changes meaning or
// goes away, so that a script can tell which shape it reads.
inline constexpr int kJsonSchema = 1;

// One JSON object, its members in the order they were added. Numbers go out as numbers and
// never pass through the C library's locale.
class JsonObject {
public:
    JsonObject& Add(std::string_view key, std::string_view text);
    JsonObject& Add(std::string_view key, const char* text) {
        return Add(key, std::string_view(text));
    }
    JsonObject& Add(std::string_view key, const std::string& text) {
        return Add(key, std::string_view(text));
    }
    JsonObject& Add(std::string_view key, std::int64_t number);
    JsonObject& Add(std::string_view key, int number) { return Add(key, std::int64_t{number}); }
    JsonObject& Add(std::string_view key, std::uint8_t number) {
        return Add(key, std::int64_t{number});
    }
    JsonObject& Add(std::string_view key, std::size_t number) {
        return Add(key, static_cast<std::int64_t>(number));
    }
    JsonObject& Add(std::string_view key, bool value);
    // A number with that many decimals, as a person reads a rate.
    JsonObject& AddDecimal(std::string_view key, double value, int decimals);
    JsonObject& AddNull(std::string_view key);
    JsonObject& Add(std::string_view key, const JsonObject& object);
    JsonObject& Add(std::string_view key, const std::vector<JsonObject>& objects);

    // The object as one line of text.
    std::string Text() const { return "{" + members_ + "}"; }

private:
    JsonObject& AddRaw(std::string_view key, std::string_view json);

    std::string members_;
};

// What every line of tiltrix's JSON output starts from: the schema and what the line
// reports ("list", "show", "result", ...). Every line on standard output under --json is one
// such object, so a script reads the output line by line whatever the command.
JsonObject JsonEvent(std::string_view event);

// One entry of a "registers" array: {"address":N,"value":N}, the value as read.
JsonObject RegisterEntry(std::uint8_t address, std::uint8_t value);

// A JSON string literal, quotes included, and always UTF-8: a byte of the text that is no
// part of UTF-8 appears as "\u0080" to "\u00FF", the character of the byte's value, as
// Latin-1 reads it.
std::string JsonString(std::string_view text);

}  // namespace tiltrix::cli
