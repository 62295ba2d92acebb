/*
 * Runs ProcessDeviceChanges only when the host has a waitable and it is ready.
 */
#include "platform/hid/pending_device_changes.h"

namespace tiltrix::hid {

void TakePendingDeviceChanges(HidHost& host) {
    const NoticeWaitable waitable = host.DeviceChangeWaitable();
    if (waitable != kNoNoticeWaitable && NoticeReady(waitable)) host.ProcessDeviceChanges();
}

}  // namespace tiltrix::hid
