// What the anim player tests share: script helpers that dump an anim's
// frames through GetAnimFrame and BrushToRGBArray, and the seen part of a
// picture. Header-only.
#pragma once

#include "e2e/brush_support.h"

namespace anim_test {

// C(name) is a constant, A(id, attribute, parameter) an anim's attribute;
// dumpframe(id, f) and dumpall(id) dump frames as brush_test's dump does.
constexpr const char* kAnimPrelude = R"(
function C(n) return GetConstant('#' .. n) end
function A(id, attr, p) return GetAttribute(C('ANIM'), id, C(attr), p) end
function dumpframe(id, f)
  GetAnimFrame(998, f, id)
  dump(998, A(id, 'ATTRWIDTH'), A(id, 'ATTRHEIGHT'))
  FreeBrush(998)
end
function dumpall(id)
  for f = 1, A(id, 'ATTRNUMFRAMES') do dumpframe(id, f) end
end
)";

// RGB only where a pixel is seen: a transparent pixel's colour is the
// decoder's own choice.
inline brush_test::Argb visible(brush_test::Argb a)
{
  for (uint32_t& w : a.words)
    if (!(w >> 24)) w = 0;
  return a;
}

}  // namespace anim_test
