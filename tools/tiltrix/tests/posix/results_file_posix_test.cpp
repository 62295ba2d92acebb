// The results file where POSIX has what Windows lacks: file-size limits and FIFOs.
#include <sys/stat.h>

#include "platform/files/testing/fifo_release.h"
#include "platform/files/testing/file_size_limit.h"
#include "tools/tiltrix/exit_status.h"
#include "tools/tiltrix/tests/tiltrix_fixture.h"

namespace tiltrix::cli {
namespace {

// A full disk or a size limit in the middle of a line: the part written is taken back off,
// and the module whose line it was is told as unrecorded, never as ok; the runs under way
// still try for their lines, and no further module is programmed.
TEST_F(TiltrixTest, ALineTheResultsFileCannotTakeIsTakenBackAndItsModuleIsNotOk) {
    for (const char16_t* serial : {u"A1", u"B2", u"C3"}) host.AddModule({.serial = serial});
    const std::string project = WriteConfig("p.cfg", kProject);
    // One module's line, the same length for each of these serials.
    const std::string measure = PathOf("measure.jsonl");
    ASSERT_EQ(Run({"program", project, "A1", "--results", measure}), 0) << err.str();
    const auto lineLength = std::filesystem::file_size(measure);

    const std::string results = PathOf("results.jsonl");
    int status = 0;
    {
        // Room for one line and half of the next.
        const files::testing::FileSizeLimit limit(lineLength + lineLength / 2);
        status = Run({"program", project, "--all", "--json", "--results", results});
    }
    EXPECT_EQ(status, kExitIoError);
    const std::string text = FileText(results);
    EXPECT_EQ(text.size(), lineLength) << text;
    EXPECT_EQ(Lines(text).size(), 1u) << text;
    const std::string told = out.str();
    EXPECT_EQ(CountOf(told, R"("outcome":"ok")"), 1u) << told;
    EXPECT_EQ(CountOf(told, R"("outcome":"unrecorded")"), 2u) << told;
    EXPECT_NE(told.find(R"("ok":1,"failed":0,"busy":0,"aborted":0,"unrecorded":2})"),
              std::string::npos)
        << told;
    EXPECT_NE(err.str().find(results + ": the result cannot be recorded (File too large); no "
                                       "further module is programmed"),
              std::string::npos)
        << err.str();
}

TEST_F(TiltrixTest, ResultsFileThatIsNoRegularFileIsRefusedBeforeAnyModuleIsTouched) {
    host.AddModule({.serial = u"A1"});
    const std::string project = WriteConfig("p.cfg", kProject);
    const auto fifo = directory / "results.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& results : {fifo.string(), directory.string()}) {
        const files::testing::FifoRelease release(fifo);
        EXPECT_EQ(Run({"program", project, "--results", results}), 74);
        EXPECT_FALSE(release.Released()) << "the open waited for a reader";
        EXPECT_NE(err.str().find(results + ": the results file cannot be opened"),
                  std::string::npos)
            << err.str();
        EXPECT_TRUE(Sent().empty());
    }
}

}  // namespace
}  // namespace tiltrix::cli
