/*
 * Keeps script-made pointers in one linked list that holds live records and orphans together.
 * Displays refer to a record by plain address, so a record may be freed only when no display holds
 * it, or at shutdown. Creating builds a record completely before it is listed, setting attaches it
 * to the current display, and freeing either destroys it or orphans it. Commands return 0 or a
 * count of pushed results on success, and an error code otherwise.
 */
#include "display/pointers.h"

#include <cmath>

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/auxlib/auxlib.h"
#include "core/objects/object_data.h"
#include "base/mem.h"
#include "display/attribute_codes.h"
#include "display/attribute_query.h"
#include "display/coordinates.h"
#include "display/display_client.h"
#include "display/display_dispatch.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "pixel/bitmap/bitmap_argb_masked.h"

ObjectHeader* pointer_list = nullptr;

namespace {

// The casts here and in next rely on header being the first member of PointerRecord.
PointerRecord* first() { return reinterpret_cast<PointerRecord*>(pointer_list); }
PointerRecord* next(const PointerRecord* p) { return reinterpret_cast<PointerRecord*>(p->header.next); }

bool in_use(const PointerRecord* p)
{
  // Walks every listed display, not just the current one, since several may share a pointer.
  for (DisplayRecord* d = display_first(); d; d = display_next(d))
    if (d->pointer == p) return true;
  return false;
}

void free_record(VmState* vm, PointerRecord* p)
{
  // Unlinked first, while the header's links are still readable; the record itself goes last
  // because the other steps read its fields.
  object_list_unlink(&pointer_list, &p->header);
  pointer_handle_free(p->handle);
  objdata_free_all(vm, &p->header.data);
  mem_free(p);
}

// FreePointer, and a pointer replaced under its id: a pointer some display
// shows stays, as an orphan, until it shows no more.
void release(VmState* vm, PointerRecord* p)
{
  if (!in_use(p)) {
    free_record(vm, p);
    return;
  }
  // From here pointer_find skips the record, so its old id is free for a new pointer at once. Only
  // free_unused_orphans or pointers_free_all gives the memory back.
  p->orphaned = 1;
  p->header.ref = ObjectRef{0, p};
}

void free_unused_orphans(VmState* vm)
{
  for (PointerRecord* p = first(); p;) {
    // The successor is read before the record may be freed, as p->header.next is gone afterwards.
    PointerRecord* after = next(p);
    if (p->orphaned && !in_use(p)) free_record(vm, p);
    p = after;
  }
}

// The hot spot: the centre unless given, never outside the image.
int hot_spot(int given, int size)
{
  // With size 32, -1 gives 16 and 40 is cut to 31; with size 1 both give 0.
  if (given < 0) given = size / 2;
  return given > size - 1 ? size - 1 : given;
}

// A custom pointer from the planes of a brush or a sprite frame.
ErrorCode image_pointer(const ObjectPlanes& planes, int hot_x, int hot_y, PointerRecord* p)
{
  const int w = planes.width, h = planes.height;
  if (w < 1 || h < 1) return ERR_BADDIMENSIONS;
  // Reads colour, mask and alpha into one new ARGB buffer, which this function owns and frees once
  // the handle has been made.
  uint32_t* argb = bitmap_read_argb_masked(planes.bitmap, 0, 0, w, h, planes.mask, planes.alpha, -1, 1,
                                           BMLOCK_READ_ONLY);
  if (!argb) return ERR_MEM;
  ErrorCode code = pointer_handle_create(argb, w, h, &p->handle, hot_spot(hot_x, w), hot_spot(hot_y, h));
  mem_free(argb);
  // The fields are filled in even if the handle could not be made; the caller then throws the
  // whole record away.
  p->kind = STDPTR_CUSTOM;
  p->width = w;
  p->height = h;
  return code;
}

// The new pointer of CreatePointer's arguments (2 on), not yet listed.
ErrorCode make_pointer(VmState* s, PointerRecord* p)
{
  const DisplayClient& c = display_client();
  ObjectRef source{};
  ObjectPlanes planes{};
  ErrorCode code = ERR_NONE;
  // Argument 2 picks the kind of source, and each case then checks its own argument count, since
  // the optional arguments differ. Nothing is listed here, so an error return leaves pointer_list
  // untouched.
  switch (arg_check_int(s, 2)) {
    case OBJ_BRUSH: {
      arg_check_count(s, 3, 5, 0, 0);
      arg_check_object_ref(&source, s, 3);
      // A hot spot left out becomes -1, which hot_spot turns into the centre.
      const int hot_x = arg_opt_int(s, 4, -1), hot_y = arg_opt_int(s, 5, -1);
      // The planes come through a hook of the display client; without the hook no brush can be
      // looked up, so the answer is the not-found error.
      code = c.brush_planes ? c.brush_planes(s, source, &planes) : object_not_found(source, ERR_FINDBRUSH);
      return code ? code : image_pointer(planes, hot_x, hot_y, p);
    }
    case OBJ_SPRITE: {
      arg_check_count(s, 3, 6, 0, 0);
      arg_check_object_ref(&source, s, 3);
      const int frame = arg_opt_int(s, 4, 1), hot_x = arg_opt_int(s, 5, -1), hot_y = arg_opt_int(s, 6, -1);
      code = c.sprite_frame_planes ? c.sprite_frame_planes(s, source, frame, &planes)
                                   : object_not_found(source, ERR_FINDSPRITE);
      return code ? code : image_pointer(planes, hot_x, hot_y, p);
    }
    case OBJ_POINTER: {
      arg_check_count(s, 3, 3, 0, 0);
      const int kind = arg_check_int(s, 3);
      // STDPTR_CUSTOM is refused because a custom pointer needs an image, which this form doesn't
      // take.
      if (kind != STDPTR_SYSTEM && kind != STDPTR_BUSY) return ERR_WRONGUSAGE;
      p->kind = kind;
      // The handle stays unset for a standard pointer; display_set_pointer gets the kind along
      // with it.
      display_pointer_size(display_current(), &p->width, &p->height);
      return ERR_NONE;
    }
    default:
      return ERR_WRONGUSAGE;
  }
}

// The live pointer the argument at index names.
ErrorCode pointer_arg(VmState* s, int index, PointerRecord** out)
{
  ObjectRef ref;
  arg_check_object_ref(&ref, s, index);
  return pointer_find(ref, out);
}

// Answers GetAttribute for a pointer named by argument 2: one number is pushed and 1 returned, or
// nothing is pushed and an error code returned.
int pointer_row(VmState* s, int attr)
{
  PointerRecord* p = nullptr;
  if (ErrorCode code = pointer_arg(s, 2, &p)) return code;
  switch (attr) {
    case ATTR_WIDTH: vm_push_number(s, p->width); return 1;
    case ATTR_HEIGHT: vm_push_number(s, p->height); return 1;
    case ATTR_TYPE: vm_push_number(s, p->kind); return 1;
    default: return ERR_UNKNOWNATTR;
  }
}

int set_hidden(VmState*, int hidden)
{
  DisplayRecord* d = nullptr;
  if (ErrorCode code = display_current_required(&d)) return code;
  // The wish is kept on the display even while its window is closed; only the call to the window
  // is skipped.
  d->script_hid_pointer = hidden;
  if (d->ev.window_state != DISPSTATE_CLOSED) display_set_pointer_visible(d, !hidden);
  return 0;
}

}  // namespace

