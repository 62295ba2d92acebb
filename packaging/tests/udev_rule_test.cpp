/*
 * Parses the installed udev rule file and checks which USB ids it tags and what it leaves unset.
 * ReadRules turns each rule line into a list of name, operator and value, and Find picks a value
 * out of that list by name and operator together. The first test turns the ids into numbers with
 * ParseUsbId and compares the collected set with the module ids. The second looks at key names
 * alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "installed_layout.h"
#include "module_ids.h"

namespace tiltrix::packaging {
namespace {

namespace fs = std::filesystem;

// One key of a udev rule: SUBSYSTEM=="hidraw", ATTRS{idVendor}=="f7a1", TAG+="uaccess".
struct RuleKey {
    std::string name;
    std::string op;
    std::string value;
};
using Rule = std::vector<RuleKey>;

// The file's rules, one a line; a line that is not a comma-separated list of keys is a fault.
std::vector<Rule> ReadRules(const fs::path& path) {
    static const std::regex kKey(
        R"re(\s*([A-Z_]+(?:\{[^}]*\})?)\s*(==|!=|\+=|-=|:=|=)\s*"([^"]*)"\s*(,|$))re");
    std::vector<Rule> rules;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // The blank test comes first because front() needs a line with at least one character.
        if (line.find_first_not_of(" \t") == std::string::npos || line.front() == '#') continue;
        Rule rule;
        auto next = line.cbegin();
        std::smatch key;
        // match_continuous ties each key to the spot where the last one ended. Without it the
        // search would skip over stray text, and a malformed line would pass.
        while (next != line.cend() && std::regex_search(next, line.cend(), key, kKey,
                                                        std::regex_constants::match_continuous)) {
            rule.push_back({key[1], key[2], key[3]});
            next = key[0].second;
        }
        // The failure is recorded but reading goes on, so one run reports each malformed line.
        if (next != line.cend() || rule.empty()) ADD_FAILURE() << "not a udev rule: " << line;
        rules.push_back(std::move(rule));
    }
    return rules;
}

std::optional<std::string> Find(const Rule& rule, std::string_view name, std::string_view op) {
    for (const RuleKey& key : rule) {
        // The operator counts too: SUBSYSTEM!="hidraw" gives nothing when == is asked for.
        if (key.name == name && key.op == op) return key.value;
    }
    return std::nullopt;
}

// sysfs shows USB ids as four lower-case hex digits, and udev compares them as text.
std::optional<std::uint16_t> ParseUsbId(const std::optional<std::string>& text) {
    if (!text || text->size() != 4 || !std::all_of(text->begin(), text->end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0 || (c >= 'a' && c <= 'f');
        })) {
        return std::nullopt;
    }
    std::uint16_t id = 0;
    // Four hex digits always fit 16 bits, so the result needs no check: "f7a1" gives 63393, while
    // "F7A1" was turned away above.
    std::from_chars(text->data(), text->data() + text->size(), id, 16);
    return id;
}

const fs::path kRuleFile = fs::path(kUdevRulesDir) / "70-tiltrix.rules";

TEST(InstalledUdevRule, TagsTheHidrawNodesOfEachModuleProductForTheSeatUser) {
    ASSERT_TRUE(fs::is_regular_file(kRuleFile)) << kRuleFile;
    std::set<std::pair<std::uint16_t, std::uint16_t>> tagged;
    for (const Rule& rule : ReadRules(kRuleFile)) {
        EXPECT_EQ(Find(rule, "SUBSYSTEM", "=="), "hidraw");
        EXPECT_EQ(Find(rule, "TAG", "+="), "uaccess");
        const auto vendor = ParseUsbId(Find(rule, "ATTRS{idVendor}", "=="));
        const auto product = ParseUsbId(Find(rule, "ATTRS{idProduct}", "=="));
        ASSERT_TRUE(vendor && product) << "the rule must match a vendor and product id as sysfs "
                                          "shows them";
        tagged.emplace(*vendor, *product);
    }
    const std::set<std::pair<std::uint16_t, std::uint16_t>> modules = {
        {kModuleVendorId, kTiltrixProductId}, {kModuleVendorId, kPointrixProductId}};
    // Equality catches both a module without a rule and a rule for some other product; two rules
    // for one product count once.
    EXPECT_EQ(tagged, modules);
}

TEST(InstalledUdevRule, SetsNoModeOwnerOrGroupThatWouldOpenNodesBeyondTheSeatUser) {
    ASSERT_TRUE(fs::is_regular_file(kRuleFile)) << kRuleFile;
    for (const Rule& rule : ReadRules(kRuleFile)) {
        for (const std::string_view name : {"MODE", "OWNER", "GROUP"}) {
            // Counted whatever the operator, so MODE="0666" and MODE:="0666" both fail.
            EXPECT_EQ(std::count_if(rule.begin(), rule.end(),
                                    [&](const RuleKey& key) { return key.name == name; }),
                      0)
                << name;
        }
    }
}

}  // namespace
}  // namespace tiltrix::packaging
