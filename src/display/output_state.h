// The current drawing output and its windowless stand-in. Until a display
// floor makes a display's OutputState current, one windowless state is:
// its own picture is 0 x 0 (drawing on the normal output clips away), it has
// no layers, no double buffer and no clip region.
#pragma once

#include "base/error_codes.h"
#include "display/records.h"

struct DisplayRecord;

// The current output; never NULL.
OutputState* output_current();
// Makes a display's state current (NULL: the windowless state again).
void output_set_current(OutputState* state);
// The windowless state, and putting it back to its start (freeing its proxy).
OutputState* output_windowless();
void output_windowless_reset();
// Frees an output's proxies (a display that goes away, and shutdown).
void output_state_free_proxies(OutputState* state);
// Frees a refresh list made with mem_alloc, with its buffer (NULL allowed).
void dirty_rect_list_free(DirtyRectList* list);

// The picture drawing goes into.
inline BgPicRecord* current_bgpic() { return output_current()->current_bgpic; }

// Once per selection: keeps the layers flag, the text cursor and the
// margins; clears the layers flag unless the output kind is BGPIC (a picture
// in layer mode keeps it), puts cursor and left margin at 0 and the right
// margin at width - 1. A second save before the restore keeps the first.
void display_save_output_state(OutputState* state, int output_kind, int width);
// Puts back what the save kept.
void display_restore_output_state(OutputState* state);

// The refusal of commands that draw only on normal output or a picture
// selected in layer mode: into a brush ERR_ENDDOUBLEBUFFER while double
// buffering, ERR_SELECTANIM for an anim frame, else ERR_SELECTBRUSH; into a
// mask ERR_SELECTMASK; into an alpha plane ERR_SELECTALPHACHANNEL; else 0.
ErrorCode output_selection_refusal(const OutputState* state);
// The refusal of commands that work only on the display's normal output
// outside BeginRefresh: a picture selected (ERR_SELECTBG), then those of
// output_selection_refusal, then d between BeginRefresh and EndRefresh
// (ERR_BEGINREFRESH); d may be NULL.
ErrorCode output_normal_refusal(const OutputState* state, const DisplayRecord* d);

// The output as the bitmap layer's adapter flags need it (registered with
// bitmap_set_output_target_query by output_state_install).
void output_state_install();
