#pragma once

#include <cstddef>
#include <vector>

#include "platform/ui/dialog_spec.h"

namespace tiltrix::ui {

// The radio groups of a table, each as the positions of its buttons in the table. A group
// holds the radio buttons from one control that starts a group up to the next one, whatever
// other controls lie between them.
std::vector<std::vector<std::size_t>> RadioGroups(const std::vector<ControlSpec>& controls);

// The ids of the radio buttons of firstId's group, from firstId on; empty when firstId is
// not a radio button.
std::vector<int> RadioGroupFrom(const std::vector<ControlSpec>& controls, int firstId);

}  // namespace tiltrix::ui