ErrorCode pointer_find(ObjectRef ref, PointerRecord** out)
{
  for (PointerRecord* p = first(); p; p = next(p)) {
    if (!p->orphaned && object_ref_equal(p->header.ref, ref)) {
      *out = p;
      return ERR_NONE;
    }
  }
  *out = nullptr;
  return object_not_found(ref, ERR_FINDPOINTER);
}

void pointers_free_all(VmState* vm)
{
  while (pointer_list) free_record(vm, first());
}

void pointer_attributes_install() { attribute_row_add(OBJ_POINTER, pointer_row); }

int cmd_create_pointer(VmState* s)
{
  arg_check_count(s, 2, 6, 0, 0);
  IntOrNil id;
  arg_int_or_nil(&id, s, 1);
  // The record has to start out zeroed: the failure path below frees p->handle even when
  // make_pointer stopped before setting it, and orphaned is not set here.
  auto* p = static_cast<PointerRecord*>(mem_alloc(sizeof(PointerRecord), 1));
  if (!p) return ERR_MEM;
  p->header.type = OBJ_POINTER;
  // The new pointer is made before an old one of its id goes, so a failure
  // leaves the old one as it was.
  if (ErrorCode code = make_pointer(s, p)) {
    pointer_handle_free(p->handle);
    mem_free(p);
    return code;
  }
  if (id.was_nil) {
    // Without an id the record's own address identifies it, and that reference is what the script
    // gets back.
    p->header.ref = ObjectRef{0, p};
  } else {
    p->header.ref = ObjectRef{id.value, nullptr};
    PointerRecord* old = nullptr;
    // The lookup runs before the new record is appended, so it can find only the older one. If a
    // display shows that one, it stays in the list as an orphan beside its successor.
    if (pointer_find(p->header.ref, &old) == ERR_NONE) release(s, old);
  }
  object_list_append(&pointer_list, &p->header);
  return id.was_nil ? push_object_ref(s, p->header.ref) : 0;
}

