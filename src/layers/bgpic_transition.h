// A background picture shown for a transition: the display changes to it
// without the window showing the change, and the transition gets both
// pictures to work between.
#pragma once

#include "base/error_codes.h"
#include "core/objects/object_registry.h"

struct VmState;
struct BitmapHandle;

// Shows picture ref on the current display as DisplayBGPic would (x, y:
// 99999 unset, 100000 left out). With capture, *old_picture is what the
// display showed before (at the new picture's size unless the display
// scales its layers) and stays in the window, and *new_picture a copy of
// the new picture as the display shows it; the caller owns both. The
// finder's and the display's errors (nothing is handed out then).
ErrorCode bgpic_switch_for_transition(VmState* s, ObjectRef ref, int x, int y, int capture,
                                      BitmapHandle** new_picture, BitmapHandle** old_picture);
