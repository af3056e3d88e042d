// Rendering a laid-out text into its planes: a colour bitmap with a 1-bit
// mask, or with an 8-bit alpha plane when anything is anti-aliased or
// transparent. Each run goes through scratch planes as wide as the widest
// run: the glyphs, synthetic bold and italic for plain text of a font that
// does not draw them, the underline, then the shadow, the edge and the body
// painted into the planes, each paint clipped to them.
#pragma once

#include <cstdint>
#include <vector>

#include "base/error_codes.h"
#include "text/layout/text_geometry.h"
#include "text/layout/text_job.h"

// The planes of the geometry's size with every run of the layout drawn;
// ERR_BITMAP for a size no bitmap takes (checked before anything is made),
// ERR_ALLOCMASK, ERR_ALLOCALPHA or ERR_MEM when memory runs out (nothing is
// left then). alignment is the job's (JUSTIFIED underlines reach the next run).
ErrorCode text_render(const TextLayout& layout, const TextGeometry& geometry, int alignment, int encoding,
                      TextBitmaps* out);
// The planes of an empty layout: 1 x font height with a cleared mask.
ErrorCode text_render_empty(int font_height, TextBitmaps* out);
void text_bitmaps_free(TextBitmaps* planes);

// Whether the text needs an alpha plane: anti-aliased runs, or a colour,
// shadow colour or edge colour in use with a non-zero transparency byte.
bool text_runs_need_alpha(const TextLayout& layout);

// The sums of an (2e+1) x (2e+1) square of positions over a w x h plane of
// coverage (row length w): out is (w + 2e) x (h + 2e), out(X, Y) the sum of
// the plane at (X - k, Y - l) for k in [k_first, 2e] and l in [0, 2e],
// saturated at 65,535. k_first > 0 leaves the first columns of the square
// out.
void text_square_sums(const uint8_t* plane, int w, int h, int e, int k_first, uint16_t* out);
// A plane's bytes (a mask's bits as 0 and 1), w x h from the top left;
// zeros where it cannot be read.
std::vector<uint8_t> text_plane_bytes(const BitmapHandle* plane, int w, int h);
// A w x h mask set wherever the sums are not 0; NULL without memory.
BitmapHandle* text_reach_mask(const uint16_t* sums, int w, int h);
// The sums of a (2e + 1) square divided by 2e + 1 and clamped to 255, as a
// w x h alpha plane; NULL without memory.
BitmapHandle* text_edge_alpha(const uint16_t* sums, int w, int h, int e);
