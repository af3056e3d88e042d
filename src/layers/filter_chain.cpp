/*
 * Runs a set of bitmap filters in priority order and translates between a filter's script
 * arguments and the slot that stores them. A table describes each filter by name, argument letters
 * and defaults; the letters decide whether an argument is kept among the slot's integers or its
 * reals. Slots sit in an array indexed by filter kind, so a filter can be present only once.
 * Filters work in place on the planes, each on the result of the one before.
 */
#include "layers/filter_chain.h"

#include <cstring>

#include "base/text_encoding.h"
#include "core/args/number_convert.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/effects/effect_ops.h"
#include "pixel/effects/quantize.h"

namespace {

// Only borrows the planes for the length of one filters_apply call and frees none of them; one
// width and height serve all three.
struct Planes {
  BitmapHandle* bitmap;
  BitmapHandle* mask;
  BitmapHandle* alpha;
  int w, h;
};

void apply(int kind, const FilterSlot& f, const Planes& p)
{
  // The values are read by position within their type, exactly where arg_place put them, so a
  // change to a filter's letters in the table needs a matching change in its case here.
  const int* i = f.ints;
  const float* r = f.reals;
  switch (kind) {
    // The second number is derived as a third of the first: the default 5 gives about 1.67.
    case FSLOT_BLUR: bitmap_convolve('b', p.bitmap, p.alpha, p.w, p.h, r[0], r[0] / 3, nullptr); break;
    case FSLOT_CHARCOAL: bitmap_charcoal(p.bitmap, p.alpha, p.w, p.h, r[0], 1.0); break;
    case FSLOT_CONTRAST: bitmap_contrast(p.bitmap, p.w, p.h, i[0], i[1], nullptr); break;
    case FSLOT_EDGE: bitmap_convolve('g', p.bitmap, p.alpha, p.w, p.h, r[0], 0.0, nullptr); break;
    case FSLOT_EMBOSS: bitmap_convolve('e', p.bitmap, p.alpha, p.w, p.h, r[0], 1.0, nullptr); break;
    case FSLOT_GAMMA: bitmap_gamma(p.bitmap, p.w, p.h, r[0], r[1], r[2]); break;
    case FSLOT_GRAYSCALE: bitmap_to_grey(p.bitmap, p.w, p.h, 0, nullptr); break;
    case FSLOT_INVERT: bitmap_invert(p.bitmap, p.w, p.h, nullptr); break;
    // The filter's arguments are percentages, the operation's factors.
    case FSLOT_MODULATE: bitmap_modulate(p.bitmap, p.w, p.h, r[0] / 100.0, r[1] / 100.0, r[2] / 100.0); break;
    case FSLOT_MONOCHROME: bitmap_monochrome(p.bitmap, p.w, p.h, i[0]); break;
    case FSLOT_OILPAINT: bitmap_oil_paint(p.bitmap, p.w, p.h, r[0]); break;
    case FSLOT_PIXELATE: bitmap_pixelate(p.bitmap, p.mask, p.alpha, p.w, p.h, i[0]); break;
    case FSLOT_SEPIATONE: bitmap_sepia(p.bitmap, p.w, p.h, i[0]); break;
    case FSLOT_SHARPEN: bitmap_convolve('s', p.bitmap, p.alpha, p.w, p.h, r[0], 1.0, nullptr); break;
    case FSLOT_SOLARIZE: bitmap_solarize(p.bitmap, p.w, p.h, i[0]); break;
    case FSLOT_SWIRL: bitmap_swirl(p.bitmap, p.mask, p.alpha, p.w, p.h, i[0]); break;
    case FSLOT_TINT:
      bitmap_tint(p.bitmap, 0, 0, p.w, p.h, static_cast<uint32_t>(i[FILTER_TINT_COLOUR]), i[FILTER_TINT_LEVEL]);
      break;
    case FSLOT_WATERRIPPLE:
      bitmap_water_ripple(p.bitmap, p.mask, p.alpha, p.w, p.h, i[0], i[1], i[2], r[0], r[1]);
      break;
    case FSLOT_XFLIP: bitmap_flip(p.bitmap, p.mask, p.alpha, p.w, p.h, 1); break;
    case FSLOT_YFLIP: bitmap_flip(p.bitmap, p.mask, p.alpha, p.w, p.h, 0); break;
    case FSLOT_QUANTIZE: bitmap_quantize(p.bitmap, p.w, p.h, i[0], i[1]); break;
    default: break;
  }
}

// Where argument index lands: its place among the ints (is_int) or reals.
bool arg_place(const FilterInfo& f, int index, bool* is_int, int* place)
{
  // The letters double as the argument count, so a filter with an empty string has no valid index.
  const int n = static_cast<int>(std::strlen(f.args));
  if (index < 0 || index >= n) return false;
  int ints = 0, reals = 0;
  // Integers and reals are counted separately, and every letter other than R counts as an integer.
  // For waterripple, IIIRR, argument 2 is the third integer and argument 3 is the first real,
  // place 0.
  for (int i = 0; i < index; i++) (f.args[i] == 'R' ? reals : ints)++;
  *is_int = f.args[index] != 'R';
  *place = *is_int ? ints : reals;
  // Places from 4 upwards are refused, so a filter can use at most four integers and four reals.
  return *place < 4;
}

}  // namespace

