/*
 * Keeps the buttons of a background picture in a linked list and turns mouse input on them into
 * messages for script handlers. Creation checks the arguments, takes registry references to the
 * handlers and puts the button at the head of the list, so newer buttons are tried before older
 * ones. buttons_map_press turns one queued press or release into at most one message.
 * buttons_hover_step compares the pointer with each button's over flag and saves its place in the
 * EventLoopState, so it can go on after a message. Removal runs through button_remove, which drops
 * the references before freeing the memory.
 */
#include "core/events/buttons.h"

#include <cstring>

#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "core/events/event_hooks.h"
#include "core/objects/object_registry.h"
#include "core/events/event_library.h"
#include "base/mem.h"
#include "platform/console.h"

namespace {

// Both tables are indexed by the BH_ values, so their order must follow that enum: the first holds
// the option keys, the second the action names sent in messages.
const char* const kButtonKeys[BH_COUNT] = {"onmouseover",      "onmouseout",     "onmousedown",
                                           "onmouseup",        "onrightmousedown", "onrightmouseup",
                                           "onmidmousedown",   "onmidmouseup"};
const char* const kButtonActions[BH_COUNT] = {"OnMouseOver", "OnMouseOut", "OnMouseDown",
                                              "OnMouseUp", "OnRightMouseDown", "OnRightMouseUp",
                                              "OnMidMouseDown", "OnMidMouseUp"};

// A layer button follows the visibility of its layer unless when_hidden is set. Without a
// layer_visible hook such a button counts as inactive.
bool active(const pmBGPicButton* b)
{
  if (!b->enabled) return false;
  if (b->type != LAYERBUTTON || b->when_hidden) return true;
  EventHooks& h = event_hooks();
  return h.layer_visible && h.layer_visible(b->layer);
}

// Window position (x, y) of display d against the button.
bool hit(EventDisplay* d, const pmBGPicButton* b, int x, int y)
{
  if (b->type == LAYERBUTTON) {
    EventHooks& h = event_hooks();
    // Layer hits use view coordinates, unscaled only when auto_scale is on. Rectangles below are
    // always unscaled.
    int lx = x - d->view_x, ly = y - d->view_y;
    if (d->auto_scale) {
      lx = static_cast<int>(lx / (d->scale_x > 0 ? d->scale_x : 1.0));
      ly = static_cast<int>(ly / (d->scale_y > 0 ? d->scale_y : 1.0));
    }
    return h.layer_hit && h.layer_hit(d, b->layer, lx, ly, b->pixel_exact);
  }
  // Converts window to picture coordinates. With view_x 10 and scale_x 2, window x 50 becomes (50
  // - 10) / 2 = 20. A scale of zero or less counts as 1, which avoids a division by zero.
  int bx = static_cast<int>((x - d->view_x) / (d->scale_x > 0 ? d->scale_x : 1.0));
  int by = static_cast<int>((y - d->view_y) / (d->scale_y > 0 ? d->scale_y : 1.0));
  // All four edges belong to the button, matching the right = x + w - 1 stored at creation.
  return bx >= b->left && bx <= b->right && by >= b->top && by <= b->bottom;
}

// Fills a kind 1 message; 0 when the handler is empty.
int button_message(EventMessage* m, EventDisplay* d, pmBGPicButton* b, int which)
{
  // A negative reference means the script gave no handler; the message is then left untouched.
  if (b->handlers[which] < 0) return 0;
  m->kind = MSG_BUTTON;
  m->display = d;
  m->bgpic = d->bgpic;
  m->button = b;
  m->handler = b->handlers[which];
  m->userdata = b->userdata;
  std::strncpy(m->action, kButtonActions[which], sizeof m->action - 1);
  m->id_set = 1;
  m->id = b->ref;
  return 1;
}

int32_t* pressed_flag(pmBGPicButton* b, int button)
{
  // Button numbers are 0 for left and 1 for right; any other value selects the middle flag.
  return button == 0 ? &b->left_pressed : button == 1 ? &b->right_pressed : &b->middle_pressed;
}

void release_refs(VmState* s, pmBGPicButton* b)
{
  // Every reference becomes -1 after release, so a second call releases nothing again. With a null
  // state the references are only forgotten, not returned to the registry.
  for (RegistryRef& r : b->handlers) {
    if (r >= 0 && s) vm_unref(s, AUX_REGISTRY, r);
    r = -1;
  }
  if (b->userdata >= 0 && s) vm_unref(s, AUX_REGISTRY, b->userdata);
  b->userdata = -1;
}

// The list the commands work on: the current display's picture, when the
// output goes to the display or a picture.
ButtonList* command_list(VmState* s, bool for_make, EventDisplay** out_display)
{
  EventDisplay* d = event_display_current();
  if (!d || !d->bgpic) return nullptr;
  // Creation is also allowed while the display is double buffered; the other commands need the
  // output to be the display or a picture.
  if (!(d->output_is_display_or_bgpic || (for_make && d->double_buffer))) return nullptr;
  if (out_display) *out_display = d;
  return d->bgpic;
}

pmBGPicButton* find_button(ButtonList* list, ObjectRef ref)
{
  for (pmBGPicButton* b = list->first; b; b = b->next)
    if (object_ref_equal(b->ref, ref)) return b;
  return nullptr;
}

// The button the command's one argument names, in the current display's list.
int command_button(VmState* s, ButtonList** list, pmBGPicButton** b)
{
  // Fills list and button only for a return of 0. Otherwise the result is an error code:
  // ERR_BGPICBUTTON without a usable list, or the one object_not_found gives for an unknown id.
  arg_check_count(s, 1, 1, 0, 0);
  ObjectRef ref;
  arg_check_object_ref(&ref, s, 1);
  *list = command_list(s, false, nullptr);
  if (!*list) return ERR_BGPICBUTTON;
  *b = find_button(*list, ref);
  if (!*b) return object_not_found(ref, ERR_FINDBUTTON);
  return 0;
}

int enable(VmState* s, int on)
{
  ButtonList* list;
  pmBGPicButton* b;
  if (int e = command_button(s, &list, &b)) return e;
  b->enabled = on;
  // Clearing the pressed flags on both enable and disable keeps a press made before the change
  // from pairing with a release after it.
  b->left_pressed = b->right_pressed = b->middle_pressed = 0;
  return 0;
}

}  // namespace

