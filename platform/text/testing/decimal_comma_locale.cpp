/*
 * Switches the whole process to a German locale on construction and to the C locale on
 * destruction, whichever locale was set before.
 */
#include "platform/text/testing/decimal_comma_locale.h"

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace tiltrix::test_support {
namespace {

// Windows names its locales by language and country, and has them all built in.
#ifdef _WIN32
constexpr char kCommaLocale[] = "German_Germany";
#else
constexpr char kCommaLocale[] = "de_DE.UTF-8";
#endif

}  // namespace

DecimalCommaLocale::DecimalCommaLocale() {
    // A locale that can be set may still lack the comma, so the separator itself is checked too.
    active_ = std::setlocale(LC_ALL, kCommaLocale) != nullptr &&
              std::strcmp(std::localeconv()->decimal_point, ",") == 0;
}

DecimalCommaLocale::~DecimalCommaLocale() {
    std::setlocale(LC_ALL, "C");
}

std::string DecimalCommaLocale::Problem() const {
    // getenv gives null for an unset variable, which must not be added to a std::string.
    const char* path = std::getenv("LOCPATH");
    return std::string("the locale ") + kCommaLocale +
           " with a decimal comma is not available (LOCPATH=" + (path ? path : "unset") +
           "); the build makes it with localedef from the 'locales' package";
}

}  // namespace tiltrix::test_support
