/*
 * Checks how a command line is turned into either an Invocation or a UsageError, the two outcomes
 * that ParseCommandLine returns in one variant. A table of refused lines checks the reason given
 * for each, and the tests after it check the fields that accepted lines fill in. The last test
 * holds the general and the per-command help against the list of commands. It all works on plain
 * strings, so no module, clock or file is needed.
 */
#include "tools/tiltrix/command_line.h"

#include <gtest/gtest.h>

#include "tools/tiltrix/help_texts.h"

namespace tiltrix::cli {
namespace {

// The arguments come without the program's name, so the first is normally the command. The reason
// is only a part of the message, which leaves the rest of the wording free to change.
struct UsageCase {
    std::vector<std::string> arguments;
    std::string reasonPart;
};

// Has no state of its own; it only lets each row of the table run, and fail, as a separate test.
class UsageErrorTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrorTest, IsRefusedWithItsReason) {
    // Kept in a local because get_if returns a pointer into it.
    const auto parsed = ParseCommandLine(GetParam().arguments);
    const auto* error = std::get_if<UsageError>(&parsed);
    // Has to stop the test here, as the next line follows the pointer; it is null when the line
    // was wrongly accepted.
    ASSERT_NE(error, nullptr);
    EXPECT_NE(error->message.find(GetParam().reasonPart), std::string::npos) << error->message;
}

// Rows that differ in one word mark the limits: --wait-busy refuses -1 and 86401, while 0 and
// 86400 are accepted in a later test; --seconds has to be above 0. "inf" and "nan" are there
// because common number parsers accept them. Where a row expects a quoted word, such as "not
// '1.5'", the message must repeat what the user typed. A new option or rule needs its row here.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrorTest,
    ::testing::Values(
        UsageCase{{}, "no command"}, UsageCase{{"flash"}, "unknown command 'flash'"},
        UsageCase{{"show"}, "takes 1 operand(s), not 0"},
        UsageCase{{"show", "A", "B"}, "usage: tiltrix show SERIAL"},
        UsageCase{{"list", "--eeprom"}, "does not take --eeprom"},
        UsageCase{{"program", "p.cfg", "--all", "--watch"}, "do not go together"},
        UsageCase{{"program"}, "takes at least 1 operand(s), not 0"},
        UsageCase{{"program", "p.cfg", "TX1", "--all"}, "serials and --all"},
        UsageCase{{"program", "p.cfg", "TX1", "--watch"}, "serials and --all"},
        UsageCase{{"program", "p.cfg", "TX1", "TX2", "TX1"}, "TX1 is given twice"},
        UsageCase{{"program", "p.cfg", "--count", "2"}, "--count needs --watch"},
        UsageCase{{"program", "p.cfg", "--watch", "--count", "0"}, "not '0'"},
        UsageCase{{"program", "p.cfg", "--watch", "--count", "1.5"}, "not '1.5'"},
        UsageCase{{"program", "p.cfg", "--results"}, "needs a value"},
        UsageCase{{"save", "TX1", "p.cfg", "--lenient"}, "does not take --lenient"},
        UsageCase{{"record", "TX1"}, "needs --seconds"},
        UsageCase{{"record", "TX1", "--seconds"}, "needs a value"},
        UsageCase{{"record", "TX1", "--seconds", "abc"}, "not 'abc'"},
        UsageCase{{"record", "TX1", "--seconds", "-1"}, "above 0"},
        UsageCase{{"record", "TX1", "--seconds", "inf"}, "not 'inf'"},
        UsageCase{{"record", "TX1", "--seconds", "2", "--format", "xml"}, "csv or log, not 'xml'"},
        UsageCase{{"help", "flash"}, "one known command"},
        UsageCase{{"show", "TX1", "--wait-busy"}, "needs a value"},
        UsageCase{{"show", "TX1", "--wait-busy", "-1"}, "from 0 up to 86400"},
        UsageCase{{"show", "TX1", "--wait-busy", "86401"}, "not '86401'"},
        UsageCase{{"show", "TX1", "--wait-busy", "nan"}, "not 'nan'"},
        UsageCase{{"list", "--wait-busy", "1"}, "does not take --wait-busy"},
        UsageCase{{"record", "TX1", "--seconds", "1", "--wait-busy", "1"},
                  "does not take --wait-busy"},
        UsageCase{{"verify", "p.cfg"}, "takes at least 2 operand(s), not 1"},
        UsageCase{{"wait", "A", "B"}, "takes 0 to 1 operand(s), not 2"},
        UsageCase{{"wait", "--timeout", "-1"}, "from 0 up to 86400, not '-1'"},
        UsageCase{{"wait", "--timeout"}, "needs a value"},
        UsageCase{{"record", "TX1", "--seconds", "1", "--time", "local"},
                  "start or unix, not 'local'"},
        UsageCase{{"record", "TX1", "--seconds", "1", "--time", "unix", "--format", "log", "--out",
                   "r.log"},
                  "--time is for csv"},
        UsageCase{{"record", "TX1", "--seconds", "1", "--json"}, "--json needs --out"},
        UsageCase{{"record", "TX1", "--seconds", "1", "--json", "--out", "-"},
                  "--json needs --out"},
        UsageCase{{"--version", "list"}, "--version takes nothing more"},
        UsageCase{{"help", "--json"}, "one known command"}));

