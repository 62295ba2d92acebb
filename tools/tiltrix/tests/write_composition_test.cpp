// tiltrix write composes the file through the register tool's settings; program writes
// the file's bytes as they are.
#include "tools/tiltrix/tests/tiltrix_fixture.h"

namespace tiltrix::cli {
namespace {

TEST_F(TiltrixTest, WriteComposesThroughTheSettingsWhereProgramTakesTheBytes) {
    auto module = host.AddModule({.serial = u"TX1"});
    module.SetRegister(0x0B, 0x00);  // interrupt mode 0
    module.SetRegister(0x14, 0xE0);  // the sensor's own bits 7 to 5
    std::vector<std::uint8_t> values = kProject;
    values[0] = 0xC3;  // interrupt mode 11, which no setting shows
    values[9] = 0x0C;
    values[10] = 0xBF;
    const std::string file = WriteConfig("c3.cfg", values);

    ASSERT_EQ(Run({"write", "TX1", file}), 0) << err.str();
    const auto lines = OutLines();
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "0x0B  0x03  OK");
    EXPECT_EQ(lines[9], "0x14  0xEC  OK");
    EXPECT_EQ(lines[10], "0x15  0x80  OK");

    ASSERT_EQ(Run({"program", file}), 0) << err.str();
    EXPECT_EQ(module.EepromCell(0x2B), 0xC3);
    EXPECT_EQ(module.EepromCell(0x34), 0x0C);
    EXPECT_EQ(module.EepromCell(0x35), 0xBF);
}

}  // namespace
}  // namespace tiltrix::cli
