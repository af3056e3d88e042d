/*
 * Keeps one pointer to the drawing output in force and falls back to a statically allocated
 * windowless state. That state is set up by the first call that reaches output_current, so no
 * start-up order is needed for it. A selection calls the save function, draws, then calls the
 * restore function on the same OutputState. The refusal functions only read a state and answer
 * with the error a command should report.
 */
#include "display/output_state.h"

#include <cstring>

#include "base/mem.h"
#include "display/display_record.h"
#include "pixel/bitmap/bitmap_adapter.h"

namespace {

BgPicRecord g_windowless_picture;
OutputState g_windowless;
OutputState* g_current = nullptr;

void windowless_init()
{
  std::memset(&g_windowless_picture, 0, sizeof g_windowless_picture);
  g_windowless_picture.header.type = OBJ_BGPIC;
  g_windowless_picture.transparent_color = NOTRANSPARENCY;
  list_init(&g_windowless_picture.layers);
  std::memset(&g_windowless, 0, sizeof g_windowless);
  g_windowless.device.kind = OBJ_DISPLAY;
  g_windowless.bgpic = &g_windowless_picture;
  g_windowless.current_bgpic = &g_windowless_picture;
  // Matches the rule of a selection, width - 1, for a picture of width 0.
  g_windowless.margin_right = -1;
}

void output_target_query(OutputTargetState* out)
{
  const OutputState* s = output_current();
  out->colour_target = s->device.target_bitmap;
  out->device_kind = s->device.kind;
  out->double_buffering = s->dbuf_active;
  out->with_mask_and_alpha = s->select_mode == SELMODE_COMBO;
}

}  // namespace

OutputState* output_current()
{
  if (!g_current) {
    windowless_init();
    g_current = &g_windowless;
  }
  return g_current;
}

void output_set_current(OutputState* state)
{
  // Called for its side effect: once g_current is a display's state, output_current no longer
  // initialises g_windowless.
  output_current();
  g_current = state ? state : &g_windowless;
}

OutputState* output_windowless()
{
  output_current();
  return &g_windowless;
}

void dirty_rect_list_free(DirtyRectList* list)
{
  if (!list) return;
  mem_free(list->rects);
  mem_free(list);
}

void output_state_free_proxies(OutputState* state)
{
  // Drawing must leave a proxy before it is freed, or current_bgpic would dangle.
  if (state->select_bgpic == state->current_bgpic || state->dbuf_bgpic == state->current_bgpic)
    state->current_bgpic = state->bgpic;
  mem_free(state->select_bgpic);
  state->select_bgpic = nullptr;
  mem_free(state->dbuf_bgpic);
  state->dbuf_bgpic = nullptr;
}

void output_windowless_reset()
{
  output_current();
  output_state_free_proxies(&g_windowless);
  windowless_init();
}

void display_save_output_state(OutputState* state, int output_kind, int width)
{
  if (!state->saved.saved) {
    state->saved = SavedOutput{1, state->layers_on, state->cursor_x, state->cursor_y, state->margin_left,
                               state->margin_right};
  }
  // This and the resets below run on a repeated save too; a width of 320 gives a right margin of
  // 319.
  if (output_kind != OBJ_BGPIC) state->layers_on = 0;
  state->cursor_x = state->cursor_y = 0;
  state->margin_left = 0;
  state->margin_right = width - 1;
}

void display_restore_output_state(OutputState* state)
{
  if (!state->saved.saved) return;
  const SavedOutput& s = state->saved;
  state->layers_on = s.layers_on;
  state->cursor_x = s.cursor_x;
  state->cursor_y = s.cursor_y;
  state->margin_left = s.margin_left;
  state->margin_right = s.margin_right;
  state->saved.saved = 0;
}

ErrorCode output_selection_refusal(const OutputState* state)
{
  switch (state->device.kind) {
    case OBJ_BRUSH:
      // Tested first because the double buffer is a BRUSH target as well.
      if (state->dbuf_active) return ERR_ENDDOUBLEBUFFER;
      if (state->current_bgpic && state->current_bgpic->proxy_kind == OBJ_ANIM) return ERR_SELECTANIM;
      return ERR_SELECTBRUSH;
    case OBJ_MASK: return ERR_SELECTMASK;
    case OBJ_ALPHACHANNEL: return ERR_SELECTALPHACHANNEL;
    default: return ERR_NONE;
  }
}

ErrorCode output_normal_refusal(const OutputState* state, const DisplayRecord* d)
{
  // Must come before the shared check, which lets a selected picture pass as ERR_NONE.
  if (state->device.kind == OBJ_BGPIC) return ERR_SELECTBG;
  if (ErrorCode code = output_selection_refusal(state)) return code;
  return d && d->refresh_held ? ERR_BEGINREFRESH : ERR_NONE;
}

void output_state_install() { bitmap_set_output_target_query(&output_target_query); }
