// PLACEHOLDER until the Windows host lands: watches the first part only.
#include "platform/hid/notice_combiner.h"

namespace tiltrix::hid {

struct NoticeCombiner::State {
    NoticeWaitable first = kNoNoticeWaitable;
};

NoticeCombiner::NoticeCombiner(const std::vector<NoticeWaitable>& parts)
    : state_(std::make_unique<State>()) {
    for (const NoticeWaitable part : parts) {
        if (part != kNoNoticeWaitable) {
            state_->first = part;
            break;
        }
    }
}

NoticeCombiner::~NoticeCombiner() = default;

NoticeWaitable NoticeCombiner::Waitable() const {
    return state_->first;
}

void NoticeCombiner::Rearm() {}

}  // namespace tiltrix::hid
