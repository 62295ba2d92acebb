/*
 * Checks the installed AppStream metainfo file, first with appstreamcli and then against the
 * suite's own lists of tools, programs and module ids. The second check collects element texts by
 * regular expression and compares them as sets, so an entry missing from the file and one too many
 * both fail, while order and repetition do not matter.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "installed_layout.h"
#include "module_ids.h"
#include "packaging_test_support.h"

namespace tiltrix::packaging {
namespace {

namespace fs = std::filesystem;

fs::path MetainfoPath() {
    return fs::path(kDataDir) / "metainfo" / (std::string(kMetainfoId) + ".metainfo.xml");
}

// The texts of every <element attributes>text</element> in the file.
std::set<std::string> ElementTexts(const std::string& xml, const std::string& element) {
    // After the element's name only a space or the closing bracket may follow, so "id" does not
    // match a longer name that starts with it. An element with child elements is not matched,
    // since its text may hold no "<".
    const std::regex pattern("<" + element + "(?: [^>]*)?>([^<]*)</" + element + ">");
    std::set<std::string> texts;
    for (auto match = std::sregex_iterator(xml.begin(), xml.end(), pattern);
         match != std::sregex_iterator(); ++match) {
        texts.insert((*match)[1]);
    }
    return texts;
}

// Four upper-case hex digits each, padded with zeros: product 0x34 appears as p0034. The star
// after d stands for any device version.
std::string Modalias(std::uint16_t product) {
    char text[32];
    std::snprintf(text, sizeof text, "usb:v%04Xp%04Xd*", kModuleVendorId, product);
    return text;
}

TEST(InstalledMetainfo, PassesAppstreamcliValidateWithoutAnyRemark) {
    // Comes before the skip, so that a missing file fails even where appstreamcli is not
    // installed.
    ASSERT_TRUE(fs::is_regular_file(MetainfoPath())) << MetainfoPath();
    if (kAppstreamcli.empty()) GTEST_SKIP() << "appstreamcli is not installed";
    // --strict fails on infos and warnings too; pedantic hints are shown, not counted.
    const CommandResult result =
        RunChecker(kAppstreamcli, "validate --no-net --strict --pedantic", MetainfoPath());
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

TEST(InstalledMetainfo, LaunchesEveryMenuEntryAndProvidesEveryProgramAndModule) {
    const std::string xml = ReadText(MetainfoPath());
    ASSERT_FALSE(xml.empty()) << MetainfoPath();
    EXPECT_EQ(ElementTexts(xml, "id"), std::set<std::string>{std::string(kMetainfoId)});

    std::set<std::string> entries;
    for (const WindowedTool& tool : kWindowedTools)
        entries.insert(std::string(tool.id) + ".desktop");
    const std::set<std::string> launched = ElementTexts(xml, "launchable");
    EXPECT_EQ(launched, entries);
    // The names agree with the list by now; this checks that the files they point to were
    // installed as well.
    for (const std::string& entry : launched) {
        EXPECT_TRUE(fs::is_regular_file(fs::path(kDataDir) / "applications" / entry)) << entry;
    }

    const std::set<std::string> binaries = ElementTexts(xml, "binary");
    EXPECT_EQ(binaries, std::set<std::string>(std::begin(kPrograms), std::end(kPrograms)));
    for (const std::string& binary : binaries) {
        EXPECT_TRUE(fs::is_regular_file(fs::path(kBinDir) / binary)) << binary;
    }

    // What the kernel reports for the modules, so that a software centre offers the suite.
    EXPECT_EQ(ElementTexts(xml, "modalias"),
              (std::set<std::string>{Modalias(kTiltrixProductId), Modalias(kPointrixProductId)}));
}

}  // namespace
}  // namespace tiltrix::packaging
