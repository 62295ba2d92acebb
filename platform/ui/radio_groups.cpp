/*
 * Splits a control table into radio groups in one pass, and finds the rest of a group from a given
 * button on. The lookup works on table positions and turns them into ids at the end.
 */
#include "platform/ui/radio_groups.h"

#include <algorithm>

namespace tiltrix::ui {

std::vector<std::vector<std::size_t>> RadioGroups(const std::vector<ControlSpec>& controls) {
    std::vector<std::vector<std::size_t>> groups;
    bool groupOpen = false;
    for (std::size_t position = 0; position < controls.size(); ++position) {
        const ControlSpec& control = controls[position];
        // Tested before the kind, because any control can end a group. The next group is created
        // only at its first radio button, so no group is empty: radio, radio, flagged label, radio
        // gives {0, 1} and {3}.
        if ((control.style & kGroupStart) != 0) groupOpen = false;
        if (control.kind != ControlKind::RadioButton) continue;
        if (!groupOpen) {
            groups.emplace_back();
            groupOpen = true;
        }
        groups.back().push_back(position);
    }
    return groups;
}

std::vector<int> RadioGroupFrom(const std::vector<ControlSpec>& controls, int firstId) {
    for (const auto& group : RadioGroups(controls)) {
        const auto first = std::find_if(group.begin(), group.end(), [&](std::size_t position) {
            return controls[position].id == firstId;
        });
        if (first == group.end()) continue;
        std::vector<int> ids;
        std::transform(first, group.end(), std::back_inserter(ids),
                       [&](std::size_t position) { return controls[position].id; });
        return ids;
    }
    return {};
}

}  // namespace tiltrix::ui
