/*
 * Checks how the four tilt limits are edited in the Limits window and carried to and from a file.
 * The tests drive the real window through its menu commands, with file choices and prompt answers
 * queued beforehand, and then compare the limits, the messages and the bytes on disk. Each test
 * has its own temporary folder and a newly started window. A failed or cancelled load leaves all
 * four limits alone and a failed save leaves the earlier file, whereas a refused entry in the
 * Limits window keeps the entries read before it.
 */
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>

#include "inclino/inclino_texts.h"
#include "inclino/limits_file.h"
#include "inclino/tests/inclino_fixture.h"
#include "platform/files/testing/fifo_release.h"
#include "platform/files/testing/file_size_limit.h"
#include "platform/ui/testing/screenshot.h"

namespace tiltrix::inclino {
namespace {

const QString kNotAnInteger = QStringLiteral("Please enter an integer.");

class InclinoLimitsTest : public InclinoTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        Start();
    }
    // Looked up through `dialog` at each call, since a test may replace the window; a reference
    // kept across that would dangle.
    CLimitsDlg& limits() { return dialog->limitsDialog(); }

    // Opens the Limits window through its menu command; `inside` runs while it is open.
    // Returns whether the window was still open when `inside` had run.
    bool RunLimitsWindow(const std::function<void()>& inside) {
        // The menu command returns only when the Limits window has closed, so the work inside has
        // to be queued first. The zero timer fires once the window's event loop runs, and the
        // captured locals are still alive because this function is waiting in the command.
        bool stillOpen = false;
        QTimer::singleShot(0, &limits(), [&] {
            inside();
            stillOpen = limits().isVisible();
            // If `inside` left the window open, it is cancelled here; otherwise the command below
            // would never return.
            if (stillOpen) limits().TriggerCommand(ui::kIdCancel);
        });
        dialog->TriggerCommand(kLimitsCommand);
        return stillOpen;
    }
    void Type(int editId, const QString& text) { limits().SetText(editId, text); }

    QString Path(const QString& name) const { return folder.filePath(name); }
    // A file that cannot be opened gives the same empty array as an empty file, so compare with
    // non-empty bytes or check existence separately.
    static QByteArray Contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // Low byte first and no byte-order mark: '2' (0x0032) becomes 32 00. Built by hand so that the
    // expected bytes do not depend on the code under test.
    static QByteArray Utf16(const QString& text) {
        QByteArray bytes;
        for (const QChar unit : text) {
            bytes.append(static_cast<char>(unit.unicode() & 0xFF));
            bytes.append(static_cast<char>(unit.unicode() >> 8));
        }
        return bytes;
    }
    // The choice is queued first because the command asks for it before returning. An answer to a
    // replace question must likewise be queued before this call.
    void Save(const QString& chosen) {
        prompts.QueueFile(chosen);
        dialog->TriggerCommand(kSaveConfigCommand);
    }
    void Load(const QString& chosen) {
        prompts.QueueFile(chosen);
        dialog->TriggerCommand(kLoadConfigCommand);
    }
    QStringList MessageTexts() const {
        QStringList texts;
        for (const auto& message : prompts.messages()) texts.append(message.text);
        return texts;
    }

    QTemporaryDir folder;
};

TEST_F(InclinoLimitsTest, WindowShowsTheLimitsAndSetTakesThem) {
    limits().SetLimits({-5, 0, 300, 256});
    QStringList shown;
    const bool stillOpen = RunLimitsWindow([&] {
        for (int id : {kMinXEdit, kMaxXEdit, kMinYEdit, kMaxYEdit}) shown.append(limits().Text(id));
        // Entries are read leniently: leading blanks are skipped, reading stops at the first
        // character after the digits, and a sign is accepted. So " 200" gives 200, "12a" gives 12
        // and "+0" gives 0.
        Type(kMinXEdit, " 200");
        Type(kMaxXEdit, "12a");
        Type(kMinYEdit, "-7");
        Type(kMaxYEdit, "+0");
        limits().TriggerCommand(kSetButton);
    });
    EXPECT_EQ(shown, (QStringList{"-5", "0", "300", "256"}));
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(limits().Limits(), (TiltLimits{200, 12, -7, 0}));
    EXPECT_TRUE(prompts.messages().empty());
}

TEST_F(InclinoLimitsTest, EnterInAnEditTakesTheEntries) {
    const bool stillOpen = RunLimitsWindow([&] {
        Type(kMaxYEdit, "300");
        // Return is sent to the edit itself, not to the Set button, and must still act as Set.
        QTest::keyClick(limits().Control(kMaxYEdit), Qt::Key_Return);
    });
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(limits().Limits(), (TiltLimits{256, 256, 256, 300}));
}

