/*
 * Defines two error categories: one for FileError values, one that keeps an errno value but adds
 * to its message what the failure cost. Codes compare by the category's address, so each accessor
 * hands out a single static object.
 */
#include "platform/files/file_errors.h"

#include <string>

namespace tiltrix::files {
namespace {

class Category final : public std::error_category {
public:
    const char* name() const noexcept override { return "tiltrix-files"; }
    std::string message(int value) const override {
        switch (static_cast<FileError>(value)) {
            case FileError::NotRegularFile:
                return "not a regular file";
        }
        return "unknown file error";
    }
};

class PartlyRewrittenErrors final : public std::error_category {
public:
    const char* name() const noexcept override { return "tiltrix-files-partly-rewritten"; }
    std::string message(int value) const override {
        return std::generic_category().message(value) +
               "; the folder takes no new file, so the file was written where it is, and it "
               "may now hold only a part of the new contents";
    }
};

}  // namespace

const std::error_category& PartlyRewrittenCategory() {
    static const PartlyRewrittenErrors category;
    return category;
}

std::error_code PartlyRewritten(const std::error_code& cause) {
    // Only the category changes: ENOSPC keeps its number and wording, but the code no longer
    // equals std::errc::no_space_on_device. A cause of zero would still read as success.
    return {cause.value(), PartlyRewrittenCategory()};
}

const std::error_category& FileErrorCategory() {
    static const Category category;
    return category;
}

std::error_code make_error_code(FileError error) {
    return {static_cast<int>(error), FileErrorCategory()};
}

}  // namespace tiltrix::files
