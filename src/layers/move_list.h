// Move lists (ObjectType MOVELIST 51): up to 512 layer operations that
// DoMove performs together with one redraw. The lists live in
// movelist_list (layers_library.h) from the first AddMove to ClearMove or
// the end of the program.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "core/objects/object_registry.h"

struct VmState;
struct pmLayer;

constexpr int MOVELIST_SIZE = 512;

// Zero-filled when allocated. An automatic list has the record as handle.
struct MoveList {
  ObjectHeader header;
  int32_t kind[MOVELIST_SIZE];      // the operation: an ObjectType number
  ObjectRef object[MOVELIST_SIZE];  // the object, or {layer position, NULL}
  int32_t x[MOVELIST_SIZE];         // UNDO: the layer kind
  int32_t y[MOVELIST_SIZE];         // UNDO: the level
  int32_t noted[MOVELIST_SIZE];     // the entry's area has been taken
  int32_t extra[MOVELIST_SIZE];     // visibility, frame, or insert position
  int32_t count;
};

int cmd_add_move(VmState* s);
int cmd_clear_move(VmState* s);
int cmd_do_move(VmState* s);
// layers_shutdown: every list.
void move_lists_free_all();
// The layer behind l, or NULL.
pmLayer* layer_prev_of(pmLayer* l);
