/*
 * Polls a waitable with a zero timeout, so it never blocks.
 */
#include <windows.h>

#include "platform/hid/notice_waitable.h"

namespace tiltrix::hid {

bool NoticeReady(NoticeWaitable waitable) {
    return ::WaitForSingleObject(waitable, 0) == WAIT_OBJECT_0;
}

}  // namespace tiltrix::hid
