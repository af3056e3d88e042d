// Scrolls: the new picture (or the layer) travels in from outside the
// display to its place, or with reverse from its place out of the display.
// The move engine does the travelling in its stepped form; the effect only
// says where from and where to, and counts the steps.
#include <cstring>
#include <utility>

#include "display/display_record.h"
#include "display/special_position.h"
#include "fx/fx_effect.h"
#include "fx/move_effects.h"
#include "fx/transition_helpers.h"
#include "layers/layer_commands.h"
#include "layers/move_object.h"

namespace {

using special_position::BOTTOMOUT;
using special_position::LEFTOUT;
using special_position::RIGHTOUT;
using special_position::TOPOUT;

struct ScrollData {
  MoveRecord move;
  int32_t moved;  // a step has run since the move was prepared
};

struct Route {
  int x, y;  // the start; the end is the picture's place
};

Route route_of(const TransitionState* t)
{
  switch (t->type) {
    case 47: return {LEFTOUT, t->y};
    case 48: return {RIGHTOUT, t->y};
    case 49: return {t->x, TOPOUT};
    case 50: return {t->x, BOTTOMOUT};
    case 51: return {RIGHTOUT, TOPOUT};
    case 52: return {RIGHTOUT, BOTTOMOUT};
    case 53: return {LEFTOUT, BOTTOMOUT};
    default: return {LEFTOUT, TOPOUT};
  }
}

// Fills the record afresh and lets the engine set the move up.
ErrorCode prepare_move(TransitionState* t, ScrollData* d)
{
  MoveRecord& m = d->move;
  std::memset(&m, 0, sizeof m);
  d->moved = 0;
  m.vm = t->vm;
  m.kind = OBJ_NOOBJECT;
  m.transition = 1;
  if (t->layer) {
    m.layer = t->layer;
    m.layer_position = t->object.id;
  } else {
    m.bitmap = t->new_picture;
    m.mask = t->new_mask;
    m.alpha = t->new_alpha;
  }
  m.width = t->width;
  m.height = t->height;
  const Route from = route_of(t);
  m.x1 = from.x;
  m.y1 = from.y;
  m.x2 = t->x;
  m.y2 = t->y;
  if (t->reverse) {
    std::swap(m.x1, m.x2);
    std::swap(m.y1, m.y2);
  }
  m.fx = t->parameter == FX_RANDOMPARAMETER ? 0 : t->parameter;
  // The engine resolves the speed presets itself (10, 15, 5 pixels).
  m.speed = t->speed;
  const DisplayRecord* shown = transition_display();
  if (t->mode == OBJ_BGPIC && shown && shown->output.layers_on) m.flags |= MOVE_BGPIC_MODE;
  return static_cast<ErrorCode>(move_object_run(&m));
}

}  // namespace

ErrorCode fx_scroll_step(TransitionState* t, int* done)
{
  if (t->phase == FX_PHASE_SETUP) {
    if (ErrorCode code = fx_private_new(t, sizeof(ScrollData))) return code;
    return prepare_move(t, fx_private<ScrollData>(t));
  }
  auto* d = fx_private<ScrollData>(t);
  // A replay from the first step starts the move again.
  if (t->frame == 0 && d->moved) {
    if (d->move.free) d->move.free(&d->move, 0);
    if (ErrorCode code = prepare_move(t, d)) return code;
  }
  fx_step_begin(t);
  if (t->emulate_bgpic) transition_refresh_pictures(t, 2);
  int finished = 0;
  if (d->move.step) {
    if (ErrorCode code = d->move.step(&d->move, &finished)) return code;
  } else {
    finished = 1;
  }
  d->moved = 1;
  t->frame++;
  if (done) *done = finished;
  return ERR_NONE;
}

void fx_scroll_free(TransitionState* t, int completed)
{
  auto* d = fx_private<ScrollData>(t);
  if (t->layer && t->scroll_layer)
    move_layer(t->vm, t->layer, -1, -1, t->scroll_origin_x, t->scroll_origin_y, completed, 0, nullptr);
  if (d && d->move.free) d->move.free(&d->move, completed);
  if (d) d->move.free = nullptr;
}
