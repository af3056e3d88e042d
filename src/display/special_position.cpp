/*
 * Turns a place code into a pixel position: the band that holds the value picks the place, and the
 * distance from its code becomes the offset.
 */
#include "display/special_position.h"

#include <cstdint>

#include "core/args/number_convert.h"

namespace {

using namespace special_position;

// Codes stand 10000 apart, so these bands never overlap and the order of the table doesn't matter.
constexpr int BAND = 4999;  // the offset a special code may carry

enum class Place { Centre, Start, End, BeforeStart, AfterEnd };

struct Code {
  int code;
  Place place;
};

constexpr Code codes[] = {
    {CENTER, Place::Centre},        {LEFT, Place::Start},         {TOP, Place::Start},
    {RIGHT, Place::End},            {BOTTOM, Place::End},         {LEFTOUT, Place::BeforeStart},
    {TOPOUT, Place::BeforeStart},   {RIGHTOUT, Place::AfterEnd},  {BOTTOMOUT, Place::AfterEnd},
};

}  // namespace

int resolve_special_position(int value, int size, int extent, int origin, double anchor)
{
  for (const Code& c : codes) {
    if (value < c.code - BAND || value > c.code + BAND) continue;
    // 64-bit sums of picture-sized terms; the result wraps like the int it becomes.
    const int64_t base = int64_t(origin) + (value - c.code) + number_to_i32(size * anchor);
    int64_t at = base;
    switch (c.place) {
      case Place::Centre: at = base + (int64_t(extent) - size) / 2; break;
      case Place::Start: break;
      // RIGHT + 5 with size 100, extent 640, origin 0 and anchor 0 gives 5 + 640 - 100 = 545.
      case Place::End: at = base + extent - size; break;
      case Place::BeforeStart: at = base - size; break;
      case Place::AfterEnd: at = base + extent; break;
    }
    return static_cast<int>(at);
  }
  return value;
}
