// A harness that runs effect step functions without a display: two pictures
// whose every pixel tells where it came from (the old one and the new one,
// plain, masked or with alpha), and a target that is either an off-screen
// bitmap (the display path) or a bare prepared triple (the real-time path).
// run_effect drives phase 0, then phase 1 step by step (each frame copied
// out), and can seek with phase 2.
//
// Effect tests of every family use it: make Pictures, a TransitionState by
// display_state or state (real time), call run_effect with the family's
// TransitionEffect and compare the frames with the family's model in
// model/ (fx_model.py and a module per family).
#pragma once

#include <cstdint>
#include <vector>

#include "fx/transition_state.h"
#include "layers/layer_record.h"
#include "pixel/bitmap/bitmap_handle.h"

namespace fx_test {

enum PictureKind { PLAIN, MASKED, WITH_ALPHA };

// 0xRRGGBB: bit 23 marks the new picture, bit 22 the old, the rest y and x
// (x, y below 1024).
inline uint32_t fresh_pixel(int x, int y) { return 0x800000u | (uint32_t(y) << 10) | uint32_t(x); }
inline uint32_t old_pixel(int x, int y) { return 0x400000u | (uint32_t(y) << 10) | uint32_t(x); }

struct Pictures {
  Pictures(int width, int height, PictureKind kind = PLAIN);
  ~Pictures();
  Pictures(const Pictures&) = delete;
  Pictures& operator=(const Pictures&) = delete;
  int width, height;
  BitmapHandle* fresh;  // the new picture
  BitmapHandle* old;    // the old picture
  BitmapHandle* mask;   // MASKED: set where x + y is even
  BitmapHandle* alpha;  // WITH_ALPHA: 40 x (x mod 7), 0 in column 0
};

// A layer with a current state holding a prepared triple of its own.
struct Prepared {
  Prepared(int width, int height, bool mask, bool alpha);
  ~Prepared();
  Prepared(const Prepared&) = delete;
  Prepared& operator=(const Prepared&) = delete;
  BitmapHandle* bitmap() const { return layer.current->prepared_bitmap; }
  BitmapHandle* mask() const { return layer.current->prepared_mask; }
  BitmapHandle* alpha() const { return layer.current->prepared_alpha; }
  pmLayer layer{};
};

BitmapHandle* blank(int width, int height);
// 0xRRGGBB of a pixel; a mask bit.
uint32_t origin(const BitmapHandle* bitmap, int x, int y);
bool mask_bit(const BitmapHandle* mask, int x, int y);

// A real-time state drawing into prep (progress planes made as an
// asynchronous run has them).
TransitionState state(const Pictures& pictures, const Prepared& prep);
// A display-path state drawing into target at (x, y).
TransitionState display_state(const Pictures& pictures, BitmapHandle* target, int x = 0, int y = 0);
// Frees what state and display_state made.
void release(TransitionState* state);

// Phase 0, then phase 1 until done (at most limit steps); each frame's
// copy of the target (of the prepared bitmap in real time) in frames.
// Returns the first error.
ErrorCode run_effect(TransitionState* state, TransitionEffect effect, std::vector<std::vector<uint32_t>>* frames,
                     int limit = 10000);
// The pixels of a bitmap, row by row.
std::vector<uint32_t> pixels_of(const BitmapHandle* bitmap);

}  // namespace fx_test