int cmd_make_button(VmState* s)
{
  arg_check_count(s, 6, 8, 0, 0);
  EventHooks& h = event_hooks();
  ObjectRef ref{0, nullptr};
  // A nil id asks for an automatic one: the button's own address becomes its handle and is
  // returned to the script.
  bool automatic = vm_type(s, 1) == VMAPI_TNIL;
  if (!automatic) arg_check_object_ref(&ref, s, 1);
  int type = arg_check_int(s, 2);
  EventDisplay* d = nullptr;
  ButtonList* list = command_list(s, true, &d);
  if (!list) return ERR_BGPICBUTTON;
  // A new button with a numeric id replaces the one that already has it. The loop must stop after
  // the removal, since b has been freed. Double-buffered output does not replace.
  if (!automatic && !ref.handle && d->output_is_display_or_bgpic) {
    for (pmBGPicButton* b = list->first; b; b = b->next) {
      if (!b->ref.handle && b->ref.id == ref.id) {
        button_remove(s, list, b);
        break;
      }
    }
  }
  pmBGPicButton shape{};
  // Stack index of the handler table: 7 after the four rectangle arguments of a simple button, 6
  // after the three arguments of a layer button. Optional userdata follows it.
  int table;
  if (type == SIMPLEBUTTON) {
    int x = arg_check_int(s, 3), y = arg_check_int(s, 4);
    int w = arg_check_int(s, 5), hgt = arg_check_int(s, 6);
    if (w <= 0 || hgt <= 0) return ERR_WRONGUSAGE;
    if (h.resolve_x) x = h.resolve_x(s, x, list->width, w);
    if (h.resolve_y) y = h.resolve_y(s, y, list->height, hgt);
    shape.left = x;
    shape.top = y;
    // The stored edges are inclusive: x 10 with width 100 gives right 109.
    shape.right = x + w - 1;
    shape.bottom = y + hgt - 1;
    table = 7;
  } else if (type == LAYERBUTTON) {
    void* layer = h.layer_from_arg ? h.layer_from_arg(s, 3) : nullptr;
    if (!layer) return ERR_LAYERRANGE;
    // A layer can carry one button at most, which button_remove_for_layer relies on when it stops
    // at the first match.
    for (pmBGPicButton* b = list->first; b; b = b->next)
      if (b->type == LAYERBUTTON && b->layer == layer) return ERR_WRONGUSAGE;
    shape.layer = layer;
    shape.pixel_exact = vm_to_boolean(s, 4) && vm_to_number(s, 4) != 0;
    shape.when_hidden = vm_to_boolean(s, 5) && vm_to_number(s, 5) != 0;
    table = 6;
  } else {
    return ERR_WRONGUSAGE;
  }
  if (vm_type(s, table) != VMAPI_TTABLE) arg_raise_index(s, ERR_TABEXPECTED, table);
  bool any = false;
  // This first pass only checks types and that at least one handler exists. It runs before the
  // allocation, so an error here has no button or references to undo.
  for (int i = 0; i < BH_COUNT; i++) {
    push_field_nocase(s, table, kButtonKeys[i]);
    int t = vm_type(s, -1);
    // Drops the pushed field again, which is why its type was saved first.
    vm_set_top(s, -2);
    if (t == VMAPI_TNIL) continue;
    if (t != VMAPI_TFUNCTION) arg_raise_text(s, ERR_FUNCEXPECTED, kButtonKeys[i]);
    any = true;
  }
  if (!any) return ERR_WRONGUSAGE;
  auto* b = static_cast<pmBGPicButton*>(mem_alloc(sizeof(pmBGPicButton), 1));
  if (!b) return ERR_MEM;
  *b = shape;
  b->type = type;
  b->ref = automatic ? ObjectRef{0, b} : ref;
  for (int i = 0; i < BH_COUNT; i++) {
    push_field_nocase(s, table, kButtonKeys[i]);
    if (vm_type(s, -1) == VMAPI_TFUNCTION) {
      // vm_ref takes the function off the stack, and the other branch pops the value itself, so
      // each round leaves the stack as it found it.
      b->handlers[i] = vm_ref(s, AUX_REGISTRY);
    } else {
      vm_set_top(s, -2);
      b->handlers[i] = -1;
    }
  }
  b->userdata = -1;
  // Anything above the table is the userdata argument. The test holds because both loops leave the
  // stack height unchanged.
  if (vm_get_top(s) > table) {
    vm_push_value(s, table + 1);
    b->userdata = vm_ref(s, AUX_REGISTRY);
  }
  b->enabled = 1;
  // Head insertion gives the newest button precedence where areas overlap.
  b->next = list->first;
  list->first = b;
  if (automatic) {
    vm_push_light_userdata(s, b);
    return 1;
  }
  return 0;
}

