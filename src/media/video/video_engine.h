// The system's own video engine as the driver switch sees it: a table the
// video library installs when it opens (video_engine_install). Without it
// the engine opens nothing (ERR_LOADVIDEO), so every video goes to the
// native player.
//
// The engine tells the video library the states it reaches by itself
// through video_set_state_by_driver (video_record.h), naming its
// VideoEngine, and posts its pictures into the display's frame queue
// (display/display_frame_queue.h), with the layer when one shows the video.
// Every entry runs on the script thread.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "pantomime/vm_api.h"

struct VmState;
struct DisplayRecord;
struct SpriteListEntry;
struct VideoDriver;
struct VideoOpenInfo;
struct VideoEngine;

struct VideoEngineOps {
  // Asks the decoders the loader list admits (plug-ins, then the built-in
  // one when "inbuilt" is admitted); the engine remembers its driver.
  // ERR_LOADVIDEO with the file named when none takes the file.
  ErrorCode (*open)(const char* file, const char* loaders, const char* adapter, VideoDriver* driver,
                    VideoEngine** out, VideoOpenInfo* info);
  void (*free)(VideoEngine* e);
  ErrorCode (*start)(VideoEngine* e, VmState* s, ObjectRef video, DisplayRecord* display, int32_t x, int32_t y,
                     int32_t width, int32_t height, int32_t volume, int32_t smooth, int32_t channel, void* layer);
  void (*stop)(VideoEngine* e, DisplayRecord* display, int forget_layer);
  // Pause, resume and seek wait for the engine's threads while the system
  // is serviced: a quit ends them with ERR_USERABORT.
  ErrorCode (*pause)(VideoEngine* e);
  ErrorCode (*resume)(VideoEngine* e);
  // Past the end: to the end.
  ErrorCode (*seek)(VideoEngine* e, int32_t ms);
  int32_t (*position)(VideoEngine* e);
  // video_audio_set_volume when the video has sound.
  void (*set_volume)(VideoEngine* e, int32_t volume, int32_t channel);
  ErrorCode (*set_geometry)(VideoEngine* e, DisplayRecord* display, int32_t x, int32_t y, int32_t width,
                            int32_t height, int32_t smooth);
  // Words 0x??RRGGBB owned by the engine until its next grab or its free.
  ErrorCode (*grab_frame)(VideoEngine* e, int64_t value, int mode, int decode_count, int keep_position,
                          const uint32_t** pixels, int32_t* width, int32_t* height, int32_t* modulo);
  int64_t (*frame_count)(VideoEngine* e);
  const char* (*format_name)(VideoEngine* e);
  ErrorCode (*dump)(VideoEngine* e, VmState* s, DisplayRecord* display, int32_t x, int32_t y, const char* base_name,
                    int format, const char* extension);
  void (*set_layer)(VideoEngine* e, void* layer);
  void (*set_sprite_entry)(VideoEngine* e, SpriteListEntry* entry);
  // Nothing is drawn while suspended; decoding, timing and sound go on.
  void (*set_suspended)(VideoEngine* e, int suspended);
  // The shown picture again (a paused or ended video a refresh drew over).
  void (*redraw)(VideoEngine* e);
};

// Installs a copy of the table (NULL: no engine).
void video_engine_install(const VideoEngineOps* ops);
// The installed table, NULL when there is no engine.
const VideoEngineOps* video_engine_ops();
