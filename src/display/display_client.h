// What the display floor asks of the layer system above it (background
// pictures, back buffers, the compositor, selections, the objects start-up
// realizes, videos). The display floor never includes the layer system:
// start-up fills this table before any library opens, first with its seed
// (player/display_client_seed.h), which the layer system grows in place.
// An empty entry is a service that does not exist yet: the display
// code then does without it (no video is attached, nothing to realize).
//
// Every entry runs on the script thread.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "core/objects/object_registry.h"

struct VmState;
struct DisplayRecord;
struct BgPicRecord;
struct FillStyle;
struct GradientSpec;
struct BitmapHandle;
struct ClipRegion;

// The planes of a picture object as the pointer images read them.
struct ObjectPlanes {
  const BitmapHandle* bitmap;
  const BitmapHandle* mask;   // NULL: none
  const BitmapHandle* alpha;  // NULL: none
  int32_t width, height;
};

struct DisplayClient {
  // ---- Background pictures --------------------------------------------------------
  // A picture of width x height for a display that has none given, filled
  // from fill (a copy is kept with the picture) unless no_fill (a desktop
  // display, whose picture the screen fills later). ref names it: {1, NULL}
  // for display 1 while preloading (an existing picture 1 is replaced), else
  // an automatic id. ERR_BITMAP when the pixels cannot be had, ERR_MEM.
  ErrorCode (*bgpic_create)(VmState* vm, ObjectRef ref, int width, int height, const FillStyle* fill, int no_fill,
                            BgPicRecord** out);
  // The picture of a script's id: ERR_FINDBGPIC (the id stored) or
  // ERR_FINDARRAY when there is none.
  ErrorCode (*bgpic_find)(VmState* vm, ObjectRef ref, BgPicRecord** out);
  // 1 when a picture of that id exists (CreateDisplay's check of picture 1).
  int (*bgpic_exists)(ObjectRef ref);
  // The display's picture takes w x h (smoothly when asked): made again
  // from its fill while the fill generated it, else rendered from its
  // master. ERR_BITMAP leaves it as it was.
  ErrorCode (*bgpic_resize)(VmState* vm, DisplayRecord* d, int width, int height, int smooth);
  // A picture the display is about to show, at the display's scale: the
  // scale factors set (a layer-scaled display renders the picture at its
  // scale size), and for an autoscaled display the picture's mask and alpha
  // plane scaled to the window, for its shape (either NULL when none).
  ErrorCode (*bgpic_apply_display_scale)(VmState* vm, DisplayRecord* d, BgPicRecord* picture, BitmapHandle** mask,
                                         BitmapHandle** alpha);
  // A picture a display stops showing gives up its display-scaled copy.
  void (*bgpic_drop_display_scale)(BgPicRecord* picture);
  // Frees the pictures freed while shown that nothing shows any more.
  void (*bgpic_free_orphans)(VmState* vm);
  // The on-screen sprites of a picture go (it is shown anew). Empty: no sprites.
  void (*sprites_clear)(VmState* vm, BgPicRecord* picture);
  // Frees a picture a display made (the display goes).
  void (*bgpic_free)(VmState* vm, BgPicRecord* bgpic);
  // Shutdown, after the displays: every picture still kept.
  void (*bgpics_free_all)(VmState* vm);
  // Start-up: pictures declared before any display existed get their bitmaps.
  ErrorCode (*bgpics_realize)(VmState* vm);
  // The "gradient..." fields of the option table at index (the reader the
  // picture library shares), after a reset to the defaults.
  ErrorCode (*read_gradient_options)(VmState* vm, int index, GradientSpec* gradient);