// Options stand before and after the operand on purpose: "TX1" follows the value of --seconds and
// must not be taken for part of it, nor must "2.5" be taken for an operand.
TEST(CommandLineTest, TakesOperandsAndOptionsInAnyOrder) {
    const auto parsed =
        ParseCommandLine({"record", "--seconds", "2.5", "TX1", "--format", "log", "--out", "f"});
    const auto* invocation = std::get_if<Invocation>(&parsed);
    ASSERT_NE(invocation, nullptr);
    EXPECT_EQ(invocation->command, "record");
    EXPECT_EQ(invocation->operands, std::vector<std::string>{"TX1"});
    // 2.5 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(invocation->seconds, 2.5);
    EXPECT_EQ(invocation->format, RecordFormat::Log);
    EXPECT_EQ(invocation->outFile, "f");

    const auto watching = ParseCommandLine({"program", "p.cfg", "--watch", "--count", "3", "--json",
                                            "--lenient", "--results", "r.jsonl"});
    const auto* watch = std::get_if<Invocation>(&watching);
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(watch->count, 3);
    EXPECT_TRUE(watch->json && watch->lenient && watch->watch);
    EXPECT_EQ(watch->resultsFile, "r.jsonl");
    const auto chosen = ParseCommandLine({"program", "p.cfg", "TX1", "TX2"});
    // Checked first, since std::get would throw if the line had been refused.
    ASSERT_NE(std::get_if<Invocation>(&chosen), nullptr);
    // The config file and the serials share one list, with the file in front, so their order must
    // be kept.
    EXPECT_EQ(std::get<Invocation>(chosen).operands,
              (std::vector<std::string>{"p.cfg", "TX1", "TX2"}));

    // Both ends of the allowed range and a fraction between them. The option stands before the
    // operand here, so its value must not be mistaken for the config file.
    for (const char* seconds : {"0", "2.5", "86400"}) {
        const auto waiting = ParseCommandLine({"program", "--wait-busy", seconds, "p.cfg"});
        const auto* program = std::get_if<Invocation>(&waiting);
        ASSERT_NE(program, nullptr) << seconds;
        EXPECT_EQ(program->waitBusySeconds, std::stod(seconds));
    }
}

