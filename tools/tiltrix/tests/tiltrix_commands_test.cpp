/*
 * Exercises the tiltrix commands inside the test process: a test adds simulated modules to the
 * fixture's host, calls Run with a command line, then checks the exit status, the text or JSON
 * output, and often the packets the host recorded. Run empties both output streams before it
 * starts, so an expectation sees the latest call alone. Host and clock live on across calls within
 * one test, so register contents and the packet record carry over from one Run to the next. Packet
 * times come from the test clock, which lets the pacing tests compare them exactly.
 */
#include <fstream>
#include <iterator>

#include "modulelink/register_access.h"
#include "regmodel/config_file_writer.h"
#include "tools/tiltrix/json_object.h"
#include "tools/tiltrix/tests/tiltrix_fixture.h"

namespace tiltrix::cli {
namespace {

using std::chrono::milliseconds;

using namespace std::string_literals;

// Binary mode keeps the bytes as given, with no line-end translation. The stream is a temporary
// that closes at the end of the statement, so the content is in the file before the caller runs a
// command on it.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // The empty braces make the end-of-stream iterator. A file that cannot be opened gives an
    // empty vector, not an error, so callers compare the whole content.
    return {std::istreambuf_iterator<char>(file), {}};
}

TEST_F(TiltrixTest, ListShowsEveryModuleItsFamilyAndWhetherItAnswers) {
    host.AddModule({.serial = u"TX1"});
    // A foreign vendor and product: neither listing below may show it, though it sits between two
    // modules that are shown.
    host.AddModule({.vendorId = 0x1234, .productId = 0x5678, .serial = u"STICK"});
    host.AddModule({.productId = kPointrixProductId, .serial = u"PX2"});
    auto silent = host.AddModule({.serial = u"TX3"});
    silent.SetAnswerMode(sim::AnswerMode::NoAnswer);

    // A silent module is a line in the list, not a failure of the command, so the status stays 0.
    EXPECT_EQ(Run({"list"}), 0);
    EXPECT_EQ(OutLines(),
              (std::vector<std::string>{"TX1  Tiltrix  answers", "PX2  Pointrix  answers",
                                        "TX3  Tiltrix  does not answer"}));
    EXPECT_EQ(Run({"list", "--json"}), 0);
    EXPECT_EQ(out.str(),
              "{\"schema\":1,\"event\":\"list\",\"modules\":["
              "{\"serial\":\"TX1\",\"family\":\"Tiltrix\",\"answers\":true},"
              "{\"serial\":\"PX2\",\"family\":\"Pointrix\",\"answers\":true},"
              "{\"serial\":\"TX3\",\"family\":\"Tiltrix\",\"answers\":false}]}\n");
}

TEST_F(TiltrixTest, ListOfNothingIsEmpty) {
    EXPECT_EQ(Run({"list", "--json"}), 0);
    EXPECT_EQ(out.str(), "{\"schema\":1,\"event\":\"list\",\"modules\":[]}\n");
}

// Gives each show test one module, TX9, with known register contents. The module is added while
// the fixture is constructed, after the base class has built the host it comes from; SetUp then
// fills its registers.
class ShowTest : public TiltrixTest {
protected:
    void SetUp() override {
        TiltrixTest::SetUp();
        const std::uint8_t configuration[] = {0x05, 0x0A, 0x00, 0x80, 0x00, 0x10,
                                              0x4A, 0x00, 0x00, 0xEC, 0x80};
        // The eleven bytes go to 0x0B through 0x15 in order, so index 9, 0xEC, lands in 0x14.
        for (std::uint8_t k = 0; k < 11; ++k) {
            module.SetRegister(static_cast<std::uint8_t>(0x0B + k), configuration[k]);
        }
        module.SetRegister(0x08, 0x02);
        module.SetRegister(0x09, 0x84);
        // The offset is split over two registers: 0x80 from 0x1A times 4, plus the top two bits of
        // 0xC5, which are 3, gives 0x203, or 515 in JSON. The remaining bits of 0xC5 give the gain
        // of 5.
        module.SetRegister(0x16, 0xC5);  // X: offset low bits 11, gain 5
        module.SetRegister(0x1A, 0x80);  // X: offset high bits
    }
    sim::SimulatedModule module = host.AddModule({.serial = u"TX9"});
};

TEST_F(ShowTest, ShowsRegistersSettingsCalibrationAndStatus) {
    ASSERT_EQ(Run({"show", "TX9"}), 0) << err.str();
    const auto lines = OutLines();
    // Looks for a whole line anywhere in the output, so the order of the sections is not fixed by
    // this test.
    auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("  0x14  0xEC"));
    EXPECT_TRUE(has("Range: +/- 4G"));
    EXPECT_TRUE(has("Bandwidth: 375 Hz"));
    // Threshold and duration are hexadecimal here, while JSON gives the same threshold as the
    // number 10.
    EXPECT_TRUE(has("Low-g interrupt: on, threshold 0A, duration 00, counter 1, hysteresis 2"));
    EXPECT_TRUE(has("  X  offset 0x203  gain 0x005"));
    EXPECT_TRUE(
        has("Status: Self Test on, High G off, Low G off, HG Latched on, LG Latched "
            "off, Alert Phase off"));
    // The viewer's exchange with the EEPROM opened and closed, then the image's reads.
    const auto sent = Sent();
    ASSERT_FALSE(sent.empty());
    // The first packet writes 0x10 to register 0x0A, the bit that opens the EEPROM. The last check
    // of this test reads the same bit back from the module to see that show cleared it again.
    EXPECT_EQ(sent.front().bytes[2], 0x0A);
    EXPECT_EQ(sent.front().bytes[3], 0x10);
    EXPECT_EQ(sent.back().bytes[1], 0x02) << "the special mode ends";
    EXPECT_EQ(module.Register(0x0A) & 0x10, 0) << "EEPROM writing left off";
}

