// The table of moved kinds: per kind, how the move finds and locks its
// object and takes its size and frame count, and how it lets go.
#pragma once

#include "layers/move_object.h"

struct MoveKindOps {
  int kind;
  // Finds and locks the object; fills width, height, frame_count and the
  // pixels or record; MoveLayer's USELAYERPOSITION coordinates.
  ErrorCode (*acquire)(MoveState* state);
  // Lowers what acquire raised (NULL: nothing).
  void (*release)(MoveState* state);
};

// NULL for a kind that cannot be moved.
const MoveKindOps* move_kind_ops(int kind);