  // ---- Back buffers and the compositor ----------------------------------------------
  // The display's base and work buffers for its picture's current size: the
  // new pair is made before the old is freed, so a failure (ERR_BITMAP)
  // leaves the old pair in place. The base buffer gets the picture.
  ErrorCode (*buffers_alloc)(VmState* vm, DisplayRecord* d);
  // Composes the rectangle of the display's picture into its work buffer.
  // mode holds the compositor's option bits: 0 the picture, its layers and
  // sprites; 1 without the sprites; 2 only the sprites, over what is there;
  // 64 only the picture (while a transition runs).
  ErrorCode (*compose_rect)(VmState* vm, DisplayRecord* d, int x, int y, int width, int height, int mode);
  // The whole picture as the display shows it, in one of the display's own
  // bitmaps (the base buffer when nothing lies over the picture, else the
  // work buffer composed): the snapshot of a display. Empty: the snapshot
  // composes the picture into the work buffer (compose_rect).
  ErrorCode (*composed_bitmap)(VmState* vm, DisplayRecord* d, BitmapHandle** out);
  // 1 when the rectangle (inclusive corners) meets an entry of the picture's
  // on-screen sprite list. Empty: no sprites.
  int (*sprite_overlaps)(const BgPicRecord* picture, int x, int y, int width, int height);
  // 1 when a set mask bit of an on-screen sprite's current frame covers the
  // pixel (a plot there is hidden). Empty: no sprites.
  int (*sprite_covers_point)(const BgPicRecord* picture, int x, int y);
  // Presents the double buffer whole (flags pass on to the present).
  ErrorCode (*dbuf_present)(VmState* vm, DisplayRecord* d, int flags);
  // Ends the display's double buffering (the display shows another picture).
  ErrorCode (*dbuf_end)(VmState* vm, DisplayRecord* d);
  // 1 while a transition effect runs (its global flag).
  int (*transition_running)();
  // A layer drawn while a picture is the display's output: its bounds join
  // the display's refresh list, redrawn when normal output comes back.
  // Empty: no layers.
  void (*layer_drawn_off_screen)(DisplayRecord* d, void* layer);

  // ---- Outputs ------------------------------------------------------------------------
  // Ends a Select* output of the display (normal output, or the double
  // buffer it paused, comes back).
  ErrorCode (*end_select)(VmState* vm, DisplayRecord* d);

  // ---- Start-up realizing -----------------------------------------------------------
  // Objects loaded before any display existed get their bitmaps: brushes
  // (hardware where possible, deferred where the adapter needs a realized
  // display), background pictures (bgpics_realize), animations, sprites
  // and fonts.
  ErrorCode (*realize_startup)(VmState* vm);
  // Once every display is open: the brushes deferred above.
  ErrorCode (*realize_brushes)(VmState* vm, int quiet);

  // ---- Hardware brushes of a display ------------------------------------------------
  ErrorCode (*hardware_brushes_save)(DisplayRecord* d);     // the window closes and opens again
  ErrorCode (*hardware_brushes_restore)(DisplayRecord* d);  // it opened again
  void (*hardware_brushes_free)(VmState* vm, DisplayRecord* d);  // it closes for good

  // ---- Videos -----------------------------------------------------------------------
  int (*video_attached)(DisplayRecord* d);  // a video plays on the display
  // 1 when a video playing straight onto the display covers the pixel.
  int (*video_covers_point)(DisplayRecord* d, int x, int y);
  // A mask of bitmap's size with the rectangles of the videos drawn straight
  // onto the display set (the caller frees it); NULL when there are none.
  BitmapHandle* (*videos_mask_for_display)(const BitmapHandle* bitmap, DisplayRecord* d);
  void (*videos_suspend)(DisplayRecord* d);
  void (*videos_resume)(DisplayRecord* d);
  void (*videos_redraw)(VmState* vm, DisplayRecord* d);
  // The videos' geometry after the display's scale changed.
  void (*videos_rescale)(VmState* vm, DisplayRecord* d);
  // Stops every video that plays on the display (their threads end before
  // this returns): the display goes away.
  void (*videos_stop)(VmState* vm, DisplayRecord* d);
  // Under a display adapter a directly drawn video frame becomes the frame
  // of the video's playback record (its sprite-list entry shows it) with the
  // rectangle; returns what the caller frees: the older frame, or frame
  // itself when no video takes it. Empty: nothing is taken.
  BitmapHandle* (*video_adapter_frame)(void* playback, BitmapHandle* frame, int x, int y, int width, int height);
  // A queued video frame for the layer that shows it: the layer takes the
  // frame's pixels (copied; the caller frees the frame) and is redrawn.
  ErrorCode (*layer_show_frame)(VmState* vm, DisplayRecord* d, void* layer, const BitmapHandle* frame, int x, int y,
                                int width, int height);

