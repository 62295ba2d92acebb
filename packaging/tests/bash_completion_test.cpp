// The installed bash completion, run by bash itself as a Tab key would: COMP_WORDS and
// COMP_CWORD set, the function the file registered for the program called, COMPREPLY read.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "installed_layout.h"
#include "module_ids.h"
#include "packaging_test_support.h"

namespace tiltrix::packaging {
namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// The file is named after the program alone, with no extension.
fs::path CompletionPath(std::string_view program) {
    return fs::path(kDataDir) / "bash-completion/completions" / program;
}

// A working folder with files to complete, a sysfs of HID interfaces, and a tiltrix-sim
// that lists virtual modules; removed at the end.
class CompletionWorld {
public:
    CompletionWorld() {
        // mkdtemp writes the chosen name over the six X's, so the pattern has to be a writable
        // string of our own.
        std::string pattern = (fs::temp_directory_path() / "tiltrix-completion-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw fs::filesystem_error("mkdtemp", {});
        root_ = pattern;
        fs::create_directories(WorkingFolder() / "readings");
        Write(WorkingFolder() / "project.cfg", "");
        Write(WorkingFolder() / "notes.txt", "");

        // Two interfaces of one module, a Pointrix, and what is not a module of ours.
        AddInterface(0, kModuleVendorId, kTiltrixProductId, "TX000001");
        AddInterface(1, kModuleVendorId, kTiltrixProductId, "TX000001");
        AddInterface(2, kModuleVendorId, kPointrixProductId, "PX1");
        // Flipping the lowest bit gives a vendor id that is sure to differ from ours, while the
        // product id matches; the vendor alone must rule this one out.
        AddInterface(3, static_cast<std::uint16_t>(kModuleVendorId ^ 0x1), kTiltrixProductId,
                     "FOREIGN");
        // The reverse case: our vendor id with a product seven above the Pointrix's, so matching
        // on the vendor alone would wrongly offer it.
        AddInterface(4, kModuleVendorId, static_cast<std::uint16_t>(kPointrixProductId + 7),
                     "OTHERPRODUCT");
        // This serial and the empty one below are missing from kAttachedSerials on purpose: a
        // serial with a space in it, or none at all, must not be offered.
        AddInterface(5, kModuleVendorId, kTiltrixProductId, "TWO WORDS");
        AddInterface(6, kModuleVendorId, kTiltrixProductId, "");
        // A device names itself; its serial must be offered as text, never run or expanded.
        AddInterface(7, kModuleVendorId, kTiltrixProductId, "$(id)");
        AddInterface(8, kModuleVendorId, kTiltrixProductId, kShellCodeSerial);
        AddInterface(9, kModuleVendorId, kTiltrixProductId, "TX4*");

        fs::create_directories(FakeBin());
        const fs::path sim = FakeBin() / "tiltrix-sim";
        // Answers only to "list" and fails on anything else. VX1 is plugged and VX2 is not, so
        // tiltrix is expected to offer VX1 alone, while "tiltrix-sim plug" offers both.
        Write(sim,
              "#!/bin/sh\n"
              "[ \"$1\" = list ] || exit 1\n"
              "echo 'VX1 Tiltrix plugged 0.000 0.000 1.000 none'\n"
              "echo 'VX2 Pointrix unplugged 0.000 0.000 1.000 slow 300'\n");
        // The shell finds the script through PATH only if it is executable.
        fs::permissions(sim, fs::perms::owner_all);
    }
    ~CompletionWorld() {
        // The overload with an error code does not throw when removal fails, which a destructor
        // must not do.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    // A copy would remove the same folder a second time, or while the other object still uses it.
    CompletionWorld(const CompletionWorld&) = delete;
    CompletionWorld& operator=(const CompletionWorld&) = delete;

    // A serial that runs a command when the shell reads it unquoted.
    static constexpr char kShellCodeSerial[] = "TX1$(touch${IFS}PWN)";

    fs::path WorkingFolder() const { return root_ / "work"; }
    fs::path HidrawClass() const { return root_ / "sys/class/hidraw"; }
    fs::path FakeBin() const { return root_ / "bin"; }

    // What the program's completion offers for `words`, the last one being typed, sorted.
    // The real modules come from this world's sysfs instead of the machine's.
    Words Complete(std::string_view program, const Words& words) const {
        // Each step that can fail has its own exit code, 90 to 94, so a failed run tells which
        // step broke. The fake folder comes first in PATH to hide any installed tiltrix-sim, and
        // the cd makes file names complete from the working folder.
        std::string script = "cd " + ShellQuoted(WorkingFolder().string()) + " || exit 90\n" +
                             "PATH=" + ShellQuoted(FakeBin().string()) + ":$PATH\n" + "source " +
                             ShellQuoted(CompletionPath(program).string()) + " || exit 91\n";
        // Takes the source of the function as bash prints it, replaces each /sys/class/hidraw in
        // it with this world's folder, and defines it again. It has to come after the completion
        // file is sourced, which would otherwise put the real path back. A file that does not
        // define the function skips this step.
        script +=
            "if declare -F _tiltrix_attached_serials >/dev/null; then\n"
            "  body=$(declare -f _tiltrix_attached_serials)\n"
            "  eval \"${body//\\/sys\\/class\\/hidraw/" +
            ShellQuoted(HidrawClass().string()) +
            "}\"\n"
            "fi\n";
        // "complete -p" prints the registration as a command, and the word after -F in it is the
        // function to call. Reading it here tests the registration too, and keeps the function's
        // name out of the test.
        script += "spec=$(complete -p -- " + ShellQuoted(program) + ") || exit 92\n" +
                  "[[ $spec =~ -F\\ ([^ ]+) ]] || exit 93\n" + "completer=${BASH_REMATCH[1]}\n";
        // The program is word 0, so the index of the last word equals words.size(): {"show",
        // "TX0"} gives COMP_WORDS=(tiltrix show TX0) and COMP_CWORD=2.
        script += "COMP_WORDS=(" + ShellQuoted(program);
        for (const std::string& word : words) script += " " + ShellQuoted(word);
        script += ")\nCOMP_CWORD=" + std::to_string(words.size()) + "\n";
        // Bash passes the function the program, the word being typed and the word before it, here
        // tiltrix, TX0 and show. With a single word the one before it is the program itself.
        // `words` must not be empty, since back() is taken from it.
        script += "\"$completer\" " + ShellQuoted(program) + " " + ShellQuoted(words.back()) + " " +
                  ShellQuoted(words.size() > 1 ? words[words.size() - 2] : program) +
                  " || exit 94\n"
                  "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
        // Without these two options the startup files of whoever runs the tests could change the
        // result.
        const CommandResult run =
            RunCommand(ShellQuoted(kBash) + " --norc --noprofile -c " + ShellQuoted(script));
        EXPECT_EQ(run.exitCode, 0) << program << " " << ::testing::PrintToString(words);
        Words offered;
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);) {
            // With nothing in COMPREPLY, printf still prints one empty line; dropping it makes "no
            // offers" an empty list.
            if (!line.empty()) offered.push_back(line);
        }
        // Byte order, so expected lists must be written in it too: "VX1" comes before a word that
        // starts with a backslash, and "-" before "notes.txt".
        std::sort(offered.begin(), offered.end());
        return offered;
    }

private:
    static void Write(const fs::path& path, const std::string& text) {
        std::ofstream(path) << text;
    }
    // Writes the one file an interface has here, hidrawN/device/uevent. Interfaces that share a
    // serial stand for one module, which must be offered once.
    void AddInterface(int number, std::uint16_t vendor, std::uint16_t product,
                      const std::string& serial) {
        const fs::path device = HidrawClass() / ("hidraw" + std::to_string(number)) / "device";
        fs::create_directories(device);
        // The text takes 22 characters: four digits, a colon, eight digits, a colon and eight
        // more.
        char id[32];
        // As the kernel writes it: bus, vendor and product in upper-case hex.
        std::snprintf(id, sizeof id, "0003:%08X:%08X", vendor, product);
        Write(device / "uevent", "DRIVER=hid-generic\nHID_ID=" + std::string(id) +
                                     "\nHID_NAME=Module\nHID_UNIQ=" + serial +
                                     "\nMODALIAS=hid:b0003g0001\n");
    }

