// The records every drawing routine sees: the background picture it draws
// into (BgPicRecord), and a display's drawing output (OutputState: the
// OutputDevice, the picture drawing goes into, the proxy that stands in for
// a selected brush or mask, and what a selection saves and restores).
//
// Drawing always goes into the current output's current_bgpic. Selecting a
// brush, mask or alpha plane as the target points current_bgpic at the
// output's select_bgpic, a proxy BgPicRecord of the target's size with no
// pixels of its own, while the OutputDevice holds the real targets; so the
// drawing code is the same for every target.
//
// A display embeds one OutputState. Until displays exist, one windowless
// state is current (output_state.h): its own picture is 0 x 0, so drawing on
// the normal output clips away, and only selected targets receive pixels.
#pragma once

#include <cstdint>

#include "core/events/event_display.h"
#include "core/objects/object_registry.h"
#include "base/list.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "pixel/effects/gradient_fill.h"

struct ClipRegion;
struct SpriteListEntry;

// Areas of a picture to redraw (the layer system pushes, merges and redraws
// them, layers/dirty_rects.h): inclusive corners in picture coordinates; an
// absorbed entry was merged into another and is ignored by every reader;
// whole marks a list that lost a rectangle it had no room for, so the whole
// picture is redrawn instead. Its buffer is mem_alloc'd.
struct DirtyRect {
  int32_t x1, y1, x2, y2;
  int32_t absorbed;
};
struct DirtyRectList {
  DirtyRect* rects;
  int32_t count, capacity;
  int32_t whole;
};

enum ImageType : int32_t { IMAGETYPE_RASTER = 0, IMAGETYPE_VECTOR = 1 };
enum FillType : int32_t { FILLNONE = 0, FILLCOLOR = 1, FILLGRADIENT = 2, FILLTEXTURE = 3 };

// How pixels are filled: the draw library's draw style, and the fill a
// background picture or a display's backfill was made from. The two share
// the head and differ in the tail.
struct DrawStyleTail {
  int32_t border_size;
  uint32_t border_color;  // 0xTTRRGGBB, the top byte a transparency
  int32_t shadow_size;
  int32_t shadow_dir;
  uint32_t shadow_color;  // 0xTTRRGGBB
  int32_t line_width;
  int32_t texture_x, texture_y;
};
struct BackfillTail {
  BitmapHandle* texture_cache;  // a copy of the texture brush's bitmap
  int32_t texture_x, texture_y;
  int32_t cache_width, cache_height;
  int32_t generated;  // the pixels are exactly what the fill makes
};
struct FillStyle {
  int32_t fill_type;    // FillType
  uint32_t form_flags;  // draw style: form bits; backfill and pictures: the fill colour
  GradientSpec gradient;
  ObjectRef texture;  // the texture brush
  union {
    DrawStyleTail draw;
    BackfillTail backfill;
  } tail;
};
constexpr uint32_t NOTRANSPARENCY = 0xFFFFFFFFu;

// A background picture, or an output proxy (proxy_kind non-zero) standing in
// for the target of a selection. Zero-filled when allocated.
struct BgPicRecord {
  ObjectHeader header;  // OBJ_BGPIC
  void* picture;        // PictureHandle kept for a vector picture, else NULL
  // The picture at the display's size, at its own (logical) size, and as
  // created or loaded. Freshly made, all three are the same handles.
  BitmapHandle* cur_bitmap;
  BitmapHandle* cur_mask;
  BitmapHandle* cur_alpha;
  BitmapHandle* logical_bitmap;
  BitmapHandle* logical_mask;
  BitmapHandle* logical_alpha;
  BitmapHandle* master_bitmap;
  BitmapHandle* master_mask;
  BitmapHandle* master_alpha;
  int32_t cur_width, cur_height;
  int32_t width, height;  // the logical size scripts see
  int32_t master_width, master_height;
  int32_t source_modulo;
  uint32_t transparent_color;  // NOTRANSPARENCY for none
  uint32_t* palette;           // 256 colours of a palette-based source, or NULL
  ListHeader layers;           // pmLayer, back-most first
  SpriteListEntry* sprites;
  int32_t lock_count;  // a running transition reads it: no modification
  int32_t orphaned;
  // Its buttons, newest first: a display's event state follows the list of
  // the picture it shows.
  ButtonList buttons;
  // Output proxies only.
  int32_t proxy_kind;   // ObjectType of the real target: BGPIC, BRUSH, ANIM, LAYER
  int32_t proxy_frame;  // 0-based anim frame
  void* proxy_target;   // the target's record
  int32_t proxy_drawn;  // set by the first drawing into the target
  int32_t layers_changed;
  ClipRegion* clip_region;  // the clip region in force, or NULL
  FillStyle fill;           // how the pixels were made (a backfill tail)
  int32_t image_type;       // ImageType
  const void* loader;       // the loader that opened the picture (NULL: built in)
};

// Where drawing goes. kind is an ObjectType: DISPLAY 21 normal output, BRUSH
// 3 a colour bitmap (a selected object or the double buffer), MASK 28,
// ALPHACHANNEL 30, BGPIC 1 (a picture selected in layer mode).
struct OutputDevice {
  BitmapHandle* target_bitmap;  // NULL for normal output
  BitmapHandle* target_mask;    // MASK output, or BRUSH output in SELMODE_COMBO
  BitmapHandle* target_alpha;   // ALPHACHANNEL output, or BRUSH output in SELMODE_COMBO
  int32_t kind;
  int32_t target_is_video;  // the target is a video bitmap of the display adapter
};

enum SelectMode : int32_t { SELMODE_NORMAL = 0, SELMODE_COMBO = 1, SELMODE_LAYERS = 2 };

// What a selection saves of the output for its end.
struct SavedOutput {
  int32_t saved;  // a selection saved it and has not restored it
  int32_t layers_on;
  int32_t cursor_x, cursor_y;
  int32_t margin_left, margin_right;
};

// The drawing output of one display.
struct OutputState {
  OutputDevice device;
  BgPicRecord* bgpic;          // the display's own picture
  BgPicRecord* current_bgpic;  // where drawing goes: bgpic, or a proxy
  BgPicRecord* select_bgpic;   // the proxy of selections, made on first use
  // Of the last selection: its mode and the alpha mode of SELMODE_COMBO
  // (0, 1 or 2), read by the blits into a brush target.
  int32_t select_mode;
  int32_t combo_alpha_mode;
  int32_t layers_on;
  // Double buffering (a display's; the windowless output never starts it).
  int32_t dbuf_active;
  int32_t dbuf_hardware;
  int32_t dbuf_hardware_brushes;
  int32_t dbuf_suspended;
  int32_t dbuf_hardware_saved;
  BitmapHandle* dbuf_front;
  BitmapHandle* dbuf_back;
  BgPicRecord* dbuf_bgpic;
  DirtyRectList* dbuf_dirty;
  // The text cursor and margins a selection resets.
  int32_t cursor_x, cursor_y;
  int32_t margin_left, margin_right;
  SavedOutput saved;
};