TEST_F(ShowTest, JsonHasTheShapeScriptsRelyOn) {
    ASSERT_EQ(Run({"show", "TX9", "--json"}), 0);
    const std::string json = out.str();
    // The first newline must also be the last character, so a script can read the object as one
    // line.
    EXPECT_EQ(json.find('\n'), json.size() - 1) << "one line";
    // Six separate fragments; the commas between the literals divide them, and neighbouring
    // literals without a comma join. Registers between the fragments are left unchecked. Values
    // are decimal: 0x84 in register 9 shows as 132.
    for (const char* part :
         {"{\"schema\":1,\"event\":\"show\",\"serial\":\"TX9\",\"family\":\"Tiltrix\","
          "\"registers\":[{\"address\":8,\"value\":2},{\"address\":9,\"value\":132},",
          "{\"address\":20,\"value\":236}",
          "\"settings\":{\"range\":4,\"bandwidth\":375,\"lowG\":{\"enabled\":true,"
          "\"threshold\":10,\"duration\":0,\"counter\":1,\"hysteresis\":2},",
          "\"interruptMode\":{\"code\":0,\"name\":\"none\"},",
          "\"calibration\":[{\"axis\":\"X\",\"offset\":515,\"gain\":5},",
          "\"status\":{\"selfTest\":true,\"highG\":false,\"lowG\":false,\"highGLatched\":true,"
          "\"lowGLatched\":false,\"alertPhase\":false}}\n"}) {
        EXPECT_NE(json.find(part), std::string::npos) << part << "\nin\n" << json;
    }
    EXPECT_EQ(json.find("\"eeprom\""), std::string::npos) << "only when asked for";
}

// Bits 7..6 of register 0x0B: codes 0 to 2 have names, 3 has none and shows as itself.
TEST_F(ShowTest, InterruptModeShowsItsNameOrElseItsCode) {
    // The low six bits stay 0x05 in every case, so only the mode changes: 0xC5 shifted right by
    // six is 3.
    const std::pair<std::uint8_t, std::string> cases[] = {
        {0x05, "none"}, {0x45, "any motion"}, {0x85, "alert"}, {0xC5, "code 3"}};
    for (const auto& [register0B, text] : cases) {
        module.SetRegister(0x0B, register0B);
        ASSERT_EQ(Run({"show", "TX9"}), 0) << err.str();
        const auto lines = OutLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Interrupt mode: " + text), lines.end())
            << text;
    }
    // The register still holds 0xC5 from the last round of the loop, so JSON must give code 3 with
    // a null name.
    ASSERT_EQ(Run({"show", "TX9", "--json"}), 0);
    EXPECT_NE(out.str().find("\"interruptMode\":{\"code\":3,\"name\":null}"), std::string::npos);
}