int cmd_delete_button(VmState* s)
{
  ButtonList* list;
  pmBGPicButton* b;
  if (int e = command_button(s, &list, &b)) return e;
  button_remove(s, list, b);
  return 0;
}

int cmd_enable_button(VmState* s) { return enable(s, 1); }
int cmd_disable_button(VmState* s) { return enable(s, 0); }

int cmd_dump_buttons(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  ButtonList* list = command_list(s, false, nullptr);
  if (!list) return 0;
  int count = 0;
  for (pmBGPicButton* b = list->first; b; b = b->next) count++;
  debug_print("BUTTON SYSTEM INFO - BGPIC: %d (%p)\nsizeof(pmBGPicButton): %d\nButtons: %d\n",
              list->bgpic_id, static_cast<void*>(list), 120, count);
  int i = 1;
  for (pmBGPicButton* b = list->first; b; b = b->next, i++)
    debug_print("(%d) Type: %d - X1: %d - Y1: %d - X2: %d - Y2: %d\n", i, b->type, b->left, b->top,
                b->right, b->bottom);
  return 0;
}

void button_remove(VmState* s, ButtonList* list, pmBGPicButton* b)
{
  // References are released and the dispatcher is told while b is still valid memory; only then is
  // it unlinked and freed.
  release_refs(s, b);
  dispatcher_button_removing(b);
  // Walking the links rather than the nodes lets the first button be unlinked like any other.
  for (pmBGPicButton** p = &list->first; *p; p = &(*p)->next) {
    if (*p == b) {
      *p = b->next;
      break;
    }
  }
  mem_free(b);
}

void button_remove_for_layer(VmState* s, ButtonList* list, void* layer)
{
  for (pmBGPicButton* b = list->first; b; b = b->next) {
    if (b->type == LAYERBUTTON && b->layer == layer) {
      // Returning at once is required, because the loop would otherwise read next from the freed
      // button.
      button_remove(s, list, b);
      return;
    }
  }
}

void bgpic_buttons_reset(ButtonList* list)
{
  // Clears only the pressed flags; over stays, so the hover state goes on as before.
  for (pmBGPicButton* b = list->first; b; b = b->next)
    b->left_pressed = b->right_pressed = b->middle_pressed = 0;
}

void bgpic_buttons_free(VmState* s, ButtonList* list)
{
  while (list->first) button_remove(s, list, list->first);
}

