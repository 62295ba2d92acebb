#pragma once

#include <string>

namespace tiltrix::test_support {

// Runs the process in a German locale, whose decimal separator is a comma, for as long as
// it lives, and puts the C locale back afterwards. The build makes the locale for itself
// (LOCPATH points the C library at it), so a machine with only the C locale installed
// still tries the suite's numbers under a comma. Active() says whether it took.
class DecimalCommaLocale {
public:
    DecimalCommaLocale();
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    bool Active() const { return active_; }
    // Why it did not take, for a test's failure message.
    std::string Problem() const;

private:
    bool active_ = false;
};

}  // namespace tiltrix::test_support
