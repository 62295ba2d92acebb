#include "platform/hid/notice_combiner.h"

#include <sys/epoll.h>

#include "platform/hid/posix/unique_fd.h"

namespace tiltrix::hid {

// An epoll descriptor is readable while any descriptor it watches is: it needs no rearming.
struct NoticeCombiner::State {
    UniqueFd epoll{::epoll_create1(EPOLL_CLOEXEC)};
};

NoticeCombiner::NoticeCombiner(const std::vector<NoticeWaitable>& parts)
    : state_(std::make_unique<State>()) {
    for (const NoticeWaitable descriptor : parts) {
        if (descriptor == kNoNoticeWaitable) continue;
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = descriptor;
        ::epoll_ctl(state_->epoll.Get(), EPOLL_CTL_ADD, descriptor, &event);
    }
}

NoticeCombiner::~NoticeCombiner() = default;

NoticeWaitable NoticeCombiner::Waitable() const {
    return state_->epoll.Get();
}

void NoticeCombiner::Rearm() {}

}  // namespace tiltrix::hid
