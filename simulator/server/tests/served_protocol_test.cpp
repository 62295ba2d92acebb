/*
 * Checks the text form in which client and server exchange requests, answers and data, mostly by
 * encoding a value, decoding it and comparing. LineFramer cuts a byte stream at newlines,
 * DecodeLine and EncodeLine convert between one line and its verb, sequence number and arguments,
 * and further codecs turn typed values into argument tokens and back. The rejection lists matter
 * as much as the round trips, because malformed input has to come back as an empty result and not
 * as a guessed value.
 */
#include "platform/hid/served/served_protocol.h"

#include <gtest/gtest.h>

#include <random>

namespace tiltrix::served {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One message in both forms. The name becomes part of the test's name through the generator at the
// end of INSTANTIATE_TEST_SUITE_P, so GoogleTest needs it unique and free of spaces and
// punctuation.
struct LineCase {
    const char* name;
    std::string text;  // without '\n'
    Line line;
};

class LineCodec : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineCodec, EncodesAndDecodesBothWays) {
    const auto& param = GetParam();
    // The two directions differ at the line end: EncodeLine adds the newline, while DecodeLine
    // takes the text without it.
    EXPECT_EQ(EncodeLine(param.line), param.text + "\n");
    EXPECT_EQ(DecodeLine(param.text), param.line);
}

