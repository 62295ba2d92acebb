/*
 * Programs a project of eleven values into a simulated module and looks at both ends of the work:
 * what the simulator's cells and registers hold, and the reports and observer events on the way
 * there. Each test first calls Hold, which clears the wire record, so the reports counted
 * afterwards belong to the sequence alone.
 */
#include "sequences/program_and_check.h"

#include "modulelink/sensor_protocol.h"
#include "sequences/tests/sequence_fixture.h"

namespace tiltrix::sequences {
namespace {

const ProjectValues kProject{0x05, 0x0A, 0x00, 0x80, 0x00, 0x10, 0x4A, 0x00, 0x00, 0xEC, 0x80};

TEST_F(SequenceTest, ProgrammingFillsTheCellsAndChecksTheReloadedRegisters) {
    Hold();
    auto link = Link(kFlashlineExchange);
    const auto result = ProgramAndCheck(link, kProject);
    EXPECT_TRUE(result.Ok());
    for (std::size_t i = 0; i < kProject.size(); ++i) {
        // Value i goes to cell 0x2B + i and shows up in register 0x0B + i after the reload: i = 5
        // is cell 0x30 and register 0x10.
        EXPECT_EQ(simulated.EepromCell(static_cast<std::uint8_t>(0x2B + i)), kProject[i]);
        EXPECT_EQ(simulated.Register(static_cast<std::uint8_t>(0x0B + i)), kProject[i]);
    }
    std::vector<std::string> expected{StepEvent(SequenceStep::Programming)};
    for (int i = 0; i < 11; ++i) expected.push_back("progress " + std::to_string(i));
    expected.push_back(StepEvent(SequenceStep::Checking));
    for (int i = 0; i < 11; ++i) expected.push_back("progress " + std::to_string(i));
    EXPECT_EQ(observer.events, expected);
}

TEST_F(SequenceTest, ADifferenceCountsAndTheCheckGoesOn) {
    // Cells 0x30 and 0x31 keep their old contents, so registers 0x10 and 0x11 reload something
    // other than values 5 and 6: two errors, the first at 0x10.
    simulated.SetRegisterStuck(0x30, true);
    simulated.SetRegisterStuck(0x31, true);
    Hold();
    auto link = Link(kFlashlineExchange);
    const auto result = ProgramAndCheck(link, kProject);
    EXPECT_TRUE(result.answered);
    EXPECT_EQ(result.errors, 2);
    EXPECT_FALSE(result.Ok());
    const auto out = Out();
    const auto reads = std::count_if(out.begin(), out.end(), [](const auto& record) {
        return (record.bytes[2] & kRegisterReadFlag) != 0;
    });
    EXPECT_EQ(reads, 11);
    ASSERT_TRUE(result.firstMismatch.has_value());
    EXPECT_EQ(result.firstMismatch->address, 0x10);
    EXPECT_EQ(result.firstMismatch->expected, kProject[5]);
    EXPECT_NE(result.firstMismatch->read, kProject[5]);
}

TEST_F(SequenceTest, AnAbortStopsBeforeTheNextCellAndTurnsWritingOff) {
    Hold();
    auto link = Link(kFlashlineExchange);
    int asked = 0;
    // Asked once before each cell: the fourth time, three cells are written.
    const auto result = ProgramAndCheck(link, kProject, [&] { return ++asked == 4; });
    EXPECT_TRUE(result.aborted);
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.cellsWritten, 3u);
    EXPECT_TRUE(result.PartlyWritten());
    const auto out = Out();
    ASSERT_EQ(out.size(), 5u) << "enable, three cells, disable";
    // Report 0 is the enable, so report 3 is the third cell, 0x2B + 2.
    EXPECT_EQ(out[3].bytes[2], 0x2D);
    EXPECT_EQ(out.back().bytes[2], kControlRegister);
    EXPECT_EQ(out.back().bytes[3], kControlEepromWriteDisable);
}

}  // namespace
}  // namespace tiltrix::sequences
