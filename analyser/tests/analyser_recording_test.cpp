/*
 * Drives the Record button and the record menu of a real dialog on simulated services, then
 * compares the log files with the menu ticks, label, flags and messages. The file prompt's answer
 * is queued before the command that asks for it. Lines are written on a thread of their own, so
 * contents are read after a flush. Tests with a stalled disk run ticks through the waiter directly
 * and release the disk before they flush.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QRegularExpression>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <span>
#include <system_error>
#include <utility>

#include "analyser/analyser_texts.h"
#include "analyser/chart_view.h"
#include "analyser/tests/analyser_fixture.h"
#include "platform/files/testing/fifo_release.h"
#include "sampling/testing/stalling_disk.h"

namespace tiltrix::analyser {
namespace {

class RecordingTest : public AnalyserTest {
protected:
    void SetUp() override {
        // A parameterised test's name holds a slash, as in LeavesNoTickOn/WriteFails, so the
        // folder can be nested and needs create_directories.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = std::filesystem::temp_directory_path() /
                 ("analyser_" + std::to_string(::getpid()) + "_" + name);
        std::filesystem::create_directories(folder);
        module.SetNoiseAmplitude(0);
        SetCounts(module, 250, -3, 12);
        Open();
    }
    void TearDown() override {
        // Must come before the flush, which would otherwise wait for lines the disk still holds.
        disk.Release();
        // The writer's thread is done with the disk before the disk goes.
        dialog->sampler().FlushLogFile();
        // Destroys the dialog here because it is a member of the base class: left to the
        // destructors, it would outlive disk and module, which are members of this class.
        AnalyserTest::TearDown();
        std::filesystem::remove_all(folder);
    }
    // Records into LogPath() on a disk that stalls, until it holds `ticks` lines back.
    void RecordOntoAStalledDisk(int ticks) {
        dialog->sampler().SetLogLineWrite(disk.Write());
        Choose(QStringLiteral("TX000001"));
        Record(LogPath());
        // Ticks() would flush the log and wait on the stalled disk, so the waiter is used
        // directly.
        ASSERT_TRUE(waiter.RunTicks(ticks));
        ASSERT_TRUE(disk.AwaitStall());
    }
    QString LogPath(const char* name = "run.csv") const {
        return QString::fromStdString((folder / name).string());
    }
    // The file's lines as text, each checked to be whole UTF-16LE.
    static QStringList Lines(const QString& path) {
        std::ifstream in(path.toStdString(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(bytes.size() % 2, 0u);
        // The count is in code units, half the bytes. Without a byte order mark they are read in
        // the host's order, here taken as little-endian.
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data()),
                                                static_cast<qsizetype>(bytes.size() / 2));
        // Text that ends in a line end splits into one empty piece too many: two lines give three
        // pieces, an empty file gives one. Dropping the last leaves the true count.
        QStringList lines = text.split(QStringLiteral("\r\n"));
        EXPECT_TRUE(lines.back().isEmpty()) << "the last line is not ended";
        lines.removeLast();
        return lines;
    }
    // Throws if the file is missing, so a file never created fails the test instead of passing for
    // an empty one.
    static std::uintmax_t Size(const QString& path) {
        return std::filesystem::file_size(path.toStdString());
    }
    // The answer is queued first because OnRecord asks for the file before TriggerCommand returns.
    // An empty path stands for a cancelled prompt.
    void Record(const QString& path) {
        prompts.QueueFile(path);
        dialog->TriggerCommand(kRecordButton);
    }

    std::filesystem::path folder;
    sim::SimulatedModule module{host.AddModule({.serial = u"TX000001"})};
    // Stands in for the disk where a test says so.
    sampling::StallingDisk disk;
};

TEST_F(RecordingTest, RecordWithoutAChosenModuleAsksForOne) {
    dialog->TriggerCommand(kRecordButton);
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, kChooseDeviceText);
    EXPECT_EQ(prompts.messages()[0].caption, kFailureCaption);
    // OnRecord returns at the missing serial, before it closes an open file or asks for a new one.
    EXPECT_TRUE(prompts.fileRequests().empty());
    EXPECT_FALSE(dialog->sampler().IsRunning());
}

TEST_F(RecordingTest, RecordWritesEveryReadingAsOneLine) {
    Choose(QStringLiteral("TX000001"));
    Record(LogPath());
    ASSERT_EQ(prompts.fileRequests().size(), 1u);
    EXPECT_EQ(prompts.fileRequests()[0].filter, kLogFileFilter);
    EXPECT_TRUE(prompts.fileRequests()[0].defaultExtension.isEmpty());
    EXPECT_EQ(dialog->Text(kLogFileLabel), "run.csv");
    EXPECT_TRUE(dialog->IsMenuItemChecked(kCreateFileCommand));
    EXPECT_TRUE(dialog->IsMenuItemChecked(kRecordStartCommand));
    EXPECT_TRUE(dialog->sampler().IsRunning());
    Ticks(5);
    dialog->TriggerCommand(kStopButton);

    // A line here has 10 digits, three separators, 3 + 2 + 2 characters for 250, -3 and 12, and
    // two for the line end: 22 UTF-16 units, 44 bytes.
    EXPECT_EQ(Size(LogPath()), 5 * 44u);
    const QRegularExpression line(QStringLiteral("^\\d{10};250;-3;12$"));
    const QStringList lines = Lines(LogPath());
    ASSERT_EQ(lines.size(), 5);
    for (const QString& text : lines)
        EXPECT_TRUE(line.match(text).hasMatch()) << text.toStdString();
    EXPECT_FALSE(dialog->IsMenuItemChecked(kCreateFileCommand));
    EXPECT_FALSE(dialog->IsMenuItemChecked(kRecordStartCommand));
}

// OnRecord closes the open file before it asks for the next, so cancelling does not bring the old
// one back.
TEST_F(RecordingTest, CancelledRecordClosesTheOpenFileAndStartsNothing) {
    prompts.QueueFile(LogPath());
    dialog->TriggerCommand(kCreateFileCommand);
    ASSERT_TRUE(dialog->sampler().LogFileOpen());
    Choose(QStringLiteral("TX000001"));
    Record(QString());  // cancelled
    EXPECT_FALSE(dialog->sampler().LogFileOpen());
    EXPECT_FALSE(dialog->sampler().Flags().m_bFileCreated);
    EXPECT_FALSE(dialog->IsMenuItemChecked(kCreateFileCommand));
    EXPECT_FALSE(dialog->sampler().IsRunning());
    EXPECT_EQ(dialog->Text(kLogFileLabel), kNoLogFileText);
}

// Without a created file OnRecordStart sets m_bRecordArmed but not m_bRecordStarted. Creating the
// file afterwards does not make up for it, so the three ticks write nothing.
TEST_F(RecordingTest, MenuStartWithoutAFileWritesNothingEvenAfterStart) {
    dialog->TriggerCommand(kRecordStartCommand);
    EXPECT_FALSE(dialog->IsMenuItemChecked(kRecordStartCommand));
    prompts.QueueFile(LogPath());
    dialog->TriggerCommand(kCreateFileCommand);
    EXPECT_TRUE(dialog->IsMenuItemChecked(kCreateFileCommand));
    ChooseAndStart();
    Ticks(3);
    EXPECT_EQ(Size(LogPath()), 0u);
}

// Here the file exists when OnRecordStart runs, so m_bRecordStarted is set and three ticks write 3
// * 44 = 132 bytes.
TEST_F(RecordingTest, CreateFileAndMenuStartThenStartWrites) {
    prompts.QueueFile(LogPath());
    dialog->TriggerCommand(kCreateFileCommand);
    dialog->TriggerCommand(kRecordStartCommand);
    EXPECT_TRUE(dialog->IsMenuItemChecked(kRecordStartCommand));
    EXPECT_EQ(dialog->Text(kLogFileLabel), kNoLogFileText);
    ChooseAndStart();
    Ticks(3);
    EXPECT_EQ(Size(LogPath()), 3 * 44u);
}

// Stop ends writing but keeps the file open: its size stays at the 88 bytes of the first two
// ticks. Close File then closes it, and OnCloseFile leaves the label as it is.
TEST_F(RecordingTest, StopThenStartSamplesWithoutWritingAndTheFileStaysOpen) {
    Choose(QStringLiteral("TX000001"));
    Record(LogPath());
    Ticks(2);
    dialog->TriggerCommand(kStopButton);
    dialog->TriggerCommand(kStartButton);
    Ticks(3);
    EXPECT_EQ(Size(LogPath()), 2 * 44u);
    EXPECT_TRUE(dialog->sampler().LogFileOpen());
    dialog->TriggerCommand(kStopButton);
    dialog->TriggerCommand(kCloseFileCommand);
    EXPECT_FALSE(dialog->sampler().LogFileOpen());
    EXPECT_EQ(dialog->Text(kLogFileLabel), "run.csv");
}

// OnRecordStop clears m_bRecordStarted and m_bRecordArmed and keeps m_bFileCreated, so the file
// stays created but the two ticks add nothing to it.
TEST_F(RecordingTest, MenuStoppPausesWritingUntilMenuStart) {
    prompts.QueueFile(LogPath());
    dialog->TriggerCommand(kCreateFileCommand);
    dialog->TriggerCommand(kRecordStartCommand);
    dialog->TriggerCommand(kRecordStopCommand);
    EXPECT_FALSE(dialog->IsMenuItemChecked(kRecordStartCommand));
    ChooseAndStart();
    Ticks(2);
    EXPECT_EQ(Size(LogPath()), 0u);
}

// A FIFO without a reader would hold the window in the open for good.
TEST_F(RecordingTest, FileThatCannotBeCreatedIsNamedWithTheReasonAndNothingStarts) {
    const auto fifo = folder / "fifo.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        QString path;
        QString reason;
    };
    // The folder missing/ does not exist, which gives ENOENT; the FIFO does exist and must be
    // refused for its kind.
    const Case cases[] = {
        {LogPath("missing/run.csv"), QString::fromUtf8(std::strerror(ENOENT))},
        {LogPath("fifo.csv"), QStringLiteral("not a regular file")},
    };
    Choose(QStringLiteral("TX000001"));
    for (const Case& c : cases) {
        prompts.Clear();
        // Set up before Record, since opening a FIFO for writing normally blocks until there is a
        // reader, and TriggerCommand would then not return.
        const files::testing::FifoRelease release(fifo);
        Record(c.path);
        EXPECT_FALSE(release.Released()) << "the window waited for a reader";
        ASSERT_EQ(prompts.messages().size(), 1u);
        EXPECT_TRUE(prompts.messages()[0].text.contains(c.path));
        EXPECT_TRUE(prompts.messages()[0].text.contains(c.reason))
            << prompts.messages()[0].text.toStdString();
        EXPECT_FALSE(dialog->sampler().IsRunning());
        EXPECT_TRUE(dialog->IsEnabled(kStartButton));
        EXPECT_FALSE(dialog->IsMenuItemChecked(kCreateFileCommand));
        EXPECT_EQ(dialog->Text(kLogFileLabel), kNoLogFileText);
    }
}

// On Linux /dev/full can be opened but fails writes with ENOSPC. Ticks flushes the log and then
// runs the call queued by OnLogWriteFailed, so the message is there when it is counted.
TEST_F(RecordingTest, FailedWriteStopsWritingWithOneMessageAndSamplingGoesOn) {
    Choose(QStringLiteral("TX000001"));
    Record(QStringLiteral("/dev/full"));
    Ticks(3);
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_TRUE(prompts.messages()[0].text.contains("/dev/full"));
    EXPECT_TRUE(prompts.messages()[0].text.contains(QString::fromUtf8(std::strerror(ENOSPC))));
    EXPECT_FALSE(dialog->IsMenuItemChecked(kRecordStartCommand));
    EXPECT_TRUE(dialog->sampler().IsRunning());
    Ticks(2);
    EXPECT_EQ(prompts.messages().size(), 1u);
}

enum class Closing { CreateFails, RecordFailsToCreate, RecordCancelled, WriteFails };

// The name becomes the end of the test's name, where gtest accepts only letters, digits and
// underscores.
struct ClosingCase {
    const char* name;
    Closing closing;
    bool saysRecordingStopped;  // a failure closed the file: the message says so
};

class ClosedFileTest : public RecordingTest, public ::testing::WithParamInterface<ClosingCase> {};

// Create File and the menu's Start, then something closes the file: neither tick stays on,
// and the Start button then samples without claiming to write.
TEST_P(ClosedFileTest, LeavesNoTickOn) {
    Choose(QStringLiteral("TX000001"));
    if (GetParam().closing == Closing::WriteFails) {
        Record(QStringLiteral("/dev/full"));
        Ticks(1);
    } else {
        prompts.QueueFile(LogPath());
        dialog->TriggerCommand(kCreateFileCommand);
        dialog->TriggerCommand(kRecordStartCommand);
        ASSERT_TRUE(dialog->IsMenuItemChecked(kRecordStartCommand));
        const QString missing = LogPath("missing/run.csv");
        switch (GetParam().closing) {
            case Closing::CreateFails:
                prompts.QueueFile(missing);
                dialog->TriggerCommand(kCreateFileCommand);
                break;
            case Closing::RecordFailsToCreate:
                Record(missing);
                break;
            default:
                Record(QString());
                break;
        }
    }
    EXPECT_FALSE(dialog->sampler().LogFileOpen());
    EXPECT_FALSE(dialog->IsMenuItemChecked(kCreateFileCommand));
    EXPECT_FALSE(dialog->IsMenuItemChecked(kRecordStartCommand));
    if (GetParam().saysRecordingStopped) {
        ASSERT_EQ(prompts.messages().size(), 1u);
        // CreateLogFile appends this sentence because a file was open before; for WriteFails it
        // has to be in the text of OnLogWriteFailed's own message.
        EXPECT_TRUE(prompts.messages()[0].text.contains("Recording has stopped"))
            << prompts.messages()[0].text.toStdString();
    } else {
        EXPECT_TRUE(prompts.messages().empty());
    }
    // After a failed write sampling goes on, so it is stopped before Start is pressed; in the
    // other cases it never started.
    if (dialog->sampler().IsRunning()) dialog->TriggerCommand(kStopButton);
    dialog->TriggerCommand(kStartButton);
    Ticks(2);
    EXPECT_FALSE(dialog->sampler().Flags().m_bRecordStarted);
    EXPECT_FALSE(dialog->IsMenuItemChecked(kRecordStartCommand));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClosedFileTest,
    ::testing::Values(ClosingCase{"CreateFileFails", Closing::CreateFails, true},
                      ClosingCase{"RecordFailsToCreate", Closing::RecordFailsToCreate, true},
                      ClosingCase{"RecordCancelled", Closing::RecordCancelled, false},
                      ClosingCase{"WriteFails", Closing::WriteFails, true}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

// The lines wait for the disk, not the window: the chart is painted and Stop returns while
// the first line is held up, and then every line arrives in order.
TEST_F(RecordingTest, StallingDiskHoldsUpNeitherPaintingNorStop) {
    dialog->sampler().SetLogLineWrite(disk.Write());
    // repaint() below does nothing on a hidden widget.
    dialog->show();
    Choose(QStringLiteral("TX000001"));
    Record(LogPath());
    for (int x : {40, 80, 120}) {
        SetCounts(module, x, 0, 0);
        ASSERT_TRUE(waiter.RunTicks(1));
    }
    ASSERT_TRUE(disk.AwaitStall());
    dialog->chartView()->repaint();
    // The history holds counts divided by the factor, 4 here: 120 / 4 = 30. The log lines below
    // hold the undivided 120.
    EXPECT_EQ(Newest(0), 30);
    dialog->TriggerCommand(kStopButton);
    EXPECT_FALSE(dialog->sampler().IsRunning());

    disk.Release();
    dialog->sampler().FlushLogFile();
    const QStringList lines = Lines(LogPath());
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(";40;0;0")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(";80;0;0")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(";120;0;0")) << lines[2].toStdString();
}

// A closed file takes its last lines on the writer's thread: Close File and a new file
// wait for no disk, and each file gets its own lines in order.
TEST_F(RecordingTest, StallingDiskHoldsUpNeitherCloseFileNorANewFile) {
    dialog->sampler().SetLogLineWrite(disk.Write());
    Choose(QStringLiteral("TX000001"));
    Record(LogPath());
    for (int x : {40, 80}) {
        SetCounts(module, x, 0, 0);
        ASSERT_TRUE(waiter.RunTicks(1));
    }
    ASSERT_TRUE(disk.AwaitStall());
    dialog->TriggerCommand(kStopButton);
    dialog->TriggerCommand(kCloseFileCommand);
    EXPECT_FALSE(dialog->sampler().LogFileOpen());
    Record(LogPath("next.csv"));
    SetCounts(module, 120, 0, 0);
    ASSERT_TRUE(waiter.RunTicks(1));
    dialog->TriggerCommand(kStopButton);

    disk.Release();
    dialog->sampler().FlushLogFile();
    const QStringList first = Lines(LogPath());
    ASSERT_EQ(first.size(), 2);
    EXPECT_TRUE(first[0].endsWith(";40;0;0")) << first[0].toStdString();
    EXPECT_TRUE(first[1].endsWith(";80;0;0")) << first[1].toStdString();
    const QStringList next = Lines(LogPath("next.csv"));
    ASSERT_EQ(next.size(), 1);
    EXPECT_TRUE(next[0].endsWith(";120;0;0")) << next[0].toStdString();
    EXPECT_TRUE(prompts.messages().empty());
}

// Exit gives a stalled disk a while, then ends and says which lines it could not write.
TEST_F(RecordingTest, ExitSaysWhichLinesAStalledDiskDidNotTake) {
    // An ASSERT inside a helper returns only from the helper; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(RecordOntoAStalledDisk(3));
    const auto exitStarted = clock.Now();
    dialog->TriggerCommand(kExitCommand);
    EXPECT_GE(clock.Now() - exitStarted, CAnalyserDlg::kLogFinishLimit);
    ASSERT_EQ(prompts.messages().size(), 1u);
    // The line caught in the stalled write counts as unwritten too, so three ticks give three.
    EXPECT_EQ(prompts.messages()[0].text, kLogLinesUnwrittenText.arg(LogPath()).arg(3));
}

// Record under the name of the file just closed while the disk still holds its lines: the
// window gives them Exit's time, then leaves the file to them and says so.
TEST_F(RecordingTest, RecordUnderANameStillTakingItsLastLinesWaitsThenLeavesItToThem) {
    ASSERT_NO_FATAL_FAILURE(RecordOntoAStalledDisk(2));
    // Stop leaves the file open; it is OnRecord that closes it, so closedOne is true and the
    // message must also say that recording has stopped.
    dialog->TriggerCommand(kStopButton);
    const auto recordStarted = clock.Now();
    Record(LogPath());
    EXPECT_GE(clock.Now() - recordStarted, CAnalyserDlg::kLogFinishLimit);
    ASSERT_EQ(prompts.messages().size(), 1u);
    const QString text = prompts.messages()[0].text;
    // With an empty reason the text ends in one character after the place of the reason. Dropping
    // it leaves a prefix that the real message must share.
    EXPECT_TRUE(text.startsWith(kCannotCreateLogText.arg(LogPath(), QString()).chopped(1)))
        << text.toStdString();
    EXPECT_TRUE(text.contains("the last 2 lines of the recording before")) << text.toStdString();
    EXPECT_TRUE(text.contains(kRecordingStoppedText)) << text.toStdString();
    EXPECT_FALSE(dialog->sampler().IsRunning());
    EXPECT_FALSE(dialog->sampler().LogFileOpen());

    disk.Release();
    dialog->sampler().FlushLogFile();
    // The refused Record must not have emptied the file: both old lines still arrive once the disk
    // lets go.
    const QStringList lines = Lines(LogPath());
    EXPECT_EQ(lines.size(), 2);
    for (const QString& line : lines)
        EXPECT_TRUE(line.endsWith(";250;-3;12")) << line.toStdString();
}

// The same, with a disk that takes the last lines while the window waits: the new recording
// then starts in a file of its own lines only.
TEST_F(RecordingTest, RecordUnderANameStillTakingItsLastLinesStartsOnceTheyAreWritten) {
    ASSERT_NO_FATAL_FAILURE(RecordOntoAStalledDisk(2));
    dialog->TriggerCommand(kStopButton);
    bool released = false;
    // Called when the window's wait sleeps on the test clock. std::exchange lets only the first
    // call release the disk; later ones return at once.
    clock.SetSleepObserver([&] {
        if (std::exchange(released, true)) return;
        disk.Release();
        dialog->sampler().FlushLogFile();
    });
    Record(LogPath());
    // The observer refers to the local released, so it is removed before that goes out of scope.
    clock.SetSleepObserver(nullptr);
    EXPECT_TRUE(released) << "the window did not wait for the last lines";
    // Needed if the observer never ran: the flush in Ticks would otherwise wait on a disk still
    // stalled.
    disk.Release();
    SetCounts(module, 120, 0, 0);
    Ticks(1);
    dialog->TriggerCommand(kStopButton);

    EXPECT_TRUE(prompts.messages().empty());
    const QStringList lines = Lines(LogPath());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(";120;0;0")) << lines[0].toStdString();
}

// A system out of threads: the file is named with the reason, as any file that cannot be
// created, and what it held is left as it was.
TEST_F(RecordingTest, RecordWhoseWriterCannotStartSaysWhyAndLeavesTheFileAsItWas) {
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // Record runs.
    std::ofstream(LogPath().toStdString()) << "earlier recording";
    dialog->sampler().SetLogThreadStart([](const std::function<void()>&) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    Choose(QStringLiteral("TX000001"));
    Record(LogPath());
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_TRUE(prompts.messages()[0].text.contains(LogPath()));
    EXPECT_TRUE(prompts.messages()[0].text.contains("no thread can be started to write it"))
        << prompts.messages()[0].text.toStdString();
    EXPECT_FALSE(dialog->sampler().IsRunning());
    // Still the 17 bytes written above: a file whose writer cannot start must not be emptied
    // first.
    EXPECT_EQ(Size(LogPath()), std::string("earlier recording").size());
}

// Pulled and put back while recording: the log has a gap and only real readings.
TEST_F(RecordingTest, PulledModuleLeavesAGapInTheLogAndNothingFalse) {
    Choose(QStringLiteral("TX000001"));
    Record(LogPath());
    Ticks(3);
    module.Unplug();
    Deliver();
    Ticks(3);
    module.Plug();
    Deliver();
    Ticks(3);
    dialog->TriggerCommand(kStopButton);
    const QStringList lines = Lines(LogPath());
    // Nine ticks, six lines: the three while the module was out write nothing, and writing resumes
    // after it is put back without a new Record.
    EXPECT_EQ(lines.size(), 6);
    for (const QString& text : lines)
        EXPECT_TRUE(text.endsWith(";250;-3;12")) << text.toStdString();
}

}  // namespace
}  // namespace tiltrix::analyser
