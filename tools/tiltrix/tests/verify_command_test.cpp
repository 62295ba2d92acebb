// tiltrix verify: reads and compares, writes nothing, and lists every difference.
#include "tools/tiltrix/exit_status.h"
#include "tools/tiltrix/tests/tiltrix_fixture.h"

namespace tiltrix::cli {
namespace {

// Both modules start out holding kProject in their registers and cells, so a test has only to
// spoil the value it is about. The base class's host exists before the member initializers add the
// modules; SetUp then fills them.
class VerifyTest : public TiltrixTest {
protected:
    void SetUp() override {
        TiltrixTest::SetUp();
        config = WriteConfig("project.cfg", kProject);
        for (auto* module : {&first, &second}) {
            // Register and cell of one value lie 0x20 apart: k = 3 fills register 0x0E and cell
            // 0x2E, and k = 10 ends at 0x15 and 0x35.
            for (std::uint8_t k = 0; k < 11; ++k) {
                module->SetRegister(static_cast<std::uint8_t>(0x0B + k), kProject[k]);
                module->SetEepromCell(static_cast<std::uint8_t>(0x2B + k), kProject[k]);
            }
        }
    }
    // Register writes other than the control register's (which opens and closes the EEPROM
    // for reading).
    std::vector<sim::WireRecord> ConfigurationWrites() const {
        auto sent = Sent();
        // What stays has 0x82 in byte 1 and, in byte 2, a register number other than 0x0A with bit
        // 7 clear. The rest drops out, since a verify sends records even when it changes nothing.
        std::erase_if(sent, [](const auto& r) {
            return r.bytes[1] != 0x82 || (r.bytes[2] & 0x80) != 0 || r.bytes[2] == 0x0A;
        });
        return sent;
    }