    fs::path root_;
};

// The world is a member, so each test gets a fresh folder and cannot see files left by another. It
// is built before SetUp runs, even for a test that is then skipped.
class BashCompletion : public ::testing::Test {
protected:
    void SetUp() override {
        if (kBash.empty()) GTEST_SKIP() << "bash is not installed";
    }
    CompletionWorld world;
};

// One command line and its expected offers. `words` leaves out the program and ends with the word
// being typed, which may be empty; `offered` must be sorted as Complete sorts, and is empty where
// nothing fits.
struct CompletionCase {
    std::string_view program;
    Words words;
    Words offered;
};

// GoogleTest finds this by argument-dependent lookup, so PrintToString shows a case as its command
// line.
void PrintTo(const CompletionCase& c, std::ostream* out) {
    *out << c.program << " " << ::testing::PrintToString(c.words);
}

// As they go on the command line: quoted where the shell would act on them.
const Words kAttachedSerials = {"PX1",    "TX000001", "TX1\\$\\(touch\\$\\{IFS\\}PWN\\)",
                                "TX4\\*", "VX1",      "\\$\\(id\\)"};
// Folders are offered as well as files, and without a slash at the end.
const Words kFiles = {"notes.txt", "project.cfg", "readings"};

// An empty last word asks for everything its place takes, and a prefix narrows that down. The rows
// also fix how many serials a command takes: "show" offers none after the first, while "program"
// goes on offering them. An option's value is not taken for a serial: nothing is offered right
// after --wait-busy, but once "5" is given, "P" completes to PX1.
TEST_F(BashCompletion, OffersWhatEachPlaceOfTheCommandLineTakes) {
    const CompletionCase cases[] = {
        {"tiltrix", {"pro"}, {"program"}},
        {"tiltrix", {"--v"}, {"--version"}},
        {"tiltrix", {"show", ""}, kAttachedSerials},
        {"tiltrix", {"show", "TX0"}, {"TX000001"}},
        {"tiltrix", {"show", "TX4"}, {"TX4\\*"}},
        {"tiltrix", {"show", "\\$"}, {"\\$\\(id\\)"}},
        {"tiltrix", {"show", "TX000001", ""}, {}},
        {"tiltrix", {"show", "TX000001", "--e"}, {"--eeprom"}},
        {"tiltrix", {"write", "TX000001", "p"}, {"project.cfg"}},
        {"tiltrix", {"save", "TX000001", ""}, kFiles},
        {"tiltrix", {"program", ""}, kFiles},
        {"tiltrix", {"program", "project.cfg", ""}, kAttachedSerials},
        {"tiltrix", {"program", "project.cfg", "PX1", ""}, kAttachedSerials},
        {"tiltrix", {"program", "project.cfg", "--wait-busy", "5", "P"}, {"PX1"}},
        {"tiltrix", {"program", "project.cfg", "--wait-busy", ""}, {}},
        {"tiltrix", {"program", "project.cfg", "--results", "n"}, {"notes.txt"}},
        {"tiltrix", {"program", "--all", "p"}, {"project.cfg"}},
        {"tiltrix", {"verify", "project.cfg", "V"}, {"VX1"}},
        {"tiltrix", {"wait", ""}, kAttachedSerials},
        {"tiltrix", {"record", "TX000001", "--format", ""}, {"csv", "log"}},
        {"tiltrix", {"record", "TX000001", "--time", ""}, {"unix"}},
        {"tiltrix", {"record", "TX000001", "--seconds", ""}, {}},
        {"tiltrix",
         {"record", "TX000001", "--out", ""},
         {"-", "notes.txt", "project.cfg", "readings"}},
        {"tiltrix", {"record", "--seconds", "3", ""}, kAttachedSerials},
        {"tiltrix", {"help", "se"}, {"selftest"}},
        {"tiltrix", {"nonsense", ""}, {}},
        {"tiltrix-sim", {"st"}, {"start", "stop"}},
        {"tiltrix-sim", {"start", "--"}, {"--modules", "--pointrix", "--serial"}},
        {"tiltrix-sim", {"start", "--modules", ""}, {}},
        {"tiltrix-sim", {"plug", ""}, {"VX1", "VX2"}},
        {"tiltrix-sim", {"tilt", "VX2", ""}, {}},
        {"tiltrix-sim", {"fault", "VX1", "s"}, {"selftest-fail", "selftest-pass", "slow"}},
        {"tiltrix-sim", {"fault", "VX1", "slow", ""}, {}},
    };
    // A mismatch does not end the loop, so one run reports each row that is wrong.
    for (const CompletionCase& c : cases) {
        EXPECT_EQ(world.Complete(c.program, c.words), c.offered) << ::testing::PrintToString(c);
    }
}

// What the completion puts on the command line is what the user then runs: each serial
// offered must reach tiltrix as that one serial, with nothing run and nothing expanded.
TEST_F(BashCompletion, ASerialOnTheCommandLineIsTheDevicesSerialAndNothingElse) {
    // The serials as the devices report them, without the backslashes that the completion adds.
    // VX1 comes from the fake tiltrix-sim.
    const Words serials = {"$(id)", "PX1", "TX000001", CompletionWorld::kShellCodeSerial,
                           "TX4*",  "VX1"};
    const Words offered = world.Complete("tiltrix", {"show", ""});
    ASSERT_EQ(offered.size(), serials.size()) << ::testing::PrintToString(offered);
    Words received;
    // The word goes into the script without quotes, so that bash parses it as typed. "set --"
    // turns the result into arguments, and the script prints their number and the first one: TX4\*
    // must give "1|TX4*", while a bare TX4* would expand to TX4-found.
    for (const std::string& word : offered) {
        // The word as Enter hands the line to the shell, beside a file that TX4* would find.
        const std::string script = "cd " + ShellQuoted(world.WorkingFolder().string()) +
                                   " || exit 90\n: >TX4-found\nset -- " + word +
                                   "\nrm -f TX4-found\nprintf '%s|%s' \"$#\" \"$1\"\n";
        const CommandResult run =
            RunCommand(ShellQuoted(kBash) + " --norc --noprofile -c " + ShellQuoted(script));
        EXPECT_EQ(run.exitCode, 0) << word;
        EXPECT_EQ(run.output.substr(0, 2), "1|") << word << " is not one word: " << run.output;
        // Cuts at the first bar, which follows the count, so a bar within a serial would be kept.
        received.push_back(run.output.substr(run.output.find('|') + 1));
    }
    // The offers were sorted with their backslashes, which puts "$(id)" last; without them it
    // sorts first, so both sides are sorted again before comparing.
    std::sort(received.begin(), received.end());
    Words expected = serials;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(received, expected);
    // Both the completion run and the runs above work in this folder, so a touch started by the
    // serial in either would leave its file here.
    EXPECT_FALSE(fs::exists(world.WorkingFolder() / "PWN")) << "a serial ran as shell code";
}

// Each command and option in the program's own help can be completed, so the completion
// keeps up with the program.
class CompletionOfInstalledCommand : public ::testing::TestWithParam<std::string_view> {
protected:
    void SetUp() override {
        if (kBash.empty()) GTEST_SKIP() << "bash is not installed";
    }
    CompletionWorld world;
};

TEST_P(CompletionOfInstalledCommand, OffersEveryCommandAndOptionOfTheProgramsHelp) {
    const std::string_view program = GetParam();
    const auto synopses = InstalledHelpSynopses(program);
    // An empty list also means that --help failed; without this check the loop would have nothing
    // to test and would pass.
    ASSERT_FALSE(synopses.empty()) << program << " --help names no command";
    // An empty first word must bring up the program's own options along with its commands, as both
    // are looked up in this list.
    const Words commands = world.Complete(program, {""});
    for (const HelpSynopsis& synopsis : synopses) {
        const auto offered = [&](const std::string& word, const Words& offers) {
            return std::find(offers.begin(), offers.end(), word) != offers.end();
        };
        // A synopsis without a command, such as one for --version, has its options in the place of
        // the first word.
        if (synopsis.command.empty()) {
            for (const std::string& option : synopsis.options) {
                EXPECT_TRUE(offered(option, commands)) << option;
            }
            continue;
        }
        EXPECT_TRUE(offered(synopsis.command, commands)) << synopsis.command;
        // Saves starting bash for a command whose help shows no options.
        if (synopsis.options.empty()) continue;
        // Typing "--" after the command asks for that command's options rather than its serials or
        // files.
        const Words options = world.Complete(program, {synopsis.command, "--"});
        for (const std::string& option : synopsis.options) {
            EXPECT_TRUE(offered(option, options)) << synopsis.command << " " << option;
        }
    }
}

// Test names may not hold a hyphen, so tiltrix-sim becomes tiltrix_sim.
INSTANTIATE_TEST_SUITE_P(Suite, CompletionOfInstalledCommand, ::testing::ValuesIn(kCommands),
                         [](const auto& test) { return TestName(test.param); });

}  // namespace
}  // namespace tiltrix::packaging