// Both spellings and the help command must set the same flag, with or without another command on
// the line. A bare "show --help" has no serial, so asking for help has to win over the operand
// count.
TEST(CommandLineTest, HelpIsAskedForAnywhere) {
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"help"}, {"show", "--help"}, {"help", "show"}}) {
        const auto parsed = ParseCommandLine(arguments);
        const auto* invocation = std::get_if<Invocation>(&parsed);
        ASSERT_NE(invocation, nullptr) << arguments[0];
        EXPECT_TRUE(invocation->help);
    }
    // Here "help" is the command and also the one asked about, so its name must be kept in the
    // invocation.
    for (const char* asking : {"--help", "-h"}) {
        const auto parsed = ParseCommandLine({"help", asking});
        const auto* invocation = std::get_if<Invocation>(&parsed);
        ASSERT_NE(invocation, nullptr) << asking;
        EXPECT_TRUE(invocation->help);
        EXPECT_EQ(invocation->command, "help") << "help's own help";
    }
}

// The accepted counterpart of the operand rows in the usage table: verify with several serials
// after the file, and wait with none or one.
TEST(CommandLineTest, TakesTheOperandsEachCommandAllows) {
    const auto verify = ParseCommandLine({"verify", "p.cfg", "A", "B", "C", "--eeprom", "--json"});
    const auto* verifying = std::get_if<Invocation>(&verify);
    ASSERT_NE(verifying, nullptr);
    EXPECT_EQ(verifying->operands, (std::vector<std::string>{"p.cfg", "A", "B", "C"}));
    EXPECT_TRUE(verifying->eeprom && verifying->json);

    // Only acceptance is checked here. A timeout of 0 is the lowest value allowed, the neighbour
    // of the refused -1.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"wait"}, {"wait", "TX1"}, {"wait", "--timeout", "0"}, {"wait", "TX1", "--json"}}) {
        EXPECT_TRUE(std::holds_alternative<Invocation>(ParseCommandLine(arguments)))
            << arguments.size();
    }
    const auto timed = ParseCommandLine({"wait", "--timeout", "2.5"});
    ASSERT_TRUE(std::holds_alternative<Invocation>(timed));
    EXPECT_EQ(std::get<Invocation>(timed).timeoutSeconds, 2.5);

    // The usage table refuses "--out -" together with --json and --time together with the log
    // format; on their own, as here, both are allowed, and "-" is passed on as it stands.
    const auto record =
        ParseCommandLine({"record", "TX1", "--seconds", "1", "--out", "-", "--time", "unix"});
    ASSERT_TRUE(std::holds_alternative<Invocation>(record));
    EXPECT_EQ(std::get<Invocation>(record).outFile, "-");
    EXPECT_EQ(std::get<Invocation>(record).time, RecordTime::Unix);

    // The one accepted line here without any command; the usage table refuses it as soon as
    // another word follows.
    const auto version = ParseCommandLine({"--version"});
    ASSERT_TRUE(std::holds_alternative<Invocation>(version));
    EXPECT_TRUE(std::get<Invocation>(version).version);
}

TEST(HelpTextTest, NamesEveryCommandAndEachHasItsOwn) {
    const std::string general = GeneralHelp();
    // This list is written out by hand, so a new command is only covered once its name is added.
    for (const char* command : {"list", "show", "write", "save", "program", "selftest", "reset",
                                "record", "verify", "wait", "help"}) {
        EXPECT_NE(general.find(std::string("tiltrix ") + command), std::string::npos) << command;
        // rfind with position 0 looks at the very start only, so a result of 0 means the help
        // begins with this usage line.
        EXPECT_EQ(CommandHelp(command).rfind(std::string("usage: tiltrix ") + command, 0), 0u);
    }
    EXPECT_NE(general.find("64"), std::string::npos) << "the exit statuses are told";
    EXPECT_NE(general.find("75 a module was in use"), std::string::npos);
    EXPECT_NE(general.find("--wait-busy SECONDS"), std::string::npos);
    EXPECT_NE(general.find("141 the reader of standard output went away"), std::string::npos);
    EXPECT_NE(general.find("tiltrix --version"), std::string::npos);
}

}  // namespace
}  // namespace tiltrix::cli
