/*
 * Polls one descriptor with a zero timeout; a hangup or error counts as ready.
 */
#include <poll.h>

#include "platform/hid/notice_waitable.h"

namespace tiltrix::hid {

bool NoticeReady(NoticeWaitable waitable) {
    pollfd watched{waitable, POLLIN, 0};
    return ::poll(&watched, 1, 0) > 0;
}

}  // namespace tiltrix::hid
