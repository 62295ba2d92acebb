/*
 * Builds JSON as text while members are added, without a tree in between. Each Add turns its value
 * into finished JSON and hands it to AddRaw, which appends key and value to one string; Text()
 * only adds the braces. Keys are not checked for duplicates, so adding one twice writes it twice.
 */
#include "tools/tiltrix/json_object.h"

#include <charconv>
#include <cmath>

#include "platform/text/decimal_text.h"
#include "platform/text/utf8_scan.h"

namespace tiltrix::cli {

JsonObject& JsonObject::AddRaw(std::string_view key, std::string_view json) {
    if (!members_.empty()) members_ += ',';
    members_ += JsonString(key);
    members_ += ':';
    members_ += json;
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, std::string_view text) {
    return AddRaw(key, JsonString(text));
}

JsonObject& JsonObject::Add(std::string_view key, std::int64_t number) {
    // The longest value, the lowest 64-bit integer, takes 20 characters with its sign, so the
    // conversion fits and its error code needs no look.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    return AddRaw(key, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

JsonObject& JsonObject::Add(std::string_view key, bool value) {
    return AddRaw(key, value ? "true" : "false");
}

JsonObject& JsonObject::AddDecimal(std::string_view key, double value, int decimals) {
    // JSON has no notation for infinity or NaN, so null stands in.
    if (!std::isfinite(value)) return AddNull(key);
    return AddRaw(key, FixedDecimal(value, decimals));
}

JsonObject& JsonObject::AddNull(std::string_view key) {
    return AddRaw(key, "null");
}

JsonObject& JsonObject::Add(std::string_view key, const JsonObject& object) {
    return AddRaw(key, object.Text());
}

JsonObject& JsonObject::Add(std::string_view key, const std::vector<JsonObject>& objects) {
    std::string array = "[";
    for (const auto& object : objects) {
        // A size of 1 means that only the bracket is there, so the first object gets no comma.
        if (array.size() > 1) array += ',';
        array += object.Text();
    }
    return AddRaw(key, array + "]");
}

JsonObject JsonEvent(std::string_view event) {
    JsonObject object;
    object.Add("schema", kJsonSchema);
    object.Add("event", event);
    return object;
}

JsonObject RegisterEntry(std::uint8_t address, std::uint8_t value) {
    JsonObject entry;
    entry.Add("address", address);
    entry.Add("value", value);
    return entry;
}

std::string JsonString(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto escaped = [](unsigned char byte) {
        return std::string("\\u00") + kHex[byte >> 4] + kHex[byte & 0x0F];
    };
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        char32_t codePoint = 0;
        const std::size_t length = Utf8SequenceAt(text, at, codePoint);
        const auto byte = static_cast<unsigned char>(text[at]);
        if (length == 0) {
            // Not UTF-8 (a Latin-1 file name, a name cut inside a character): the byte as the
            // code point of its value, so that the line stays UTF-8 and every byte still shows.
            out += escaped(byte);
            ++at;
            continue;
        }
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (byte < 0x20 || byte == 0x7F) {
            out += escaped(byte);
        } else {
            // Copies the whole sequence, so a multi-byte character stays unescaped.
            out.append(text.substr(at, length));
        }
        at += length;
    }
    return out + "\"";
}

}  // namespace tiltrix::cli
