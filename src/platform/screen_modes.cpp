/*
 * Chooses and lists video modes by comparing numbers alone, and forwards the screen calls to the
 * table that screen_ops() returns. The table is looked up at each call, so a replaced entry takes
 * effect at once.
 */
#include <algorithm>

#include "platform/screen.h"

namespace {
int depth_of(const ScreenMode& m) { return m.depth == 24 ? 32 : m.depth; }
}  // namespace

int mode_choose_best(const ScreenMode* modes, int count, int w, int h, int depth)
{
  int best = -1, best_w = 100000, best_h = 100000;
  for (int i = 0; i < count; i++) {
    const ScreenMode& m = modes[i];
    if (m.width < w || m.height < h || depth_of(m) < (depth == 24 ? 32 : depth)) continue;
    // The order of the list matters because both sides must shrink: for 800 x 600, 1920 x 1080
    // followed by 1280 x 1080 keeps the first, as the height is no smaller.
    if (m.width < best_w && m.height < best_h) {
      best = i;
      best_w = m.width;
      best_h = m.height;
    }
  }
  return best;
}

int mode_sizes_unique(const ScreenMode* modes, int count, ModeSize* out, int capacity)
{
  int written = 0;
  for (int i = 0; i < count && written < capacity; i++) {
    // Depth is not compared, so modes of one size collapse into the first of them.
    bool seen = std::any_of(out, out + written,
                            [&](const ModeSize& s) { return s.width == modes[i].width && s.height == modes[i].height; });
    if (!seen) out[written++] = {modes[i].width, modes[i].height};
  }
  return written;
}

int monitor_list(MonitorArea* out, int capacity) { return screen_ops().monitor_list(out, capacity); }
int display_mode_enum(int monitor, ModeSize* out, int capacity)
{
  return screen_ops().display_mode_enum(monitor, out, capacity);
}
ErrorCode set_fullscreen_mode(int monitor, int width, int height, int depth)
{
  return screen_ops().set_fullscreen_mode(monitor, width, height, depth);
}
ErrorCode restore_display_mode(int monitor) { return screen_ops().restore_display_mode(monitor); }
uint32_t* screen_grab(int x, int y, int w, int h) { return screen_ops().screen_grab(x, y, w, h); }
