/*
 * Checks which configuration files the window accepts as a project and what it keeps when it
 * refuses one. Files are written into a temporary directory, either through the register model's
 * own writer or byte by byte, and loaded through the menu command with a scripted file choice.
 * Each test then looks at the values in force, the project name shown and the messages raised.
 * Refusals are mostly tried with a good project already loaded, so that a partial takeover would
 * show.
 */
#include <sys/stat.h>

#include <QFile>

#include "flashline/tests/flashline_fixture.h"

namespace tiltrix::flashline {
namespace {

using Values = std::array<std::uint8_t, kProjectSize>;

// Takes at most eleven values, as the copy does not check the size of the target; missing ones
// stay zero.
Values AsValues(const std::vector<std::uint8_t>& values) {
    Values result{};
    std::copy(values.begin(), values.end(), result.begin());
    return result;
}

class FlashlineProjectTest : public FlashlineTest {
protected:
    void SetUp() override {
        FlashlineTest::SetUp();
        Start();
    }
    // The file is closed when the function returns, so its bytes are on disk before the caller
    // loads it. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    QString WriteRaw(const QString& name, const QByteArray& bytes) {
        QFile file(PathOf(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return PathOf(name);
    }
    // Two bytes per character in the machine's own byte order, without a byte order mark. The
    // bytes are copied, so the result may outlive the text.
    static QByteArray Utf16(const QString& text) {
        return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }
};

TEST_F(FlashlineProjectTest, AProjectWrittenByTheRegisterModelLoads) {
    LoadProject(WriteProject("line-a.cfg", kProject));
    EXPECT_TRUE(dialog->projectLoaded());
    EXPECT_EQ(dialog->projectValues(), AsValues(kProject));
    EXPECT_EQ(dialog->Text(kProjectText), "line-a.cfg");
    EXPECT_TRUE(prompts.messages().empty());
    ASSERT_EQ(prompts.fileRequests().size(), 1u);
    EXPECT_EQ(prompts.fileRequests()[0].filter, "Config (*.cfg) |*.cfg||");
    EXPECT_FALSE(prompts.fileRequests()[0].save);
}

struct LineCase {
    const char* name;
    QString text;
    Values expected;
};

class ProjectLines : public FlashlineProjectTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ProjectLines, GiveTheirValues) {
    LoadProject(WriteRaw("p.cfg", Utf16(GetParam().text)));
    EXPECT_TRUE(prompts.messages().empty());
    EXPECT_EQ(dialog->projectValues(), GetParam().expected);
}

// The blank third line ends in a carriage return and a line feed; the carriage return stays in the
// line, so it is not empty and counts as 00. A single digit fills the upper half of the byte, so
// "2" gives 0x20, and a lower-case digit adds nothing, so "1a" gives 0x10.
INSTANTIATE_TEST_SUITE_P(
    Files, ProjectLines,
    ::testing::Values(
        LineCase{"BlankThirdLine",
                 "05\r\n0A\r\n\r\n80\r\n00\r\n10\r\n4A\r\n00\r\n00\r\nEC\r\n80\r\n",
                 AsValues({0x05, 0x0A, 0x00, 0x80, 0x00, 0x10, 0x4A, 0x00, 0x00, 0xEC, 0x80})},
        LineCase{"LowerCaseDigit", "1a\n2\n3\n4\n5\n6\n7\n8\n9\nA\nB\n",
                 AsValues({0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0, 0xB0})},
        LineCase{"TwelfthLineIgnored", "01\n02\n03\n04\n05\n06\n07\n08\n09\n0A\n0B\n0C\n",
                 AsValues({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},
        LineCase{"LastLineWithoutLineFeed", "01\n02\n03\n04\n05\n06\n07\n08\n09\n0A\nFF",
                 AsValues({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xFF})}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

struct RefusedCase {
    const char* name;
    QByteArray bytes;  // empty: no file at all
    QString messagePart;
};

class RefusedProjects : public FlashlineProjectTest,
                        public ::testing::WithParamInterface<RefusedCase> {};

// A file that fails to load leaves the previous project in force, values and name alike.
TEST_P(RefusedProjects, KeepThePreviousProject) {
    LoadProject(WriteProject("good.cfg", kProject));
    const QString path =
        GetParam().bytes.isEmpty() ? PathOf("absent.cfg") : WriteRaw("bad.cfg", GetParam().bytes);
    LoadProject(path);

    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_TRUE(prompts.messages()[0].text.contains(GetParam().messagePart))
        << prompts.messages()[0].text.toStdString();
    EXPECT_EQ(dialog->projectValues(), AsValues(kProject));
    EXPECT_EQ(dialog->Text(kProjectText), "good.cfg");
}

// The sizes are given because the bytes contain zeros, at which a plain string would end. The
// first literal is "FF", a line feed and another line feed: its second line is empty, and this is
// reported before the low line count is. In the other, \000 uses up the three octal digits an
// escape may have, so the 2 after it is a character of its own and the file has two lines.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedProjects,
    ::testing::Values(RefusedCase{"Missing", {}, "cannot be opened"},
                      RefusedCase{"EmptyLine", QByteArray("F\0F\0\n\0\n\0", 8), "Line 2"},
                      RefusedCase{"FewerThanEleven", QByteArray("1\0\n\0002\0\n\0", 8),
                                  "2 of the 11"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Filled in one step: a "%1" in the name must not take the line number's place.
TEST_F(FlashlineProjectTest, AFileNameWithPlaceholdersIsQuotedAsItIs) {
    LoadProject(WriteRaw("100%1.cfg", QByteArray("F\0F\0\n\0\n\0", 8)));
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text,
              "Line 2 of the project file 100%1.cfg is empty.\nThe previous project stays loaded.");
}

// Neither is waited for: a FIFO without a writer would block the open, /dev/zero would be
// read for ever, and the window would hang with the old project shown.
TEST_F(FlashlineProjectTest, AFifoOrADeviceIsNoProjectAndIsNotWaitedFor) {
    LoadProject(WriteProject("good.cfg", kProject));
    const QString fifo = PathOf("fifo.cfg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        // Messages pile up over both rounds, so each round compares with the count before it.
        const std::size_t before = prompts.messages().size();
        LoadProject(path);
        ASSERT_EQ(prompts.messages().size(), before + 1);
        // This message quotes the whole path, while those about the file's content give only the
        // name.
        EXPECT_EQ(prompts.messages().back().text, kCannotOpenProjectText.arg(path));
        EXPECT_EQ(dialog->projectValues(), AsValues(kProject));
        EXPECT_EQ(dialog->Text(kProjectText), "good.cfg");
    }
}

TEST_F(FlashlineProjectTest, AShortFileIsRefusedBeforeAnyProject) {
    LoadProject(WriteRaw("short.cfg", Utf16("01\n02\n")));
    EXPECT_FALSE(dialog->projectLoaded());
    EXPECT_EQ(dialog->Text(kProjectText), "- - - - -");
}

TEST_F(FlashlineProjectTest, CancellingTheDialogChangesNothing) {
    // No file was queued, so the dialog returns no choice and loading ends before anything is
    // read.
    dialog->TriggerCommand(kLoadProjectCommand);
    EXPECT_FALSE(dialog->projectLoaded());
    EXPECT_TRUE(prompts.messages().empty());
}

}  // namespace
}  // namespace tiltrix::flashline
