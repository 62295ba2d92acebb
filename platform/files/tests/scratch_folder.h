/*
 * Gives each test an empty folder under the system's temporary directory, with helpers to fill and
 * read back files in it byte for byte.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace tiltrix::files {

// A fresh folder per test, removed afterwards; its name differs between test programs
// that run at once.
class ScratchFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::temp_directory_path() /
                  ("files-" + std::to_string(std::random_device{}()) + "-" +
                   info->test_suite_name() + "-" + info->name());
        // Clears whatever an earlier run left under the same name, so that the test starts from
        // nothing.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    static std::string Contents(const std::filesystem::path& path) {
        // A file that cannot be opened reads as an empty string, so a missing file and an empty
        // one look alike here.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Replaces old content. The stream is a temporary, so the file is flushed and closed when the
    // statement ends.
    static void Put(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    std::filesystem::path folder_;
};

}  // namespace tiltrix::files