// The exchange stops at the entry it cannot read; the entries before it are taken.
TEST_F(InclinoLimitsTest, EntryWithoutDigitsIsRefusedAndTheWindowStaysOpen) {
    // No digits, nothing at all, a blank between sign and digits, and a number too large for a
    // 32-bit integer.
    for (const QString& entry :
         {QStringLiteral("abc"), QString(), QStringLiteral("- 5"), QStringLiteral("99999999999")}) {
        limits().SetLimits({});
        prompts.Clear();
        const bool stillOpen = RunLimitsWindow([&] {
            Type(kMinXEdit, "100");
            Type(kMaxXEdit, entry);
            Type(kMinYEdit, "300");
            limits().TriggerCommand(kSetButton);
        });
        EXPECT_TRUE(stillOpen) << entry.toStdString();
        EXPECT_EQ(MessageTexts(), QStringList{kNotAnInteger}) << entry.toStdString();
        // Default limits are 256 throughout. Min X took its 100, max X was refused and stays 256,
        // and the 300 typed for min Y was never reached.
        EXPECT_EQ(limits().Limits(), (TiltLimits{100, 256, 256, 256})) << entry.toStdString();
    }
}

TEST_F(InclinoLimitsTest, Screenshot) {
    const QString path = QCoreApplication::applicationDirPath() + "/inclino_limits.png";
    limits().SetLimits({-5, 0, 300, 256});
    bool saved = false;
    // The picture is taken inside the callback, while the window is visible; the helper closes it
    // afterwards.
    RunLimitsWindow([&] { saved = ui::SaveScreenshot(limits(), path); });
    EXPECT_TRUE(saved);
}

TEST_F(InclinoLimitsTest, ClosingTheWindowOtherwiseKeepsTheLimits) {
    const bool stillOpen = RunLimitsWindow([&] {
        // Typed text stays in the edits until Set reads it, so cancelling drops both entries.
        Type(kMinXEdit, "1");
        Type(kMaxYEdit, "2");
        limits().TriggerCommand(ui::kIdCancel);
    });
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(limits().Limits(), TiltLimits{});
}

TEST_F(InclinoLimitsTest, SaveAsksForAFileAndAppendsTheExtension) {
    // The extension is added even to a name that already ends in it, hence the doubled name below.
    Save(Path("limits.ltd"));
    ASSERT_EQ(prompts.fileRequests().size(), 1u);
    const ui::FileDialogRequest& request = prompts.fileRequests().front();
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.filter, "Config (*.ltd) |*.ltd||");
    EXPECT_TRUE(request.defaultExtension.isEmpty());
    EXPECT_TRUE(request.initialName.isEmpty());
    EXPECT_TRUE(request.confirmOverwrite);
    EXPECT_TRUE(request.hideReadOnly);

    const QByteArray written = Contents(Path("limits.ltd.ltd"));
    // Four lines of six characters ("256", a blank, CR, LF) at two bytes each; a byte-order mark
    // would make it 50.
    EXPECT_EQ(written.size(), 48);
    EXPECT_EQ(written, Utf16("256 \r\n256 \r\n256 \r\n256 \r\n"));
    EXPECT_FALSE(QFile::exists(Path("limits.ltd")));
    EXPECT_TRUE(prompts.messages().empty());
}

TEST_F(InclinoLimitsTest, SaveWritesTheLimitsInFileOrder) {
    // Four different values, so that a swapped pair would show. The order is min X, max X, min Y,
    // max Y, as in TiltLimits.
    limits().SetLimits({-5, 0, 300, 256});
    Save(Path("x"));
    EXPECT_EQ(Contents(Path("x.ltd")), Utf16("-5 \r\n0 \r\n300 \r\n256 \r\n"));
}

