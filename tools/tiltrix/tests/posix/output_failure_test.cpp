// Standard output that cannot be written: a full disk ends the command with 74 and one
// message, a reader that went away (EPIPE) ends it with 141 and not a word, whatever the
// command; a long command stops at once instead of working on for nobody.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "tools/tiltrix/descriptor_output.h"
#include "tools/tiltrix/exit_status.h"
#include "tools/tiltrix/tests/tiltrix_fixture.h"

namespace tiltrix::cli {
namespace {

enum class Fault { FullDisk, ClosedPipe };

// /dev/full, or a pipe whose reading end is closed.
int OpenFailing(Fault fault) {
    if (fault == Fault::FullDisk) return ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
    ::close(ends[0]);
    return ends[1];
}

// Standard output on a descriptor that fails as the fault says, as main() builds it.
class FailingOutput {
public:
    explicit FailingOutput(Fault fault)
        : descriptor_(OpenFailing(fault)), buffer_(descriptor_), stream_(&buffer_) {}
    FailingOutput(const FailingOutput&) = delete;
    FailingOutput& operator=(const FailingOutput&) = delete;
    ~FailingOutput() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    bool IsOpen() const { return descriptor_ >= 0; }
    std::ostream& stream() { return stream_; }

private:
    int descriptor_;
    DescriptorOutput buffer_;
    std::ostream stream_;
};

struct CommandCase {
    const char* name;
    std::vector<std::string> arguments;
};

class OutputFailureTest : public TiltrixTest,
                          public ::testing::WithParamInterface<std::tuple<CommandCase, Fault>> {
protected:
    void SetUp() override {
        TiltrixTest::SetUp();
        // As main() has it: a closed pipe shows as EPIPE instead of killing the process.
        previousPipeAction_ = std::signal(SIGPIPE, SIG_IGN);
        host.AddModule({.serial = u"TX1"});
        ASSERT_TRUE(failing.IsOpen());
        output = &failing.stream();
    }
    void TearDown() override {
        std::signal(SIGPIPE, previousPipeAction_);
        TiltrixTest::TearDown();
    }
    std::vector<std::string> Arguments() {
        auto arguments = std::get<0>(GetParam()).arguments;
        for (auto& argument : arguments) {
            if (argument == "CONFIG") argument = WriteConfig("p.cfg", kProject);
            if (argument == "SAVED") argument = PathOf("saved.cfg");
        }
        return arguments;
    }

    FailingOutput failing{std::get<1>(GetParam())};

private:
    void (*previousPipeAction_)(int) = SIG_DFL;
};

TEST_P(OutputFailureTest, EndsTheCommandWithItsStatusAndAtMostOneMessage) {
    const Fault fault = std::get<1>(GetParam());
    const int status = Run(Arguments());
    if (fault == Fault::FullDisk) {
        EXPECT_EQ(status, kExitIoError);
        EXPECT_EQ(err.str(), "tiltrix: cannot write standard output: No space left on device\n");
    } else {
        EXPECT_EQ(status, kExitOutputClosed);
        EXPECT_EQ(err.str(), "") << "a reader that went away wants nothing more";
    }
    // A recording stops at its header or its first reading instead of sampling its ten
    // seconds for nobody.
    if (std::get<0>(GetParam()).arguments[0] == "record") {
        EXPECT_LE(clock.Now(), std::chrono::milliseconds(8));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, OutputFailureTest,
    ::testing::Combine(
        ::testing::Values(
            CommandCase{"List", {"list"}}, CommandCase{"ListJson", {"list", "--json"}},
            CommandCase{"Show", {"show", "TX1"}},
            CommandCase{"ShowJson", {"show", "TX1", "--json", "--eeprom"}},
            CommandCase{"Write", {"write", "TX1", "CONFIG"}},
            CommandCase{"SaveJson", {"save", "TX1", "SAVED", "--json"}},
            CommandCase{"Selftest", {"selftest", "TX1"}}, CommandCase{"Reset", {"reset", "TX1"}},
            CommandCase{"Program", {"program", "CONFIG"}},
            CommandCase{"Verify", {"verify", "CONFIG", "TX1"}},
            CommandCase{"Wait", {"wait", "TX1"}},
            CommandCase{"RecordCsv", {"record", "TX1", "--seconds", "10"}},
            CommandCase{"RecordLog", {"record", "TX1", "--seconds", "10", "--format", "log"}},
            CommandCase{"Help", {"--help"}}, CommandCase{"Version", {"--version"}}),
        ::testing::Values(Fault::FullDisk, Fault::ClosedPipe)),
    [](const auto& named) {
        return std::string(std::get<0>(named.param).name) +
               (std::get<1>(named.param) == Fault::FullDisk ? "FullDisk" : "ClosedPipe");
    });

// After the first failed line nothing more is tried: a watch or a second module would
// only fail again, and the message would repeat.
TEST_F(TiltrixTest, OutputEndsAtTheFirstFailedLineForEveryWorker) {
    std::ostringstream broken;
    broken.setstate(std::ios::badbit);
    output = &broken;
    for (const char16_t* serial : {u"A1", u"B2", u"C3"}) host.AddModule({.serial = serial});
    EXPECT_EQ(Run({"program", WriteConfig("p.cfg", kProject), "--all"}), kExitIoError);
    // A stream without a descriptor of its own tells no reason: an I/O error.
    EXPECT_EQ(err.str(), "tiltrix: cannot write standard output: Input/output error\n");
}

}  // namespace
}  // namespace tiltrix::cli
