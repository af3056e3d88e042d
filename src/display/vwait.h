// The frame wait: VWait, and everything that shows frames one after another
// (Flip, transitions, anims, moving objects) waits here once per frame, so
// that all of them keep to the frame-rate limit (SetFPSLimit) and reach the
// display's hooks and adapter alike.
#pragma once

struct VmState;

// Waits for the current display's next frame (nothing without a current
// display); flags are what the display adapter's VWait receives.
void vwait_current_display(VmState* vm, int flags);