TEST_F(InclinoLimitsTest, CancelledSaveWritesNothing) {
    // An empty optional stands for a file dialog that was cancelled.
    prompts.QueueFile(std::nullopt);
    dialog->TriggerCommand(kSaveConfigCommand);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

// The dialog confirmed "x", not "x.ltd": replacing that one is asked about separately.
TEST_F(InclinoLimitsTest, SaveAsksBeforeReplacingTheFileWithTheExtension) {
    const QByteArray earlier = Utf16("1 \r\n2 \r\n3 \r\n4 \r\n");
    Write(Path("x.ltd"), earlier);

    // With No the old bytes must survive; the same save answered with Yes further down replaces
    // them.
    prompts.QueueAnswer(ui::PromptAnswer::No);
    Save(Path("x"));
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_TRUE(prompts.messages()[0].text.startsWith(Path("x.ltd")));
    EXPECT_EQ(prompts.messages()[0].buttons, ui::MessageButtons::YesNo);
    EXPECT_EQ(Contents(Path("x.ltd")), earlier);

    prompts.QueueAnswer(ui::PromptAnswer::Yes);
    Save(Path("x"));
    EXPECT_EQ(Contents(Path("x.ltd")), Utf16("256 \r\n256 \r\n256 \r\n256 \r\n"));
}

TEST_F(InclinoLimitsTest, FileThatCannotBeCreatedIsReportedWithItsName) {
    // The folder does not exist, so creating the file fails. The message must give the name with
    // its extension, the one really tried, and the system's reason.
    const QString missingFolder = Path("missing/x");
    Save(missingFolder);
    ASSERT_EQ(prompts.messages().size(), 1u);
    const QString text = prompts.messages()[0].text;
    EXPECT_TRUE(text.contains(missingFolder + ".ltd")) << text.toStdString();
    EXPECT_TRUE(text.contains("No such file or directory")) << text.toStdString();
    EXPECT_EQ(limits().Limits(), TiltLimits{});
}

TEST_F(InclinoLimitsTest, LoadTakesTheChosenPathAsItIsAndReadsFourLines) {
    // Blanks around a number are ignored, a line without digits counts as 0 instead of being
    // refused as in the window, and the last line needs no line end.
    Write(Path("mine.ltd"), Utf16("200\r\n 210 \r\nabc\r\n-7"));
    // A decoy: if loading appended the extension as saving does, all four limits would come out as
    // 1.
    Write(Path("mine.ltd.ltd"), Utf16("1\r\n1\r\n1\r\n1\r\n"));
    Load(Path("mine.ltd"));
    ASSERT_EQ(prompts.fileRequests().size(), 1u);
    EXPECT_FALSE(prompts.fileRequests()[0].save);
    EXPECT_EQ(prompts.fileRequests()[0].filter, kLimitsFilter);
    EXPECT_TRUE(prompts.messages().empty());
    EXPECT_EQ(limits().Limits(), (TiltLimits{200, 210, 0, -7}));
}

TEST_F(InclinoLimitsTest, LoadedLimitsActOnTheDisplayAtTheNextTick) {
    AddQuietModule(u"TX1").SetGravity({100.0 / kCountsPerG, 0, 0.9});
    // SetUp started a window before the module existed. It is destroyed first, so that the new one
    // finds the module at its start and two windows never live side by side.
    dialog = nullptr;
    Start();
    // The second line is max X. A count of 100 against 200 is a sine of 0.5, so 30.00 °; against
    // the default 256 it would be about 22.99 °.
    Write(Path("steep.ltd"), Utf16("256 \r\n200 \r\n256 \r\n256 \r\n"));
    Load(Path("steep.ltd"));
    ASSERT_TRUE(Tick());
    EXPECT_EQ(dialog->Text(kXAngleText), "30.00 °");
}

// All four limits come from the file or none: three readable lines change nothing.
TEST_F(InclinoLimitsTest, FileThatGivesNoFourLimitsLeavesAllFourAndSaysWhy) {
    struct Case {
        const char* name;
        std::optional<QByteArray> contents;  // nothing: the file is not there
        QString message;
    };
    // One mebibyte without a single line end. It must be reported as not being a limits file, not
    // as having too few lines.
    const QByteArray notLimits(1 << 20, 'A');
    const Case cases[] = {
        {"ThreeLines", Utf16("1 \r\n2 \r\n3 \r\n"), kTooFewLinesText},
        {"Empty", QByteArray(), kTooFewLinesText},
        {"LargeOtherFile", notLimits, kNotLimitsFileText},
        {"Missing", std::nullopt, kCannotOpenText},
    };
    const TiltLimits before{10, 20, 30, 40};
    for (const Case& c : cases) {
        // Set anew for each case, so a load that wrongly changed them cannot hide behind the case
        // before.
        limits().SetLimits(before);
        prompts.Clear();
        const QString path = Path(QString::fromLatin1(c.name) + ".ltd");
        if (c.contents) Write(path, *c.contents);
        Load(path);
        ASSERT_EQ(prompts.messages().size(), 1u) << c.name;
        const QString text = prompts.messages()[0].text;
        // The message texts hold "%1" where the path goes; section() gives the part before it, so
        // the message must begin with that part and the path.
        EXPECT_TRUE(text.startsWith(c.message.section("%1", 0, 0) + path)) << text.toStdString();
        EXPECT_EQ(prompts.messages()[0].icon, ui::MessageIcon::Error) << c.name;
        EXPECT_EQ(limits().Limits(), before) << c.name;
    }
}

// Neither is read, and a FIFO without a writer must not hold the window.
TEST_F(InclinoLimitsTest, FolderOrFifoChosenForLoadingIsRefusedWithoutWaiting) {
    const QString fifo = Path("fifo.ltd");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {folder.path(), fifo}) {
        limits().SetLimits({10, 20, 30, 40});
        prompts.Clear();
        // In place before the load: should opening the FIFO block, it is released and the next
        // check fails, instead of the test hanging.
        const files::testing::FifoRelease release(QFile::encodeName(fifo).toStdString());
        Load(path);
        EXPECT_FALSE(release.Released()) << "the window waited for a writer";
        ASSERT_EQ(prompts.messages().size(), 1u);
        const QString text = prompts.messages()[0].text;
        EXPECT_TRUE(text.startsWith(kCannotOpenText.section("%1", 0, 0) + path))
            << text.toStdString();
        EXPECT_TRUE(text.contains("not a regular file")) << text.toStdString();
        EXPECT_EQ(limits().Limits(), (TiltLimits{10, 20, 30, 40}));
    }
}