    sim::SimulatedModule first = host.AddModule({.serial = u"TX1"});
    sim::SimulatedModule second = host.AddModule({.serial = u"TX2"});
    std::string config;
};

TEST_F(VerifyTest, ModulesThatHoldTheFileAreOk) {
    EXPECT_EQ(Run({"verify", config, "TX1", "TX2", "--eeprom"}), kExitOk) << err.str();
    EXPECT_EQ(OutLines(), (std::vector<std::string>{"TX1: OK", "TX2: OK"}));
    EXPECT_TRUE(ConfigurationWrites().empty());
    EXPECT_EQ(first.Register(0x0A) & 0x10, 0) << "EEPROM writing left off";
}

TEST_F(VerifyTest, EachDifferenceIsListedWithItsRegisterTheValueExpectedAndTheValueRead) {
    // Registers are compared in ascending order, so 0x0E is listed before 0x14. TX1 matches, yet
    // TX2's differences decide the status of the whole run.
    second.SetRegister(0x0E, 0x33);
    second.SetRegister(0x14, 0x6C);
    EXPECT_EQ(Run({"verify", config, "TX1", "TX2"}), kExitPartialFailure);
    EXPECT_EQ(OutLines(), (std::vector<std::string>{
                              "TX1: OK", "TX2  0x0E  expected 0x80  read 0x33",
                              "TX2  0x14  expected 0xEC  read 0x6C", "TX2: 2 differences"}));
    EXPECT_TRUE(ConfigurationWrites().empty());
}

// After a write into the working registers only, the registers match and the cells do not.
TEST_F(VerifyTest, EepromComparesTheCellsToo) {
    // Cell 0x2E is behind register 0x0E, which keeps its 0x80; that is why the run without
    // --eeprom still passes.
    first.SetEepromCell(0x2E, 0x00);
    EXPECT_EQ(Run({"verify", config, "TX1"}), kExitOk);
    EXPECT_EQ(Run({"verify", config, "TX1", "--eeprom"}), kExitPartialFailure);
    EXPECT_EQ(OutLines(), (std::vector<std::string>{"TX1  0x2E  expected 0x80  read 0x00",
                                                    "TX1: 1 difference"}));
    EXPECT_EQ(Run({"verify", config, "TX1", "--eeprom", "--json"}), kExitPartialFailure);
    // The JSON numbers are decimal: address 46 is 0x2E and 128 is 0x80. The 22 compared are 11
    // registers and 11 cells; without --eeprom only the 11 registers count.
    EXPECT_EQ(out.str(),
              "{\"schema\":1,\"event\":\"verify\",\"serial\":\"TX1\",\"outcome\":\"fail\","
              "\"compared\":22,\"differences\":[{\"address\":46,\"value\":0,\"expected\":128}]}\n");
    EXPECT_EQ(Run({"verify", config, "TX2", "--json"}), kExitOk);
    EXPECT_EQ(out.str(),
              "{\"schema\":1,\"event\":\"verify\",\"serial\":\"TX2\",\"outcome\":\"ok\","
              "\"compared\":11,\"differences\":[]}\n");
}

// The fault is applied to TX1 before the run, serials are the modules named on the command line,
// and errorPart need only occur somewhere in the error output.
struct VerifyFailure {
    const char* name;
    std::function<void(sim::SimulatedModule&)> fault;
    std::vector<std::string> serials;
    int status;
    std::string errorPart;
};

class VerifyFailureTest : public VerifyTest, public ::testing::WithParamInterface<VerifyFailure> {};

// The other modules are still verified; the status is the gravest.
TEST_P(VerifyFailureTest, TheOtherModulesAreStillVerified) {
    // TX2 differs in one register, so on its own it would give kExitPartialFailure; the expected
    // 69 and 74 show that the other module's failure outweighs it.
    second.SetRegister(0x0C, 0x00);
    GetParam().fault(first);
    std::vector<std::string> arguments{"verify", config};
    arguments.insert(arguments.end(), GetParam().serials.begin(), GetParam().serials.end());
    EXPECT_EQ(Run(arguments), GetParam().status);
    EXPECT_NE(err.str().find(GetParam().errorPart), std::string::npos) << err.str();
    const auto lines = OutLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "TX2: 1 difference");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VerifyFailureTest,
    ::testing::Values(
        VerifyFailure{"NotAttached", [](sim::SimulatedModule&) {}, {"NOPE", "TX2"}, 69, "'NOPE'"},
        VerifyFailure{"Silent",
                      [](sim::SimulatedModule& m) { m.SetAnswerMode(sim::AnswerMode::NoAnswer); },
                      {"TX1", "TX2"},
                      74,
                      "TX1: Fail, the module does not answer"}),
    [](const auto& named) { return std::string(named.param.name); });

// Ctrl+C during the first module: its comparison is told, the modules after it are named as
// not verified, and the status is 130, never the 0 of a run that checked them all.
TEST_F(VerifyTest, AnInterruptEndsWith130AndNamesTheModulesNotVerified) {
    host.AddModule({.serial = u"TX3"});
    // The first sleep while TX1 is being read raises the interrupt. RunVerify looks for it before
    // each module, so TX1 is finished and TX2 and TX3 are left.
    clock.SetSleepObserver([&] { interrupts = 1; });
    EXPECT_EQ(Run({"verify", config, "TX1", "TX2", "TX3"}), kExitInterrupted);
    clock.SetSleepObserver(nullptr);
    EXPECT_EQ(OutLines(), std::vector<std::string>{"TX1: OK"});
    EXPECT_EQ(err.str(), "tiltrix: interrupted; not verified: TX2, TX3\n");
}

TEST_F(VerifyTest, AFileThatIsNoConfigurationIsRefusedBeforeAnyModuleIsRead) {
    // The file is loaded before the loop over the modules, so the attached TX1 is sent nothing.
    EXPECT_EQ(Run({"verify", PathOf("missing.cfg"), "TX1"}), kExitIoError);
    EXPECT_NE(err.str().find("missing.cfg: the file cannot be opened"), std::string::npos);
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace tiltrix::cli
