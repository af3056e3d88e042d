// Drawing straight onto the display itself, layers off, without a picture
// of its own: the window and the display's back buffers are written on
// separate roads. The window (or the adapter's double buffer) takes the
// drawing unless the display is autoscaled or its refresh is held; the
// base buffer takes it unless the adapter double-buffers; an autoscaled
// display's work buffer takes it as well and is then presented, stretched
// into the window. The boxes, lines, plots and Cls of the draw library use
// these roads.
#pragma once

#include <cstdint>

struct DisplayRecord;
struct BgPicRecord;

struct DisplayRoads {
  DisplayRecord* display;   // NULL on the windowless output: no road is open
  bool window;              // display_rect_fill, display_write_pixel, display_draw_line
  bool base;                // the base buffer
  bool work;                // the work buffer, presented afterwards
  bool hardware;            // the adapter double-buffers
  bool takes_transparency;  // the adapter takes colours with their transparency (AdapterFlags 0x80)
};

// True when the current output is the display itself or the adapter's
// double buffer (not a selection, not a software double buffer); *out
// then holds its roads.
bool display_roads(DisplayRoads* out);

// Presents the rectangle of the work buffer of an autoscaled display;
// nothing on the other roads.
void display_roads_present(const DisplayRoads& roads, int x, int y, int width, int height);

// A video plays on the display (its pictures go through the central blit).
bool display_video_plays(DisplayRecord* d);
// An on-screen sprite of the picture meets the rectangle.
bool picture_sprite_overlaps(const BgPicRecord* picture, int x, int y, int width, int height);

// 0xAARRGGBB of a draw colour's 0xRRGGBB with the transparency t
// (0 opaque .. 255 invisible).
inline uint32_t argb_of_transparency(uint32_t rgb, int t) { return uint32_t(255 - t) << 24 | (rgb & 0xFFFFFFu); }
