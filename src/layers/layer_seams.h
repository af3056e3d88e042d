// What the layers library asks of the kinds it does not build itself: text
// objects and text lines (the text floor) and videos (the video library).
// Each fills its entries at start-up; an entry left NULL answers
// ERR_UNIMPLCMD (a video row without a video library, a text row without
// text layers).
#pragma once

#include "base/error_codes.h"
#include "core/objects/object_registry.h"

struct VmState;
struct pmLayer;

// The video operations PlayLayer .. SetLayerVolume hand a VIDEO layer to.
enum VideoLayerOp : int {
  VIDEO_LAYER_PLAY = 0,
  VIDEO_LAYER_STOP,
  VIDEO_LAYER_PAUSE,
  VIDEO_LAYER_RESUME,
  VIDEO_LAYER_SEEK,    // value: the position in milliseconds
  VIDEO_LAYER_VOLUME,  // value: 0..64
};

struct LayerSeams {
  // InsertLayer's TEXTOBJECT row: the text object at (x, y) (special
  // positions resolved against its size, its drawing offsets added) as a
  // layer at insert position with add_layer's options; the new layer.
  ErrorCode (*textobject_insert)(VmState* s, ObjectRef ref, int x, int y, int insert, int options, pmLayer** out);
  // GetAttribute's FONTASCENDER .. FONTAA and TEXT of a TEXTOUT or PRINT
  // layer: the number of results pushed, or an ErrorCode.
  int (*text_layer_attribute)(VmState* s, const pmLayer* layer, int attr);
  // InsertLayer's VIDEO row: the video's frame as a layer at insert position.
  ErrorCode (*video_insert)(VmState* s, ObjectRef ref, int x, int y, int insert, int options, pmLayer** out);
  // The video engine's operation on the video a VIDEO layer shows.
  ErrorCode (*video_layer_op)(VmState* s, pmLayer* layer, int op, int value);
  // GetAttribute's NUMFRAMES, DURATION, POSITION, FORMAT, CANSEEK, PLAYING
  // and PAUSED of a VIDEO layer: the number of results pushed, or an ErrorCode.
  int (*video_layer_attribute)(VmState* s, const pmLayer* layer, int attr);
};

// The table the kinds fill in place (never NULL).
LayerSeams& layer_seams();