  // ---- Pointer images ---------------------------------------------------------------
  // The planes of a brush: ERR_FINDBRUSH (the id stored) or ERR_FINDARRAY
  // when there is none, the brush store's other lookup errors.
  ErrorCode (*brush_planes)(VmState* vm, ObjectRef ref, ObjectPlanes* out);
  // The planes of frame (1-based) of a sprite: ERR_FINDSPRITE or
  // ERR_FINDARRAY, ERR_ANIMFRAME. Empty: there are no sprites.
  ErrorCode (*sprite_frame_planes)(VmState* vm, ObjectRef ref, int frame, ObjectPlanes* out);

  // ---- Attribute queries ------------------------------------------------------------
  // What the layer and text systems answer of a display for GetAttribute:
  // the font attributes (of the current font), LAYERS, SPRITES and MENU
  // (a ref). The number of results pushed, an ErrorCode (>= 1000), or -1
  // when the entry does not answer that attribute.
  int (*display_attribute)(VmState* vm, DisplayRecord* d, int attribute);

  // ---- Clip regions -----------------------------------------------------------------
  // 1 when a layer's base state uses the region: freed by the script, it is
  // only orphaned. Empty: no layer uses any.
  int (*layer_uses_clip_region)(const ClipRegion* region);
  // A freed region leaves the current display's on-screen sprites, whose
  // areas are redrawn. Empty: no sprites.
  void (*sprites_forget_clip_region)(VmState* vm, ClipRegion* region);
  // The mask and size of a brush for a MASK clip region (*mask NULL when it
  // has none): ERR_FINDBRUSH with the id, ERR_FINDARRAY. Empty: no brushes.
  ErrorCode (*brush_mask)(VmState* vm, ObjectRef ref, const BitmapHandle** mask, int* width, int* height);

  // ---- Display modes ----------------------------------------------------------------
  // The brushes of a picture or texture backfill, each under an automatic
  // id (*out): a copy of a brush (its lookup errors), a picture file loaded
  // without status lines (transparency: LoadBrush's colour, -1 none), and
  // one scaled in place. Empty: no backfill brushes (ERR_FINDBRUSH).
  ErrorCode (*brush_copy)(VmState* vm, ObjectRef source, ObjectRef* out);
  ErrorCode (*brush_load)(VmState* vm, const char* file, int transparency, ObjectRef* out);
  ErrorCode (*brush_scale)(VmState* vm, ObjectRef ref, int width, int height, int smooth);
  void (*brush_free)(VmState* vm, ObjectRef ref);
  // A layer-scaled display's picture rendered again at w x h with its
  // layers (DAPPLY_* flags; DAPPLY_IN_PLACE keeps the layers as they are).
  // Empty: the picture is stretched as an autoscaled one is.
  ErrorCode (*layerscale_render)(VmState* vm, DisplayRecord* d, int width, int height, int flags);
  // Every layer of the display's picture made again after its scale changed.
  ErrorCode (*layers_rebuild)(VmState* vm, DisplayRecord* d);
  // A double-buffering display's buffers at its new size (presented at the
  // scale size). Empty: no double buffers.
  ErrorCode (*double_buffer_realloc)(VmState* vm, DisplayRecord* d);
};

DisplayClient& display_client();