// Defaults follow the order of the script arguments, not the split into integers and reals;
// filter_slot_set_defaults does the sorting.
const FilterInfo kFilterTable[FILTER_SLOT_COUNT] = {
    {"blur", FSLOT_BLUR, "R", {5}},
    {"charcoal", FSLOT_CHARCOAL, "R", {2}},
    {"contrast", FSLOT_CONTRAST, "II", {1, 1}},
    {"edge", FSLOT_EDGE, "R", {5}},
    {"emboss", FSLOT_EMBOSS, "R", {5}},
    {"gamma", FSLOT_GAMMA, "RRR", {1, 1, 1}},
    {"grayscale", FSLOT_GRAYSCALE, "", {}},
    {"invert", FSLOT_INVERT, "", {}},
    {"modulate", FSLOT_MODULATE, "RRR", {100, 100, 100}},
    {"monochrome", FSLOT_MONOCHROME, "I", {1}},
    {"oilpaint", FSLOT_OILPAINT, "R", {2}},
    {"pixelate", FSLOT_PIXELATE, "I", {10}},
    {"sepiatone", FSLOT_SEPIATONE, "L", {204}},
    {"sharpen", FSLOT_SHARPEN, "R", {5}},
    {"solarize", FSLOT_SOLARIZE, "L", {128}},
    {"swirl", FSLOT_SWIRL, "I", {180}},
    {"tint", FSLOT_TINT, "IL", {0xFFFFFF, 128}},
    {"waterripple", FSLOT_WATERRIPPLE, "IIIRR", {32, 1, 0, 0.5, 0.5}},
    {"xflip", FSLOT_XFLIP, "", {}},
    {"yflip", FSLOT_YFLIP, "", {}},
    {"quantize", FSLOT_QUANTIZE, "II", {256, 1}},
};

const FilterInfo* filter_by_name(const char* name)
{
  // The name is compared without regard to case, and an unknown one gives null, which the caller
  // has to test for.
  for (const FilterInfo& f : kFilterTable)
    if (text_compare_nocase(f.name, name) == 0) return &f;
  return nullptr;
}

void filter_slot_set_arg(FilterSlot* slot, const FilterInfo& f, int index, double value)
{
  bool is_int = false;
  int place = 0;
  // An index the filter does not have is ignored without an error, and the slot stays as it was.
  if (!arg_place(f, index, &is_int, &place)) return;
  if (is_int)
    slot->ints[place] = number_to_i32(value);
  else
    slot->reals[place] = static_cast<float>(value);
}

double filter_slot_arg(const FilterSlot& slot, const FilterInfo& f, int index)
{
  bool is_int = false;
  int place = 0;
  if (!arg_place(f, index, &is_int, &place)) return 0;
  // Reals were narrowed to float when stored, so 0.5 comes back exactly but 0.1 comes back
  // slightly different.
  return is_int ? slot.ints[place] : slot.reals[place];
}

void filter_slot_set_defaults(FilterSlot* slot, const FilterInfo& f)
{
  // Sets only the arguments; the enabled mark and the priority of the slot are left alone.
  for (int i = 0; f.args[i]; i++) filter_slot_set_arg(slot, f, i, f.defaults[i]);
}

bool filters_any_enabled(const FilterSlot* slots)
{
  for (int i = 0; i < FILTER_SLOT_COUNT; i++)
    if (slots[i].enabled) return true;
  return false;
}

bool filter_is_shape(int kind)
{
  // These are the kinds whose operations are also given the mask: they rearrange pixels, so the
  // mask has to follow the picture. A new filter of that sort belongs in this list, or a
  // shape-only run would leave it out.
  return kind == FSLOT_PIXELATE || kind == FSLOT_SWIRL || kind == FSLOT_WATERRIPPLE || kind == FSLOT_XFLIP ||
         kind == FSLOT_YFLIP;
}

int filters_shape_enabled(const FilterSlot* slots)
{
  for (int k = 0; k < FILTER_SLOT_COUNT; k++)
    if (slots[k].enabled && filter_is_shape(k)) return 1;
  return 0;
}

void filters_apply(const FilterSlot* slots, BitmapHandle* bitmap, BitmapHandle* mask, BitmapHandle* alpha, int w,
                   int h, int shape_only)
{
  const Planes p{bitmap, mask, alpha, w, h};
  // Marks filters that have run. The test below accepts any priority at or above the current pass,
  // so without the mark a filter of priority 200 would run again at 199, 198 and so on down to 0.
  bool done[FILTER_SLOT_COUNT] = {};
  // Higher priorities run first, and equal ones in slot order. With blur at 10 and tint at 200,
  // tint runs in the pass for 200 and blur works on the tinted picture in the pass for 10.
  for (int priority = 255; priority >= 0; priority--) {
    for (int k = 0; k < FILTER_SLOT_COUNT; k++) {
      const FilterSlot& f = slots[k];
      // With shape_only set, the colour filters are skipped, and the shape filters keep their
      // order among themselves.
      if (done[k] || !f.enabled || f.priority < priority || (shape_only && !filter_is_shape(k))) continue;
      apply(k, f, p);
      done[k] = true;
    }
  }
}
