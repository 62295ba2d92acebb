// What a module names itself reaches a terminal as text that cannot move the cursor, clear
// the screen or turn the line around.
#include <gtest/gtest.h>

#include "tools/tiltrix/tests/tiltrix_fixture.h"
#include "tools/tiltrix/text_output.h"

namespace tiltrix::cli {
namespace {

TEST(PrintableTextTest, EscapesWhatATerminalWouldActOn) {
    const std::pair<std::string, std::string> cases[] = {
        {"TX000001", "TX000001"},
        {"TX\x1B[2J", "TX\\x1B[2J"},
        {"A\rB\nC\tD", "A\\x0DB\\x0AC\\x09D"},
        {"A\x7F", "A\\x7F"},
        {"A\xC2\x85", "A\\u0085"},          // NEL, a C1 control
        {"\xE2\x80\xAEtxt", "\\u202Etxt"},  // right-to-left override
        {"\xE2\x81\xA6x", "\\u2066x"},      // left-to-right isolate
        {"Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xC3\xA9 \xE2\x82\xAC"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"A\xFF", "A\\xFF"},
        {"\xE2\x80", "\\xE2\\x80"},  // cut short
        {"\xC0\xAF", "\\xC0\\xAF"},  // overlong
        {"\\x1B", "\\\\x1B"},        // the text of an escape, told apart from one
        {"C:\\new", "C:\\\\new"},
        {"A\xD8\x9C"
         "B",
         "A\\u061CB"},                    // Arabic letter mark
        {"T\xE2\x80\x8BX", "T\\u200BX"},  // zero-width space
        {"T\xE2\x80\x8DX", "T\\u200DX"},  // zero-width joiner
        {"T\xE2\x81\xA0X", "T\\u2060X"},  // word joiner
        {"\xEF\xBB\xBFTX", "\\uFEFFTX"},  // zero-width no-break space
    };
    for (const auto& [text, printable] : cases) {
        EXPECT_EQ(PrintableText(std::string_view(text)), printable) << printable;
    }
}

TEST_F(TiltrixTest, AModulesControlCharactersAreEscapedInTextAndInJsonAlike) {
    host.AddModule({.serial = u"TX\x1B]0;owned\x07"});
    ASSERT_EQ(Run({"list"}), 0);
    EXPECT_EQ(out.str(), "TX\\x1B]0;owned\\x07  Tiltrix  answers\n");
    ASSERT_EQ(Run({"list", "--json"}), 0);
    EXPECT_NE(out.str().find("\"serial\":\"TX\\u001B]0;owned\\u0007\""), std::string::npos)
        << out.str();
    EXPECT_EQ(Run({"program", WriteConfig("p.cfg", kProject)}), 0) << err.str();
    EXPECT_EQ(OutLines().at(0), "SN: TX\\x1B]0;owned\\x07   C: Ok");
}

// A serial that spells an escape and one that holds the character it names print apart.
TEST_F(TiltrixTest, ASerialSpellingAnEscapeIsNotTakenForOne) {
    host.AddModule({.serial = u"TX\x1B"});
    host.AddModule({.serial = u"TX\\x1B"});
    ASSERT_EQ(Run({"list"}), 0);
    EXPECT_EQ(OutLines(), (std::vector<std::string>{"TX\\x1B  Tiltrix  answers",
                                                    "TX\\\\x1B  Tiltrix  answers"}));
}

TEST_F(TiltrixTest, ASerialInAnErrorIsEscapedToo) {
    auto module = host.AddModule({.serial = u"TX\r9"});
    module.SetAnswerMode(sim::AnswerMode::NoAnswer);
    EXPECT_EQ(Run({"program", WriteConfig("p.cfg", kProject)}), 74);
    EXPECT_EQ(err.str(), "tiltrix: module TX\\x0D9 does not answer\n");
    EXPECT_EQ(Run({"show", "TX\r9"}), 74);
    EXPECT_EQ(err.str(), "tiltrix: module TX\\x0D9: Fail, the module does not answer\n");
}

}  // namespace
}  // namespace tiltrix::cli
