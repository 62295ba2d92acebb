#pragma once

#include <memory>
#include <vector>

#include "platform/hid/notice_waitable.h"

namespace tiltrix::hid {

// One waitable that turns ready while any of several backends' waitables is, so that an
// event loop watches one thing for all of them.
class NoticeCombiner {
public:
    explicit NoticeCombiner(const std::vector<NoticeWaitable>& parts);
    ~NoticeCombiner();
    NoticeCombiner(const NoticeCombiner&) = delete;
    NoticeCombiner& operator=(const NoticeCombiner&) = delete;

    NoticeWaitable Waitable() const;
    // Says the parts' pending notices were taken, so that the combined waitable may turn
    // ready again on their next ones.
    void Rearm();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tiltrix::hid