// The cells differ from the working registers until the next soft reset: show tells both.
TEST_F(ShowTest, EepromShowsTheConfigurationAndCalibrationCells) {
    // A cell sits 0x20 above its working register: 0x2E belongs to 0x0E, which SetUp left at 0x80.
    // Showing 0x33 therefore proves the cell was read. The X offset below comes to 0x02 times 4
    // plus 1, which is 9.
    module.SetEepromCell(0x2E, 0x33);
    module.SetEepromCell(0x36, 0x41);  // X: offset low bits 01, gain 1
    module.SetEepromCell(0x3A, 0x02);  // X: offset high bits
    ASSERT_EQ(Run({"show", "TX9", "--eeprom"}), 0) << err.str();
    const auto lines = OutLines();
    const auto eeprom = std::find(lines.begin(), lines.end(), "EEPROM:");
    ASSERT_NE(eeprom, lines.end()) << out.str();
    // The indexes below count from the heading: eleven cells at 1 to 11, the calibration heading
    // at 12, then three more lines. Without this check a short output would be read past its end.
    ASSERT_GE(lines.end() - eeprom, 16);
    EXPECT_EQ(eeprom[1].substr(0, 6), "  0x2B");
    EXPECT_EQ(eeprom[4], "  0x2E  0x33");
    EXPECT_EQ(eeprom[12], "EEPROM calibration:");
    EXPECT_EQ(eeprom[13], "  X  offset 0x009  gain 0x001");
    EXPECT_EQ(module.Register(0x0A) & 0x10, 0) << "EEPROM writing left off";

    ASSERT_EQ(Run({"show", "TX9", "--eeprom", "--json"}), 0);
    // Cell addresses are decimal in JSON: 43 is 0x2B and 46 is 0x2E, whose 0x33 shows as 51.
    EXPECT_NE(out.str().find("\"eeprom\":{\"registers\":[{\"address\":43,"), std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("{\"address\":46,\"value\":51}"), std::string::npos);
    EXPECT_NE(out.str().find("\"calibration\":[{\"axis\":\"X\",\"offset\":9,\"gain\":1}"),
              std::string::npos);
}

// One failing call: the command line, the status it must end with and a piece of the message it
// must print. The name becomes the test's name. SHORT, MISSING and EMPTYLINE among the arguments
// stand for paths that are known only once the fixture has its folder.
struct ExitCase {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string errorPart;
};

class ExitStatusTest : public TiltrixTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitStatusTest, NamesTheModuleOrFileAndTheReason) {
    auto silent = host.AddModule({.serial = u"QUIET"});
    silent.SetAnswerMode(sim::AnswerMode::NoAnswer);
    std::vector<std::string> arguments = GetParam().arguments;
    for (auto& argument : arguments) {
        if (argument == "SHORT") argument = PathOf("short.cfg");
        if (argument == "MISSING") argument = PathOf("missing.cfg");
    }
    // One UTF-16LE line, "01", so one value out of eleven. The s suffix keeps the embedded zero
    // bytes, at the first of which a plain literal would end. The digit is written \x31 because a
    // 1 directly after \0 would be taken into the octal escape.
    WriteBytes(PathOf("short.cfg"), "0\0\x31\0\r\0\n\0"s);
    // A file of three lines, the second empty.
    WriteBytes(PathOf("empty-line.cfg"), "0\0A\0\r\0\n\0\n\0B\0\x35\0\r\0\n\0"s);
    for (auto& argument : arguments) {
        if (argument == "EMPTYLINE") argument = PathOf("empty-line.cfg");
    }
    const auto start = clock.Now();
    EXPECT_EQ(Run(arguments), GetParam().status);
    const auto sent = Sent();
    // Waiting is measured from the last packet sent, so earlier exchanges do not count against the
    // limit. Calls that fail before sending anything, such as a usage error, are measured from the
    // start.
    const auto lastRequest = sent.empty() ? start : sent.back().time;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(err.str().rfind("tiltrix: ", 0), 0u) << err.str();
    EXPECT_NE(err.str().find(GetParam().errorPart), std::string::npos) << err.str();
    // The second limit only while an earlier answer (a write's, the end report's) is owed.
    EXPECT_LE(clock.Now() - lastRequest, 2 * kRegisterAnswerTimeout)
        << "a silent module ends its work within two answer time limits";
}