// A save that fails on the way, as on a full disk, leaves the file the user had.
TEST_F(InclinoLimitsTest, FailedSaveKeepsTheOldFile) {
    const QByteArray earlier = Utf16("1 \r\n2 \r\n3 \r\n4 \r\n");
    Write(Path("x.ltd"), earlier);
    // The file exists, so the save first asks about replacing it. That question is the first
    // message, and the failure the second.
    prompts.QueueAnswer(ui::PromptAnswer::Yes);
    {
        // The limits need 48 bytes, so a limit of 10 makes the write fail part way. The inner
        // block lifts it before the checks below.
        const files::testing::FileSizeLimit limit(10);
        Save(Path("x"));
    }
    ASSERT_EQ(prompts.messages().size(), 2u);
    EXPECT_TRUE(prompts.messages()[1].text.startsWith(Path("x.ltd")))
        << prompts.messages()[1].text.toStdString();
    EXPECT_EQ(Contents(Path("x.ltd")), earlier);
    // Hidden and system entries are listed too, so a leftover temporary file with a leading dot
    // would be noticed.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{"x.ltd"});
}

// A link at the name counts as a file there, dangling or not: the user is asked, and the
// link is replaced, never what it points to.
TEST_F(InclinoLimitsTest, SaveOverALinkAsksAndReplacesTheLinkOnly) {
    const QByteArray target = Utf16("1 \r\n2 \r\n3 \r\n4 \r\n");
    Write(Path("target.ltd"), target);
    struct Case {
        const char* chosen;
        const char* pointsTo;
    };
    // QFileInfo::exists() is false for a dangling link, so an existence check alone would replace
    // the second one without asking.
    for (const Case c : {Case{"link", "target.ltd"}, Case{"dangling", "absent.ltd"}}) {
        prompts.Clear();
        const QString name = Path(QString::fromLatin1(c.chosen) + ".ltd");
        ASSERT_TRUE(QFile::link(Path(QString::fromLatin1(c.pointsTo)), name));
        prompts.QueueAnswer(ui::PromptAnswer::Yes);
        Save(Path(QString::fromLatin1(c.chosen)));
        ASSERT_EQ(prompts.messages().size(), 1u) << c.chosen;
        EXPECT_EQ(prompts.messages()[0].buttons, ui::MessageButtons::YesNo) << c.chosen;
        EXPECT_FALSE(QFileInfo(name).isSymLink()) << c.chosen;
        EXPECT_EQ(Contents(name), Utf16("256 \r\n256 \r\n256 \r\n256 \r\n")) << c.chosen;
    }
    // Writing through the links would have changed target.ltd and created absent.ltd.
    EXPECT_EQ(Contents(Path("target.ltd")), target);
    EXPECT_FALSE(QFileInfo::exists(Path("absent.ltd")));
}

TEST_F(InclinoLimitsTest, CancelledLoadChangesNothing) {
    limits().SetLimits({10, 20, 30, 40});
    prompts.QueueFile(std::nullopt);
    dialog->TriggerCommand(kLoadConfigCommand);
    EXPECT_TRUE(prompts.messages().empty());
    EXPECT_EQ(limits().Limits(), (TiltLimits{10, 20, 30, 40}));
}

}  // namespace
}  // namespace tiltrix::inclino
