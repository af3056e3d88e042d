// Script coordinates that name a place instead of a pixel: #CENTER, #LEFT,
// #RIGHTOUT ... each with an offset of up to +-4999.
#pragma once

// The script constants of the same names.
namespace special_position {
constexpr int CENTER = -100000;
constexpr int LEFT = -90000;
constexpr int RIGHT = -80000;
constexpr int TOP = -70000;
constexpr int BOTTOM = -60000;
constexpr int LEFTOUT = -50000;
constexpr int RIGHTOUT = -40000;
constexpr int TOPOUT = -30000;
constexpr int BOTTOMOUT = -20000;
constexpr int NATIVE = -110000;
constexpr int JUSTIFIED = -110001;
}  // namespace special_position

// The pixel position of an object of the given size placed at value inside
// the span [origin, origin + extent) (a picture, or the clip region in force),
// with the object's anchor (a fraction of size) at that place. LEFT and TOP,
// RIGHT and BOTTOM, LEFTOUT and TOPOUT, RIGHTOUT and BOTTOMOUT resolve alike.
// Any other value, plain coordinates, NATIVE and JUSTIFIED included, comes
// back unchanged (the origin is not added to plain coordinates).
int resolve_special_position(int value, int size, int extent, int origin, double anchor);