// Status 64 is a wrong command line, 69 a serial that is not there, and 74 a silent module or an
// unusable file. Both write cases name the silent QUIET, yet must report the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExitStatusTest,
    ::testing::Values(
        ExitCase{"Usage", {"show"}, 64, "usage: tiltrix show"},
        ExitCase{"NoSuchModule", {"show", "NOPE"}, 69, "'NOPE'"},
        ExitCase{"SilentShow", {"show", "QUIET"}, 74, "QUIET: Fail"},
        ExitCase{"SilentSave", {"save", "QUIET", "x.cfg"}, 74, "QUIET: Fail"},
        ExitCase{"SilentSelftest", {"selftest", "QUIET"}, 74, "QUIET: Fail"},
        ExitCase{"MissingFile", {"write", "QUIET", "MISSING"}, 74, "cannot be opened"},
        ExitCase{"ShortFile", {"program", "SHORT"}, 74, "holds 1 of the 11"},
        ExitCase{"EmptyLine", {"write", "QUIET", "EMPTYLINE"}, 74, "line 2 is empty"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Gives the write tests one module, TX5, and a project file holding kProject. The base SetUp has
// to run first because it creates the folder the file goes into.
class WriteTest : public TiltrixTest {
protected:
    void SetUp() override {
        TiltrixTest::SetUp();
        // Differs from the project's 0xEC, so the register has to be changed by the write to pass
        // its check.
        module.SetRegister(0x14, 0xE0);
        config = WriteConfig("project.cfg", kProject);
    }
    std::vector<sim::WireRecord> RegisterWrites() const {
        auto sent = Sent();
        // Keeps the 0x82 packets whose address byte has bit 7 clear; byte 2 is then the register
        // and byte 3 its value. Sent returns a copy, so the host's own record stays complete.
        std::erase_if(sent,
                      [](const auto& r) { return r.bytes[1] != 0x82 || (r.bytes[2] & 0x80); });
        return sent;
    }
    sim::SimulatedModule module = host.AddModule({.serial = u"TX5"});
    std::string config;
};

TEST_F(WriteTest, ImageWritesTheElevenRegistersAtOnceAndChecksEach) {
    ASSERT_EQ(Run({"write", "TX5", config}), 0) << err.str();
    const auto writes = RegisterWrites();
    ASSERT_EQ(writes.size(), 11u);
    for (std::size_t k = 0; k < writes.size(); ++k) {
        EXPECT_EQ(writes[k].bytes[2], 0x0B + k);
        EXPECT_EQ(writes[k].bytes[3], kProject[k]);
        // Equal times mean that the clock did not advance between the first write and the last.
        EXPECT_EQ(writes[k].time, writes[0].time);
    }
    const auto lines = OutLines();
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "0x0B  0x05  OK");
    EXPECT_EQ(lines[9], "0x14  0xEC  OK");
}

TEST_F(WriteTest, EepromIsPacedResetAndCheckedAsTheWindowDoesIt) {
    ASSERT_EQ(Run({"write", "TX5", config, "--eeprom"}), 0) << err.str();
    const auto writes = RegisterWrites();
    // One write to open the EEPROM, eleven cells and the soft reset make thirteen.
    ASSERT_EQ(writes.size(), 13u);
    EXPECT_EQ(writes[0].bytes[3], 0x10);
    for (std::size_t k = 0; k < 11; ++k) {
        EXPECT_EQ(writes[k + 1].bytes[2], 0x2B + k);
        // The first cell follows the opening by 50 ms and the eleventh by 550 ms.
        EXPECT_EQ(writes[k + 1].time - writes[0].time, milliseconds(50) * (k + 1));
        EXPECT_EQ(module.EepromCell(static_cast<std::uint8_t>(0x2B + k)), kProject[k]);
    }
    EXPECT_EQ(writes[12].bytes[3], 0x02);
    const auto sent = Sent();
    // Searches the full record, since RegisterWrites filters out packets that may belong to the
    // check. The first packet of any kind after the reset must come 2100 ms later.
    const auto check = std::find_if(sent.begin(), sent.end(),
                                    [&](const auto& r) { return r.time > writes[12].time; });
    ASSERT_NE(check, sent.end());
    EXPECT_EQ(check->time - writes[12].time, milliseconds(100 + 2000));
}

TEST_F(WriteTest, ARegisterThatReadsBackDifferentlyIsAFaultAndFailsTheCall) {
    // The stuck register keeps 0x33 where the project has 0x80, so JSON shows value 51 against
    // expected 128. The module still answers, which is why the status is 1 and not 74. Its line is
    // at index 3, 0x0E less 0x0B.
    module.SetRegister(0x0E, 0x33);
    module.SetRegisterStuck(0x0E, true);
    EXPECT_EQ(Run({"write", "TX5", config}), 1);
    EXPECT_EQ(OutLines().at(3), "0x0E  0x33  Fault");
    EXPECT_EQ(Run({"write", "TX5", config, "--json"}), 1);
    const std::string json = out.str();
    EXPECT_EQ(
        json.rfind("{\"schema\":1,\"event\":\"write\",\"serial\":\"TX5\",\"target\":\"image\","
                   "\"registers\":[{\"address\":11,\"value\":5,\"expected\":5},",
                   0),
        0u)
        << json;
    EXPECT_NE(json.find("{\"address\":14,\"value\":51,\"expected\":128}"), std::string::npos);
    EXPECT_NE(json.find("],\"outcome\":\"fail\"}\n"), std::string::npos) << json;
}

TEST_F(WriteTest, APulledModuleShowsNoValueItDidNotRead) {
    int pauses = 0;
    clock.SetSleepObserver([&] {
        // The count is compared before it goes up, so the module is pulled at the second sleep,
        // when the writes are already out.
        if (pauses++ == 1) module.Unplug();  // during the pause before the check
    });
    EXPECT_EQ(Run({"write", "TX5", config}), 74);
    // The observer holds a reference to a local of this test, while the clock belongs to the
    // fixture and outlives it.
    clock.SetSleepObserver(nullptr);
    EXPECT_TRUE(OutLines().empty()) << out.str();
    EXPECT_NE(err.str().find("TX5: Fail"), std::string::npos);

    // In JSON the write reports its failure with no register it did not read.
    auto second = host.AddModule({.serial = u"TX6"});
    // The count starts again so that the new module is pulled at the same point of its own run.
    pauses = 0;
    clock.SetSleepObserver([&] {
        if (pauses++ == 1) second.Unplug();
    });
    EXPECT_EQ(Run({"write", "TX6", config, "--json"}), 74);
    clock.SetSleepObserver(nullptr);
    EXPECT_EQ(
        out.str(),
        "{\"schema\":1,\"event\":\"write\",\"serial\":\"TX6\",\"target\":\"image\","
        "\"registers\":[],\"outcome\":\"fail\",\"message\":\"the module does not answer\"}\n");
    EXPECT_NE(err.str().find("TX6: Fail"), std::string::npos);
}

// Ctrl+C while the module is read at the start: the write that would follow never begins.
TEST_F(WriteTest, AnInterruptBeforeTheWriteLeavesTheModuleAsItWas) {
    // The first sleep raises the count that Run's keepRunning looks at, so the command is told to
    // stop at its next step. Status 130 is the shell's 128 plus 2 for SIGINT.
    clock.SetSleepObserver([&] { interrupts = 1; });
    EXPECT_EQ(Run({"write", "TX5", config, "--eeprom"}), 130);
    clock.SetSleepObserver(nullptr);
    // Not even the write that opens the EEPROM may have been sent.
    EXPECT_TRUE(RegisterWrites().empty());
    EXPECT_EQ(err.str(), "tiltrix: module TX5: interrupted; nothing was written to it\n");
}

TEST_F(TiltrixTest, SaveWritesTheFileTheRegisterToolSaves) {
    auto module = host.AddModule({.serial = u"TX7"});
    for (std::uint8_t k = 0; k < 11; ++k) {
        module.SetRegister(static_cast<std::uint8_t>(0x0B + k), kProject[k]);
    }
    ASSERT_EQ(Run({"save", "TX7", PathOf("saved.cfg")}), 0) << err.str();
    // The Part's example file: 05 0A 00 80 00 10 4A 00 00 EC 80, two UTF-16 digits and CR LF.
    std::vector<std::uint8_t> expected;
    for (const char* line : {"05", "0A", "00", "80", "00", "10", "4A", "00", "00", "EC", "80"}) {
        // Each character becomes its byte and a zero, so "05" and its line end take eight bytes
        // and the whole file 88. The text is spelled out here instead of taken from the config
        // writer, so an error in the writer would show. No byte order mark is expected.
        for (const char c : std::string(line) + "\r\n") {
            expected.push_back(static_cast<std::uint8_t>(c));
            expected.push_back(0);
        }
    }
    EXPECT_EQ(FileBytes(PathOf("saved.cfg")), expected);

    ASSERT_EQ(Run({"save", "TX7", PathOf("again.cfg"), "--json"}), 0) << err.str();
    // JsonString supplies the quotes around the path and escapes what JSON requires, such as the
    // backslashes of a Windows path.
    EXPECT_EQ(out.str(),
              "{\"schema\":1,\"event\":\"save\",\"serial\":\"TX7\",\"file\":" +
                  JsonString(PathOf("again.cfg")) +
                  ",\"registers\":[{\"address\":11,\"value\":5},{\"address\":12,"
                  "\"value\":10},{\"address\":13,\"value\":0},{\"address\":14,\"value\":"
                  "128},{\"address\":15,\"value\":0},{\"address\":16,\"value\":16},{"
                  "\"address\":17,\"value\":74},{\"address\":18,\"value\":0},{\"address\":"
                  "19,\"value\":0},{\"address\":20,\"value\":236},{\"address\":21,"
                  "\"value\":128}]}\n");
}

TEST_F(TiltrixTest, SelftestTellsTheOutcome) {
    auto module = host.AddModule({.serial = u"TX8"});
    EXPECT_EQ(Run({"selftest", "TX8"}), 0);
    EXPECT_EQ(OutLines().at(0), "Selftest successfully");
    EXPECT_EQ(Run({"selftest", "TX8", "--json"}), 0);
    EXPECT_EQ(out.str(),
              "{\"schema\":1,\"event\":\"selftest\",\"serial\":\"TX8\",\"outcome\":\"ok\"}\n");
    // A failed self-test is a result, not a broken exchange: status 1, with the outcome still on
    // standard output.
    module.SetSelfTestPasses(false);
    EXPECT_EQ(Run({"selftest", "TX8"}), 1);
    EXPECT_EQ(OutLines().at(0), "Selftest failed");
    EXPECT_EQ(Run({"selftest", "TX8", "--json"}), 1);
    EXPECT_EQ(out.str(),
              "{\"schema\":1,\"event\":\"selftest\",\"serial\":\"TX8\",\"outcome\":\"fail\"}\n");
}

TEST_F(TiltrixTest, ResetReloadsTheWorkingRegistersFromTheEeprom) {
    auto module = host.AddModule({.serial = u"TX8"});
    // Cell 0x2C is the stored copy of register 0x0C, so 0x77 can reach the register only if the
    // reset reloads it.
    module.SetEepromCell(0x2C, 0x77);
    EXPECT_EQ(Run({"reset", "TX8", "--json"}), 0);
    EXPECT_EQ(out.str(),
              "{\"schema\":1,\"event\":\"reset\",\"serial\":\"TX8\",\"outcome\":\"ok\"}\n");
    EXPECT_EQ(module.Register(0x0C), 0x77);
    const auto sent = Sent();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].bytes[3], 0x02);
    // The module gets 250 ms after the reset before the next packet goes to it.
    EXPECT_EQ(sent[1].time - sent[0].time, milliseconds(250));
}