// Every cut of a valid line is either no line or a line of its own; none crashes.
TEST_P(LineCodec, TruncatedLinesNeverCrash) {
    const auto& text = GetParam().text;
    for (std::size_t length = 0; length < text.size(); ++length) {
        // Cutting one character off "OPEN 7 sim-2.1" leaves a valid line with the argument
        // "sim-2.", whereas a cut just after "7 " ends in a space and decodes to nothing.
        const auto decoded = DecodeLine(std::string_view(text).substr(0, length));
        if (decoded) {
            EXPECT_EQ(EncodeLine(*decoded), text.substr(0, length) + "\n");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Messages, LineCodec,
    ::testing::Values(
        LineCase{"List", "LIST 1", {"LIST", 1, {}}},
        LineCase{"Interfaces", "OK 1 sim-1.0 sim-1.1", {"OK", 1, {"sim-1.0", "sim-1.1"}}},
        LineCase{"Open", "OPEN 7 sim-2.1", {"OPEN", 7, {"sim-2.1"}}},
        LineCase{"Write", "WRITE 8 0082940000", {"WRITE", 8, {"0082940000"}}},
        LineCase{"Read", "READ 4294967295 300 9", {"READ", 4294967295u, {"300", "9"}}},
        LineCase{"Notice", "CHANGED 0 2", {"CHANGED", 0, {"2"}}},
        LineCase{"Error", "ERR 3 no such interface", {"ERR", 3, {"no", "such", "interface"}}},
        LineCase{"Gravity",
                 "GRAVITY 5 TX000001 -0.5 0.25 1e-05",
                 {"GRAVITY", 5, {"TX000001", "-0.5", "0.25", "1e-05"}}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(LineDecoding, RejectsWhatIsNotALine) {
    // The entry with the explicit length 10 keeps its embedded zero byte, where a plain literal
    // would end. The last entry is seven characters over kMaxLineLength.
    const std::vector<std::string> garbage = {
        "",
        "LIST",             // no sequence number
        "LIST x",           // sequence number not a number
        "LIST -1",          // nor a signed one
        "LIST 4294967296",  // nor one too large
        "LIST  1",          // empty token
        "LIST 1 ",          // trailing space
        "LIST\t1",          // not a space
        "LIST 1 a\rb",      // control character
        "WRITE 1 \xff",     // not ASCII
        std::string("LIST 1 a\0b", 10),
        "LIST 1 " + std::string(kMaxLineLength, 'a'),
    };
    for (const auto& text : garbage) EXPECT_FALSE(DecodeLine(text)) << text;
}

TEST(LineDecoding, RandomBytesNeverCrash) {
    std::mt19937 random(7);
    // The distribution is over int because the standard does not define uniform_int_distribution
    // for character types.
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<std::size_t> length(0, 40);
    int decoded = 0;
    for (int round = 0; round < 2000; ++round) {
        std::string text(length(random), '\0');
        for (char& c : text) c = static_cast<char>(byte(random));
        // Mostly garbage, sometimes a line; what decodes must encode back to the same text.
        if (const auto line = DecodeLine(text)) {
            ++decoded;
            EXPECT_EQ(EncodeLine(*line), text + "\n");
        }
    }
    // The count is only reported, so the test also passes when no random string decodes.
    SUCCEED() << decoded << " random strings were lines";
}

TEST(LineEncoding, ArgumentsCannotForgeALine) {
    // The space and the newline inside the first argument each become '?', so "STOP 3" cannot
    // arrive as a request of its own. The empty argument becomes "-", since two spaces in a row
    // would not decode.
    const Line line{"ADD", 2, {"TX 1\nSTOP 3", ""}};
    const std::string text = EncodeLine(line);
    EXPECT_EQ(text, "ADD 2 TX?1?STOP?3 -\n");
}

TEST(ErrorLines, CarryTheReasonAsWords) {
    // The reason is split at whitespace into one argument per word, and ErrorReason joins them
    // with single spaces. The double space and the newline are therefore lost on the way.
    const Line line = ErrorLine(9, "a simulator is  already\nrunning");
    EXPECT_EQ(EncodeLine(line), "ERR 9 a simulator is already running\n");
    EXPECT_EQ(ErrorReason(line), "a simulator is already running");
}

// A request can be nearly a line long; a reason that quotes it must still make a line the
// client can take, or the client hears no answer at all.
TEST(ErrorLines, QuotingALongRequestStillFitsALine) {
    // The reason is 29 characters plus the serial, and "ERR 4294967295 " adds 15, so uncut the
    // line would be 24 characters over the limit.
    const std::string serial(kMaxLineLength - 20, 'S');
    const Line line = ErrorLine(4294967295u, "no module with serial number " + serial);
    const std::string text = EncodeLine(line);
    // The extra one is the newline, which kMaxLineLength does not count.
    ASSERT_LE(text.size(), kMaxLineLength + 1);
    const auto decoded = DecodeLine(std::string_view(text).substr(0, text.size() - 1));
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(ErrorReason(*decoded).starts_with("no module with serial number SSS"));
}

TEST(LineFraming, CutsAStreamIntoLinesWhateverTheChunks) {
    LineFramer framer;
    // "OK 1 sim" has no newline yet, so Next holds it back and returns nullopt until the next
    // Append completes it.
    framer.Append("LIST 1\nOK 1 sim");
    EXPECT_EQ(framer.Next(), "LIST 1");
    EXPECT_EQ(framer.Next(), std::nullopt);
    framer.Append("-1.0\n\nOK");
    EXPECT_EQ(framer.Next(), "OK 1 sim-1.0");
    // Two newlines in a row give an empty line, which is distinct from nullopt, the sign that no
    // complete line is waiting.
    EXPECT_EQ(framer.Next(), "");
    EXPECT_EQ(framer.Next(), std::nullopt);
    EXPECT_FALSE(framer.Overflowed());
}

TEST(LineFraming, AnEndlessLineOverflows) {
    LineFramer framer;
    // An unfinished line of exactly kMaxLineLength characters is still allowed; the next character
    // tips it over.
    framer.Append(std::string(kMaxLineLength, 'a'));
    EXPECT_FALSE(framer.Overflowed());
    framer.Append("a");
    EXPECT_TRUE(framer.Overflowed());
    EXPECT_EQ(framer.Next(), std::nullopt);
}

TEST(ByteStrings, TravelAsHex) {
    EXPECT_EQ(EncodeBytes(Bytes{0x00, 0x82, 0xAB, 0xFF}), "0082abff");
    // No bytes travel as "-", because an empty token cannot stand in a line.
    EXPECT_EQ(EncodeBytes(Bytes{}), "-");
    EXPECT_EQ(DecodeBytes("0082ABff"), (Bytes{0x00, 0x82, 0xAB, 0xFF}));
    EXPECT_EQ(DecodeBytes("-"), Bytes{});
    for (const char* bad : {"", "0", "0g", "-0", "+1", "0x12"})
        EXPECT_FALSE(DecodeBytes(bad)) << bad;
    // Two digits make a byte, so this is one byte more than kMaxReportLength.
    EXPECT_FALSE(DecodeBytes(std::string(2 * kMaxReportLength + 2, '0')));
}

TEST(Numbers, DecodeOnlyWhatFits) {
    // The second argument is the largest value accepted, itself included.
    EXPECT_EQ(DecodeNumber("65535", 65535), 65535u);
    EXPECT_FALSE(DecodeNumber("65536", 65535));
    for (const char* bad : {"", "-1", "+1", "1.0", "0x1", "1 "}) {
        EXPECT_FALSE(DecodeNumber(bad, 100)) << bad;
    }
    // The comparison is exact: EncodeReal has to write enough digits to restore the very same
    // double.
    EXPECT_EQ(DecodeReal(EncodeReal(-0.1)), -0.1);
    for (const char* bad : {"", "inf", "nan", "-inf", "1e999", "1,5", "one"}) {
        EXPECT_FALSE(DecodeReal(bad)) << bad;
    }
}

TEST(Facts, RoundTripWithAndWithoutSerial) {
    const std::vector<InterfaceFacts> cases = {
        {{0xF7A1, 0x0301}, {9, 9}, u"TX000001"},
        {{0xF7A1, 0x0302}, {7, 0}, std::nullopt},
        {{0x0001, 0xFFFF}, {4096, 1}, std::u16string(u"\u00e9\u4e2d")},
    };
    for (const auto& facts : cases) {
        const auto tokens = EncodeFacts(facts);
        ASSERT_EQ(tokens.size(), kFactsTokens);
        EXPECT_EQ(DecodeFacts(tokens), facts);
    }
    // Each UTF-16 unit takes four hex digits, high digits first: 'T' is 0054 and '1' is 0031, so
    // eight units give 32 digits.
    EXPECT_EQ(EncodeFacts(cases[0])[4], "00540058003000300030003000300031");
}

TEST(Facts, RejectMalformedTokens) {
    // Besides wrong token counts, these go one past a limit (65536 for 16 bits, 4097 where 4096
    // round-trips above) or break the serial: "005" is no whole group of four digits and "00zz" is
    // not hex.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"1", "2", "9", "9"},
        {"1", "2", "9", "9", "-", "extra"},
        {"65536", "2", "9", "9", "-"},
        {"1", "2", "4097", "9", "-"},
        {"1", "2", "9", "9", "005"},
        {"1", "2", "9", "9", "00zz"},
    };
    for (const auto& tokens : bad) EXPECT_FALSE(DecodeFacts(tokens));
}

TEST(ReadOutcomes, RoundTripEveryStatus) {
    const std::vector<ReadOutcome> cases = {
        {hid::ReadStatus::Ok, {0x00, 0x82, 0x8C, 0x5A}},
        {hid::ReadStatus::TimedOut, {}},
        {hid::ReadStatus::Cancelled, {}},
        {hid::ReadStatus::Failed, {}},
    };
    for (const auto& outcome : cases) {
        EXPECT_EQ(DecodeReadOutcome(EncodeReadOutcome(outcome)), outcome);
    }
    // Bytes belong to a successful read and only there: "ok" needs at least one byte, so "-" is
    // rejected, and a timeout must not carry any.
    const std::vector<std::vector<std::string>> bad = {
        {}, {"ok"}, {"ok", "-"}, {"ok", "0g"}, {"timeout", "00"}, {"later"}};
    for (const auto& tokens : bad) EXPECT_FALSE(DecodeReadOutcome(tokens));
}

TEST(ModuleSummaries, RoundTripAndRejectBrokenGroups) {
    const std::vector<ModuleSummary> modules = {
        {"TX000001", "tiltrix", true, 0.0, 0.5, 0.866, "none"},
        {"PX1", "pointrix", false, -1.0, 0.0, 0.0, "slow 200-450 + drop 5 + selftest-fail"},
    };
    EXPECT_EQ(DecodeSummaries(EncodeSummaries(modules)), modules);
    EXPECT_EQ(EncodeSummaries(modules).back(), "slow%20200-450%20+%20drop%205%20+%20selftest-fail");
    EXPECT_EQ(DecodeSummaries(std::vector<std::string>{}), std::vector<ModuleSummary>{});

    // Seven tokens describe one module, so dropping the last leaves the second group incomplete.
    // Each later case encodes afresh, so that a rejection can come only from the one token it
    // changes.
    auto tokens = EncodeSummaries(modules);
    tokens.pop_back();
    EXPECT_FALSE(DecodeSummaries(tokens));
    tokens = EncodeSummaries(modules);
    tokens[1] = "joystick";
    EXPECT_FALSE(DecodeSummaries(tokens));
    tokens = EncodeSummaries(modules);
    tokens[3] = "nan";
    EXPECT_FALSE(DecodeSummaries(tokens));
    tokens = EncodeSummaries(modules);
    tokens[6] = "slow%2";
    EXPECT_FALSE(DecodeSummaries(tokens));
}

TEST(Texts, TravelAsOneTokenWithTheirSpaces) {
    struct Case {
        std::string text;
        std::string token;
    };
    // Escaping '%' itself keeps the text reversible: a literal "%20" becomes "%2520" and decodes
    // to "%20" again, not to a space.
    const Case cases[] = {
        {"none", "none"},
        {"slow 200-450 + drop 5", "slow%20200-450%20+%20drop%205"},
        {"100% sure", "100%25%20sure"},
        {" %20 ", "%20%2520%20"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeText(c.text), c.token);
        EXPECT_TRUE(IsToken(c.token)) << c.token;
        EXPECT_EQ(DecodeText(c.token), c.text);
    }
    EXPECT_EQ(EncodeText("tab\there"), "tab?here");
    EXPECT_EQ(DecodeText("%41%7e%7E"), "A~~") << "any printable character may be escaped";
    // Escapes for unprintable characters such as %0a are rejected too, so a decoded text cannot
    // smuggle in a newline.
    for (const char* bad : {"%", "%2", "a%g0", "%0a", "%7f", "%ff", "%%20"}) {
        EXPECT_FALSE(DecodeText(bad)) << bad;
    }
}

}  // namespace
}  // namespace tiltrix::served
