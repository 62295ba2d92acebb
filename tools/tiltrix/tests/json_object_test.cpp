// Every line of tiltrix's JSON is UTF-8, whatever bytes a file name, a host name or another
// program's name brings: a script's JSON parser takes each line.
#include "tools/tiltrix/json_object.h"

#ifdef _WIN32
#include "platform/windows/windows_api.h"
#endif

#include <gtest/gtest.h>

#include "tools/tiltrix/tests/tiltrix_fixture.h"

namespace tiltrix::cli {
namespace {

TEST(JsonStringTest, IsUtf8AndKeepsEveryByteInSight) {
    const std::pair<std::string, std::string> cases[] = {
        {"TX000001", R"("TX000001")"},
        {"Caf\xC3\xA9 \xE2\x82\xAC", "\"Caf\xC3\xA9 \xE2\x82\xAC\""},
        {"q\"b\\", R"("q\"b\\")"},
        {"\x1B\x7F", R"("\u001B\u007F")"},
        {"caf\xE9.cfg", R"("caf\u00E9.cfg")"},        // a Latin-1 name
        {"kalibri\xC3", R"("kalibri\u00C3")"},        // a name cut inside a character
        {"\xED\xA0\x80", R"("\u00ED\u00A0\u0080")"},  // a surrogate, which UTF-8 never holds
        {"\xC0\xAF", R"("\u00C0\u00AF")"},            // an overlong slash
        {"\x80x", R"("\u0080x")"},                    // a stray continuation byte
    };
    for (const auto& [text, json] : cases) EXPECT_EQ(JsonString(text), json) << json;
}

TEST_F(TiltrixTest, SaveToALatin1FileNameSaysSoInUtf8) {
    host.AddModule({.serial = u"TX1"});
    const std::string path = PathOf("caf\xE9.cfg");
    ASSERT_EQ(Run({"save", "TX1", path, "--json"}), 0) << err.str();
    // The folder as JSON has it (Windows' backslashes escaped), without its closing quote.
    std::string folder = JsonString(PathOf(""));
    folder.pop_back();
#ifdef _WIN32
    // Windows reads a program's words in its ANSI code page, where the byte is an é in
    // Western Europe's.
    if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP();
    const std::string name = "caf\xC3\xA9.cfg\"";
#else
    const std::string name = "caf\\u00E9.cfg\"";
#endif
    EXPECT_NE(out.str().find("\"file\":" + folder + name), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find('\xE9'), std::string::npos) << "a byte that is no UTF-8 went out";
}

}  // namespace
}  // namespace tiltrix::cli
