// The driver switch: every operation of the video library on a video goes
// through one viddrv_* call, which picks the player behind the video. The
// system's own video engine (video_engine.h) plays what a video plug-in or
// the built-in decoder opens; the native player (native_player.h) plays
// everything else FFmpeg decodes. Both draw into the display through its
// frame queue. Everything here runs on the script thread.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "core/files/loader_list.h"
#include "pantomime/vm_api.h"

struct VmState;
struct DisplayRecord;
struct SpriteListEntry;

struct VideoDriver {
  void* state;       // the VideoEngine, or the NativePlayer
  const void* kind;  // LOADER_NATIVE for the native player; else the decoder (a plug-in, NULL built in)
};

// The drivers as scripts name them (ForceVideoDriver, ATTRDRIVER).
enum : int { VIDDRV_OS = 0, VIDDRV_PANTOMIME = 1 };

inline bool viddrv_is_native(const VideoDriver* d) { return d->kind == LOADER_NATIVE; }

// What an open reports.
struct VideoOpenInfo {
  int32_t width, height;  // the source size
  int32_t duration_ms;    // 0 unknown
  int32_t seekable;
  const void* decoder;    // as VideoDriver::kind
};

// A grabbed frame: words 0x??RRGGBB (the top byte is not read), rows of
// modulo words, owned by the driver until its next grab or its free.
struct VideoFrameGrab {
  const uint32_t* pixels;
  int32_t width, height, modulo;
};

// The engine with the decoders the loader list admits, then, when the list
// admits "native", the native player, which reads the file through the file
// layer with the adapter (no copy is made). ERR_LOADVIDEO (the file named)
// when the engine opened nothing and the list refuses "native"; the native
// player's errors; ERR_MEM.
ErrorCode viddrv_open(const char* file, const char* loaders, const char* adapter, VideoDriver** out,
                      VideoOpenInfo* info);
// Opens and frees at once: true when opening succeeded.
bool viddrv_probe(const char* file, const char* loaders, const char* adapter);
void viddrv_free(VideoDriver* d);

// Starts at (x, y) at width x height on display; channel -1 takes any free
// one; layer is the layer that shows the video (NULL: drawn directly).
ErrorCode viddrv_start(VideoDriver* d, VmState* s, ObjectRef video, DisplayRecord* display, int32_t x, int32_t y,
                       int32_t width, int32_t height, int32_t volume, int32_t smooth, int32_t channel, void* layer);
// Back to the start; with forget_layer the engine forgets its layer.
void viddrv_stop(VideoDriver* d, DisplayRecord* display, int forget_layer);
// The engine's waits end with ERR_USERABORT on a quit.
ErrorCode viddrv_pause(VideoDriver* d);
ErrorCode viddrv_resume(VideoDriver* d);
// In any state; past the end both players go to the end.
ErrorCode viddrv_seek(VideoDriver* d, int32_t ms);
// Volume 0..64 of the video's sound; channel -1 is the video's own.
void viddrv_set_volume(VideoDriver* d, int32_t volume, int32_t channel);
ErrorCode viddrv_set_geometry(VideoDriver* d, DisplayRecord* display, int32_t x, int32_t y, int32_t width,
                              int32_t height, int32_t smooth);
// Mode 0 a frame index from 0, mode 1 a time in ms; decode_count and
// keep_position are the engine's. ERR_VIDEOFRAME past the end.
ErrorCode viddrv_grab_frame(VideoDriver* d, int64_t value, int mode, int decode_count, int keep_position,
                            VideoFrameGrab* out);
int32_t viddrv_position_ms(VideoDriver* d);
int64_t viddrv_frame_count(VideoDriver* d);
const char* viddrv_format_name(VideoDriver* d);
// DumpVideo's frames onto display at (x, y) and, with a base name, into
// files of the format's extension and a WAVE file. The engine's only: the
// native player refuses (ERR_WRONGUSAGE).
ErrorCode viddrv_dump(VideoDriver* d, VmState* s, DisplayRecord* display, int32_t x, int32_t y, const char* base_name,
                      int format, const char* extension);
// The layer that shows the video now (the layer system re-created its
// record); the display adapter's sprite-list entry. The engine's only.
void viddrv_set_layer(VideoDriver* d, void* layer);
void viddrv_set_sprite_entry(VideoDriver* d, SpriteListEntry* entry);

// The display's window goes (state: the video's, 1 playing, 2 paused, 4
// ended): nothing is drawn any more, a playing native video pauses. Its
// return: drawing goes on at the shown rectangle, a playing one plays.
void viddrv_suspend(VideoDriver* d, int32_t state);
void viddrv_resume_display(VideoDriver* d, DisplayRecord* display, int32_t state, int32_t x, int32_t y,
                           int32_t width, int32_t height);
// Draws the shown picture again (a refresh drew over a paused or ended video).
void viddrv_redraw(VideoDriver* d);