int cmd_free_pointer(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  PointerRecord* p = nullptr;
  if (ErrorCode code = pointer_arg(s, 1, &p)) return code;
  release(s, p);
  return 0;
}

int cmd_set_pointer(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  PointerRecord* p = nullptr;
  if (ErrorCode code = pointer_arg(s, 1, &p)) return code;
  DisplayRecord* d = nullptr;
  if (ErrorCode code = display_current_required(&d)) return code;
  // Setting a pointer also cancels an earlier HidePointer.
  d->script_hid_pointer = 0;
  d->pointer = p;
  if (d->ev.window_state != DISPSTATE_CLOSED) display_set_pointer(d, p->handle, p->kind);
  // Must follow both the assignment and display_set_pointer: only then has this display let go of
  // its previous pointer, which may be an orphan that is now unused.
  free_unused_orphans(s);
  return 0;
}

int cmd_show_pointer(VmState* s)
{
  arg_check_count(s, 0, 1, 0, 0);
  return set_hidden(s, 0);
}

int cmd_hide_pointer(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  return set_hidden(s, 1);
}

int cmd_move_pointer(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  const int x = arg_check_int(s, 1), y = arg_check_int(s, 2);
  DisplayRecord* d = nullptr;
  if (ErrorCode code = display_current_required(&d)) return code;
  // A window that isn't open has no place to move the pointer to, and this counts as success.
  if (d->ev.window_state != DISPSTATE_OPEN) return 0;
  int w = 0, h = 0;
  if (d->pointer) {
    w = d->pointer->width;
    h = d->pointer->height;
  } else {
    display_pointer_size(d, &w, &h);
  }
  // Picture coordinates to the window's: scaled, then past the letterbox
  // bars, the inverse of how the pointer's position reaches the script.
  const double sx = std::trunc(resolve_x_coordinate(x, w, 0, 0) * d->ev.scale_x);
  const double sy = std::trunc(resolve_y_coordinate(y, h, 0, 0) * d->ev.scale_y);
  // Example: a resolved x of 33 at scale 1.5 is 49.5, cut to 49; with a left bar of 20 the pointer
  // goes to 69.
  display_move_pointer(d, d->letterbox_left + number_to_i32(sx), d->letterbox_top + number_to_i32(sy));
  return 0;
}
