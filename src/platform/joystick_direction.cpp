/*
 * Scales axis values so that 32767 becomes 1000, and names one of nine directions, 500 itself
 * counting as centred.
 */
#include "platform/joystick.h"

int joystick_direction(int x, int y)
{
  if (x > 500) return y > 500 ? JOYDOWNRIGHT : y < -500 ? JOYUPRIGHT : JOYRIGHT;
  if (x < -500) return y > 500 ? JOYDOWNLEFT : y < -500 ? JOYUPLEFT : JOYLEFT;
  return y > 500 ? JOYDOWN : y < -500 ? JOYUP : JOYNODIR;
}

int joystick_axis_scale(int value) { return value * 1000 / 32767; }