int buttons_map_press(VmState* s, CurrentEvent* e, EventMessage* m)
{
  EventDisplay* d = e->display;
  if (!d || !d->bgpic) return 0;
  int button = e->type == RAW_LEFT_BUTTON ? 0 : e->type == RAW_RIGHT_BUTTON ? 1 : 2;
  // Down and up handlers alternate in the enum. The right button is 1, so 2 + 2 * 1 = 4 is
  // BH_ONRIGHTMOUSEDOWN, and one more is its release.
  int down = BH_ONMOUSEDOWN + 2 * button;
  for (pmBGPicButton* b = d->bgpic->first; b; b = b->next) {
    if (!active(b) || !hit(d, b, e->x, e->y)) continue;
    int32_t* flag = pressed_flag(b, button);
    if (e->pressed) {
      *flag = 1;
    } else {
      // A release counts only on a button that took the matching press; others are passed over and
      // the search goes on.
      if (!*flag) continue;
      *flag = 0;
    }
    // The button found ends the search even without a handler, so buttons under it get nothing.
    // Its flag is already set, so a script with only a release handler still gets the release.
    if (!button_message(m, d, b, e->pressed ? down : down + 1)) return 0;
    m->x = e->x;
    m->y = e->y;
    m->timestamp = e->timestamp;
    m->event_time = 1;
    return 1;
  }
  // Drops the pending presses of this mouse button, so releasing outside cancels the click.
  if (!e->pressed)  // no button took the release
    for (pmBGPicButton* b = d->bgpic->first; b; b = b->next)
      if (b->enabled) *pressed_flag(b, button) = 0;
  return 0;
}

int buttons_hover_step(VmState* s, EventLoopState* st, int resume, EventMessage* m)
{
  EventDisplay* d;
  bool fresh = true;
  // State 7 means the last call returned a message midway, so the pass goes on with the saved
  // cursor and candidates. State 8 starts the saved display afresh.
  if (resume && st->state == 7) {
    d = st->display_cursor;
    fresh = false;
  } else if (resume && st->state == 8) {
    d = st->display_cursor;
  } else {
    d = event_display_first();
  }
  for (; d; d = d->next, fresh = true) {
    ButtonList* list = d->bgpic;
    int px, py;
    {
      // The moved flag is taken and cleared together with reading the position under the lock, so
      // no movement between the two is lost. A fresh pass skips displays whose pointer has not
      // moved.
      std::lock_guard<std::mutex> g(display_state_lock());
      if (fresh) {
        int moved = d->pointer_moved;
        d->pointer_moved = 0;
        if (!moved) continue;
      }
      px = d->pointer_x;
      py = d->pointer_y;
    }
    if (!list) continue;
    if (fresh) {
      // Picks the first held and the first hit button in list order. These two then stay fixed for
      // the whole pass, across resumed calls.
      st->pressed_button = st->hovered_button = nullptr;
      for (pmBGPicButton* b = list->first; b; b = b->next) {
        if (!active(b)) continue;
        if (!st->pressed_button && (b->left_pressed || b->right_pressed || b->middle_pressed))
          st->pressed_button = b;
        if (!st->hovered_button && hit(d, b, px, py)) st->hovered_button = b;
        if (st->pressed_button && st->hovered_button) break;
      }
      st->button_cursor = list->first;
    }
    st->display_cursor = d;
    pmBGPicButton* pressed = st->pressed_button;
    pmBGPicButton* hovered = st->hovered_button;
    for (pmBGPicButton* b = st->button_cursor; b; b = b->next) {
      if (!active(b)) continue;
      // While a button is held down, it alone can get over and out messages.
      if (pressed && b != pressed) continue;
      if (b == hovered) {
        // The pointer was already here, so no second over message is sent.
        if (b->over) continue;
        if (!pressed) {
          // The button the pointer left says so before the new one is entered.
          for (pmBGPicButton* o = list->first; o; o = o->next) {
            if (o == b || !active(o) || !o->over) continue;
            // Clearing the flag before returning keeps the resumed pass from sending the same out
            // message twice.
            o->over = 0;
            if (button_message(m, d, o, BH_ONMOUSEOUT)) {
              // Restarts from the head, since b has not been entered yet. Moving from A to B
              // therefore gives A's out message in one call and B's over message in the next.
              st->button_cursor = list->first;
              st->state = 7;
              return 1;
            }
          }
        }
        // The flag changes even without a handler, so later out detection stays right.
        b->over = 1;
        if (button_message(m, d, b, BH_ONMOUSEOVER)) {
          // The next call goes on behind this button, which is finished for this pass.
          st->button_cursor = b->next;
          st->state = 7;
          return 1;
        }
      } else if (b->over) {
        b->over = 0;
        if (button_message(m, d, b, BH_ONMOUSEOUT)) {
          st->button_cursor = b->next;
          st->state = 7;
          return 1;
        }
      }
    }
    st->button_cursor = nullptr;
  }
  st->display_cursor = nullptr;
  return 0;
}
