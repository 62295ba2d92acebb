#pragma once

#include <string>
#include <string_view>

namespace tiltrix {

// The text as it may reach a terminal: what a terminal would act on or what would make the
// text look like other text is escaped. Control characters, DEL and the C1 controls become
// "\x1B" or "\u0085"; the marks, embeddings, overrides and isolates that reorder a line and
// the zero-width characters that hide in it become "\u202E" or "\u200B"; bytes that are not
// UTF-8 become "\xFF"; and a backslash becomes "\\", so that no text can pass for an
// escape. Whatever a module or another program names itself goes through here before it is
// printed as text; JSON escapes its own.
std::string PrintableText(std::string_view text);

}  // namespace tiltrix
