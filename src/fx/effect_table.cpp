/*
 * Answers questions about a transition type by its number. Two tables of type ranges hold the
 * data: one is expanded at compile time into an array of class bits indexed by type, the other is
 * searched at lookup for the functions that draw the type. An override array, the only changeable
 * data defined here, is consulted before that search. The random pick also uses the class bits, to
 * leave out whole-display effects.
 */
#include "fx/effect_table.h"

#include <array>

#include "base/rand48.h"
#include "fx/band_effects.h"
#include "fx/move_effects.h"
#include "fx/pixel_effects.h"
#include "fx/stretch_effects.h"

namespace {

// Both ends are inclusive. Ranges of different classes may overlap, since their bits are ORed
// together.
struct ClassRange {
  int first, last, classes;
};

// Each class as the ranges of types it holds.
constexpr ClassRange kClassRanges[] = {
    {74, 81, FXC_WHOLE_DISPLAY}, {101, 104, FXC_WHOLE_DISPLAY}, {111, 112, FXC_WHOLE_DISPLAY},
    {118, 131, FXC_WHOLE_DISPLAY}, {133, 133, FXC_WHOLE_DISPLAY},

    {47, 73, FXC_TAKES_TRANSPARENT}, {84, 87, FXC_TAKES_TRANSPARENT}, {99, 100, FXC_TAKES_TRANSPARENT},
    {116, 117, FXC_TAKES_TRANSPARENT}, {132, 133, FXC_TAKES_TRANSPARENT},

    {55, 73, FXC_REALTIME_HIDING}, {84, 87, FXC_REALTIME_HIDING}, {99, 100, FXC_REALTIME_HIDING},
    {116, 117, FXC_REALTIME_HIDING}, {132, 133, FXC_REALTIME_HIDING},

    {74, 74, FXC_OLD_ALWAYS}, {76, 76, FXC_OLD_ALWAYS}, {78, 81, FXC_OLD_ALWAYS}, {101, 104, FXC_OLD_ALWAYS},
    {111, 112, FXC_OLD_ALWAYS}, {115, 115, FXC_OLD_ALWAYS}, {118, 131, FXC_OLD_ALWAYS}, {133, 133, FXC_OLD_ALWAYS},
    {75, 75, FXC_OLD_REALTIME}, {77, 77, FXC_OLD_REALTIME},
    {55, 73, FXC_OLD_NOT_REALTIME}, {84, 87, FXC_OLD_NOT_REALTIME}, {97, 100, FXC_OLD_NOT_REALTIME},
    {114, 114, FXC_OLD_NOT_REALTIME}, {116, 117, FXC_OLD_NOT_REALTIME}, {132, 132, FXC_OLD_NOT_REALTIME},
    {134, 139, FXC_OLD_NOT_REALTIME},

    // Everything but 0-54, 82, 83, 88-96 and 105-110 seeks by itself.
    {55, 81, FXC_SEEKS_ITSELF}, {84, 87, FXC_SEEKS_ITSELF}, {97, 104, FXC_SEEKS_ITSELF},
    {111, 139, FXC_SEEKS_ITSELF},

    {115, 117, FXC_FADING}, {134, 138, FXC_FADING},
    {47, 54, FXC_SCROLL},
    {97, 98, FXC_OLD_SHOWS_LAYER}, {114, 114, FXC_OLD_SHOWS_LAYER}, {116, 117, FXC_OLD_SHOWS_LAYER},
    {134, 139, FXC_OLD_SHOWS_LAYER},
    {101, 104, FXC_ADAPTER_PATH}, {118, 118, FXC_ADAPTER_PATH}, {124, 127, FXC_ADAPTER_PATH},
};

// Starts from zero, so a type that no range names has no classes. Type 133 collects the
// whole-display, transparent, hiding, old-always and self-seeking bits: 0x1 + 0x2 + 0x4 + 0x8 +
// 0x40 = 0x4F.
constexpr std::array<int, FX_TYPE_COUNT> make_classes()
{
  std::array<int, FX_TYPE_COUNT> classes{};
  for (const ClassRange& r : kClassRanges)
    for (int t = r.first; t <= r.last; t++) classes[t] |= r.classes;
  return classes;
}
// Evaluated as a constant, so a range reaching past the last type fails to compile instead of
// writing beyond the array.
constexpr std::array<int, FX_TYPE_COUNT> kClasses = make_classes();

// The families of effects: types first..last draw with one pair of
// functions (several types share one step, which tells them apart by
// state->type). A family whose effects are not built yet has no step.
struct FamilyRow {
  int first, last;
  TransitionEffect effect;
};

// Rows need not be in order, but their ranges must stay disjoint: the search runs to the end, and
// a later match would replace an earlier one. A null second function means the family has no
// release function; the step alone decides whether a lookup succeeds.
constexpr FamilyRow kFamilies[] = {
    {0, 6, {fx_hstripes_step, nullptr}}, {7, 13, {fx_vstripes_step, nullptr}},  // stripes
    {14, 18, {fx_hblinds_step, nullptr}}, {19, 23, {fx_vblinds_step, nullptr}},  // blinds
    {24, 24, {fx_vopencurtain_step, nullptr}}, {25, 25, {fx_vclosecurtain_step, nullptr}},  // curtains
    {26, 26, {fx_hopencurtain_step, nullptr}}, {27, 27, {fx_hclosecurtain_step, nullptr}},
    {28, 28, {fx_bars_step, nullptr}}, {29, 29, {fx_quarters_step, nullptr}},  // bars, quarters
    {30, 30, {fx_revealleft_step, nullptr}}, {31, 31, {fx_revealright_step, nullptr}},  // reveals
    {32, 32, {fx_revealtop_step, nullptr}}, {33, 33, {fx_revealbottom_step, nullptr}},
    {34, 34, {fx_vlines2_step, nullptr}}, {35, 35, {fx_hlines2_step, nullptr}},  // lines
    {36, 36, {fx_hlines_step, nullptr}}, {37, 37, {fx_vlines_step, nullptr}},
    {38, 46, {fx_rect_step, nullptr}},  // growing rectangles
    {47, 54, {fx_scroll_step, fx_scroll_free}},  // scrolls
    {55, 69, {fx_stretch_step, nullptr}},  // stretch and zoom
    {70, 70, {fx_flow_top_step, fx_flow_free}}, {71, 71, {fx_flow_bottom_step, fx_flow_free}},  // flows
    {72, 72, {fx_flow_left_step, fx_flow_free}}, {73, 73, {fx_flow_right_step, fx_flow_free}},
    {74, 74, {fx_hopengate_step, nullptr}}, {75, 75, {fx_hclosegate_step, nullptr}},  // gates
    {76, 76, {fx_vopengate_step, nullptr}}, {77, 77, {fx_vclosegate_step, nullptr}},
    {78, 81, {fx_push_step, nullptr}},  // pushes
    {82, 82, {fx_puzzle_step, fx_puzzle_free}}, {83, 83, {fx_diagonal_step, nullptr}},  // puzzle, diagonal
    {84, 87, {fx_roll_step, fx_roll_free}},  // rolls and wallpapers
    {88, 96, {fx_rectback_step, nullptr}},  // shrinking rectangles
    {97, 98, {shape_family_step, shape_family_release}},  // clock wipe, star
    {99, 100, {fx_strangepush_step, fx_strangepush_free}},  // strange pushes
    {101, 104, {fx_slide_step, nullptr}}, {111, 112, {fx_card_step, nullptr}},  // slides, cards
    {105, 105, {fx_spiral_step, nullptr}},  // spiral
    {106, 106, {fx_swiss_step, nullptr}}, {107, 107, {fx_quadrect_step, nullptr}},  // swiss, quad rectangles
    {108, 109, {fx_split_step, nullptr}}, {110, 110, {fx_upndown_step, nullptr}},  // splits, up-and-down
    {114, 114, {shape_family_step, shape_family_release}},  // sun
    {115, 117, {fade_family_step, fade_family_release}},  // crossfade, fade, blend
    {118, 119, {fx_zoominout_step, nullptr}},  // zoom in and out
    {120, 127, {scale_family_step, nullptr}},  // crush, flip coin
    {128, 131, {fx_turndown_step, nullptr}},  // turn down
    {132, 133, {pixel_zoom_step, pixel_zoom_release}},  // pixel zoom
    {134, 138, {ripple_family_step, ripple_family_release}},  // water, strudel
    {139, 139, {dissolve_step, dissolve_release}},  // dissolve
};

// Starts zeroed, so the family table applies to a type until an override with a step is stored.
std::array<TransitionEffect, FX_TYPE_COUNT> g_override{};

}  // namespace

