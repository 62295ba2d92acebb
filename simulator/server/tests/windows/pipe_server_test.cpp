#include <gtest/gtest.h>

#include "platform/hid/served/windows/pipe_name.h"

namespace tiltrix::served {
namespace {

TEST(PipeName, HoldsTheUserAndTheInstance) {
    EXPECT_EQ(PipeNameFor(L"S-1-5-21-1-2-3-1001", ""),
              L"\\\\.\\pipe\\tiltrix-sim-S-1-5-21-1-2-3-1001");
    EXPECT_EQ(PipeNameFor(L"S-1-5-21-1-2-3-1001", "t1"),
              L"\\\\.\\pipe\\tiltrix-sim-S-1-5-21-1-2-3-1001-t1");
}

}  // namespace
}  // namespace tiltrix::served
