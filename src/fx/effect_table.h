// The effects by type: which step and free functions draw a type, the
// classes of types the driver treats alike, the reverse of a type for
// hiding, and the random pick. All of it is data (effect_table.cpp).
#pragma once

#include "fx/transition_state.h"

// The classes of a type (bits of fx_type_classes).
enum : int {
  FXC_WHOLE_DISPLAY = 0x1,      // only for whole pictures (BGPIC mode, BGPic emulation)
  FXC_TAKES_TRANSPARENT = 0x2,  // takes a new picture with its mask or alpha as it is
  FXC_REALTIME_HIDING = 0x4,    // hides and removes layers in real-time mode
  FXC_OLD_ALWAYS = 0x8,         // needs the old picture
  FXC_OLD_REALTIME = 0x10,      // needs it only in real-time mode
  FXC_OLD_NOT_REALTIME = 0x20,  // needs it only when not in real-time mode
  FXC_SEEKS_ITSELF = 0x40,      // phase 2 draws step n at once
  FXC_FADING = 0x80,            // 115-117, 134-138: a fade level, shadow and border fade with it
  FXC_SCROLL = 0x100,           // 47-54: moves the object
  FXC_OLD_SHOWS_LAYER = 0x200,  // hiding: the old picture is captured with the layer shown
  FXC_ADAPTER_PATH = 0x400,     // may draw straight on a screen record
};

// The class bits of type (0 outside 0..139).
int fx_type_classes(int type);
inline bool fx_is_whole_display(int type) { return fx_type_classes(type) & FXC_WHOLE_DISPLAY; }
// Whether the effect needs the old picture in that mode.
bool fx_needs_old_picture(int type, int realtime);

// The type a hiding transition runs: swaps the pairs of curtains and
// reveals, the growing and shrinking rectangles; any other is its own.
int transition_effect_reverse(int type);
// A random type from the script's generator: never 113, and with
// objects_only never a whole-display effect.
int transition_random_type(int objects_only);

// The effect of type: ERR_WRONGUSAGE outside 0..139 and for 113,
// ERR_UNIMPLCMD for a type whose effect is not built.
ErrorCode transition_effect_lookup(int type, TransitionEffect* out);

// Tests: the effect type draws with instead (a step of NULL restores the
// table's own).
void transition_effect_override(int type, TransitionEffect effect);