TEST_F(TiltrixTest, VersionAndHelpOfHelpEndWell) {
    EXPECT_EQ(Run({"--version"}), 0);
    EXPECT_EQ(out.str().rfind("tiltrix ", 0), 0u);
    EXPECT_EQ(OutLines().size(), 1u);
    EXPECT_GT(out.str().size(), std::string("tiltrix \n").size()) << "a version follows";
    EXPECT_EQ(Run({"help", "--help"}), 0);
    EXPECT_EQ(out.str().rfind("usage: tiltrix help [COMMAND]", 0), 0u) << out.str();
    // Covers the help call alone, as Run emptied the stream after the version call.
    EXPECT_EQ(err.str(), "");
}

TEST_F(TiltrixTest, ProgressGoesToStandardErrorOnlyForATerminal) {
    host.AddModule({.serial = u"TX5"});
    const std::string config = WriteConfig("p.cfg", kProject);
    EXPECT_EQ(Run({"write", "TX5", config}), 0);
    EXPECT_EQ(err.str(), "");
    // Stands for standard error being a terminal; Run copies it into the context, so it takes
    // effect from the next call.
    progress = true;
    EXPECT_EQ(Run({"write", "TX5", config}), 0);
    EXPECT_EQ(err.str(), "TX5: writing\nTX5: checking\n");
}

}  // namespace
}  // namespace tiltrix::cli
