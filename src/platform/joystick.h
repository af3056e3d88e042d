// Game controllers for JoyDir, JoyFire and CountJoysticks: every controller
// attached when they are first asked for is opened then and stays open until
// shutdown; each read polls the device. Implemented over SDL2's joysticks
// (platform/sdl/joystick.cpp), read on the main thread.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

enum : int {
  JOYUP, JOYUPRIGHT, JOYRIGHT, JOYDOWNRIGHT, JOYDOWN, JOYDOWNLEFT, JOYLEFT, JOYUPLEFT, JOYNODIR,
};

// The direction of a stick whose axes read -1000..1000: an axis counts only
// beyond +-500 (y grows downwards).
int joystick_direction(int x, int y);
// An SDL axis (-32768..32767) on the -1000..1000 scale.
int joystick_axis_scale(int value);

// Opens the controllers on first use: ERR_DINPUT when the joystick service
// cannot start, ERR_JOYSTICK when an opened controller cannot be read (what
// was opened is closed again; the next call tries anew).
ErrorCode joystick_count(int* count);
// Direction and the first 32 buttons (bit n: button n pressed) of controller
// index (0-based); either out may be NULL. ERR_NOJOYATPORT beyond the list.
// A controller that went away reads JOYNODIR and no buttons.
ErrorCode read_joystick(int index, int* direction, uint32_t* buttons);
// Closes every controller (platform shutdown).
void joystick_shutdown();
