#pragma once

#include <string>

namespace tiltrix {

// The value with `decimals` digits after a point, rounded as printf's "%.*f" rounds in the
// C locale. Whatever locale the process runs in (a desktop in German sets a decimal
// comma for the C library), what the suite shows, prints and writes reads the same.
std::string FixedDecimal(double value, int decimals);

}  // namespace tiltrix