int fx_type_classes(int type) { return type >= 0 && type < FX_TYPE_COUNT ? kClasses[type] : 0; }

// Type 75 needs the old picture only with realtime set, type 55 only without it, type 115 in both
// modes. A type out of range has no bits and gives false.
bool fx_needs_old_picture(int type, int realtime)
{
  const int c = fx_type_classes(type);
  return (c & FXC_OLD_ALWAYS) || ((c & FXC_OLD_REALTIME) && realtime) || ((c & FXC_OLD_NOT_REALTIME) && !realtime);
}

// The mapping is its own inverse: applied twice, it returns the type it began with.
int transition_effect_reverse(int type)
{
  switch (type) {
    case 24: return 25;
    case 25: return 24;
    case 26: return 27;
    case 27: return 26;
    case 30: return 31;
    case 31: return 30;
    case 32: return 33;
    case 33: return 32;
    default: break;
  }
  // The two rectangle families lie 50 apart in the same order: 38 pairs with 88, 46 with 96.
  if (type >= 38 && type <= 46) return type + 50;
  if (type >= 88 && type <= 96) return type - 50;
  return type;
}

// Draws again until a number passes, rather than shifting a rejected one to a neighbour, which
// would favour that neighbour. Each rejected draw still advances the generator, so one call may
// use up several of its numbers.
int transition_random_type(int objects_only)
{
  for (;;) {
    const int t = static_cast<int>(rand48_next() * 141);
    if (t == 113 || t == 140 || t == 141) continue;
    if (objects_only && fx_is_whole_display(t)) continue;
    return t;
  }
}

ErrorCode transition_effect_lookup(int type, TransitionEffect* out)
{
  *out = TransitionEffect{};
  // 113 is refused before the overrides are looked at. *out is already cleared here, so an error
  // leaves no stale functions in it.
  if (type < 0 || type >= FX_TYPE_COUNT || type == 113) return ERR_WRONGUSAGE;
  if (g_override[type].step) {
    *out = g_override[type];
    return ERR_NONE;
  }
  for (const FamilyRow& row : kFamilies)
    if (type >= row.first && type <= row.last) *out = row.effect;
  return out->step ? ERR_NONE : ERR_UNIMPLCMD;
}

// Affects later lookups only; a type out of range is ignored.
void transition_effect_override(int type, TransitionEffect effect)
{
  if (type >= 0 && type < FX_TYPE_COUNT) g_override[type] = effect;
}
