// text_draw: one piece of styled text turned into pixels, for Print and
// NPrint (kind PRINT 11, at the text cursor), TextOut (TEXTOUT 9) and text
// objects (TEXTOBJECT 8). It checks the job, scales a scalable font by the
// transform, lays the text out (text_layout.h), aligns it
// (text_geometry.h), renders it into planes (text_render.h) and places
// them: blitted into the current output, or handed back as bitmaps.
//
// With layers on, Print and TextOut become text layers (text_layers.h):
// the style's EDGE and SHADOW and the colour's transparency byte become the
// layer's border, shadow and transparency, and the untransformed planes the
// layer's own pixels (the layer system transforms them by drawing the text
// again). The layer system's redraws pass the layer and its request: a
// bitmap-only redraw (TEXTDRAW_BITMAP_ONLY) gives the layer's current state
// the planes at its scale unless TEXTDRAW_NO_BOUNDS; any other redraw
// (TEXTDRAW_REDRAW) adds the layer again in place of the old one.
//
// Plain text (NORMAL only, opaque, not anti-aliased, LEFT, no transform, no
// filters or transparency) whose output is the display itself (no double
// buffering, no scaling, no sprites over it, no masked clip region) or a
// selected brush without mask and alpha targets is drawn by the font
// straight into the output, run by run and clipped to where its planes would
// have put it, which gives the same pixels without the planes.
#pragma once

#include "base/error_codes.h"
#include "text/layout/text_job.h"

struct VmState;
struct TransformRecord;
struct ObjectAttributes;
struct LayerRenderRequest;
struct pmLayer;

// kind: OBJ_PRINT, OBJ_TEXTOUT or OBJ_TEXTOBJECT. raw turns tag parsing off.
// transform and attrs may be NULL (the default transform, no attributes).
// flags: TextDrawFlags. A TEXTOBJECT draw, and a bitmap-only one, hands its
// planes to *out (the caller frees them); out may be NULL otherwise.
// ERR_ANTIALIAS for anti-aliasing with a font that cannot, ERR_INVALIDUTF8
// for a UTF-8 job that is not, the tag and layout errors, ERR_BITMAP,
// ERR_ALLOCMASK, ERR_ALLOCALPHA and ERR_MEM, and those of the blit.
// request and layer: the layer system's redraw of layer, else NULL.
ErrorCode text_draw(VmState* vm, const LayerRenderRequest* request, pmLayer* layer, TextJob* job, int kind, int raw,
                    const TransformRecord* transform, const ObjectAttributes* attrs, int flags,
                    TextObjectBitmaps* out);

// Tests: the direct path on (the default) or off, and how many draws took it.
void text_set_direct_path(bool on);
int text_direct_draws();
