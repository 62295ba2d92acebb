#pragma once

#include "platform/hid/hid_host.h"

namespace tiltrix::hid {

// Hands `host` the notices pending on its waitable, for loops that poll rather than wait;
// a backend without a waitable calls back by itself.
void TakePendingDeviceChanges(HidHost& host);

}  // namespace tiltrix::hid
