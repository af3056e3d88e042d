// The operating system's player of a video object (the "native" loader,
// driver kind 1): the platform's native video driver reading the file
// through the file layer and drawing into the display's frame queue, which
// the script thread's poll empties. These are the driver operations the
// video driver layer calls for such a driver; all run on the script thread.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "pantomime/vm_api.h"
#include "platform/native_video.h"

struct DisplayRecord;
struct NativePlayer;

struct NativePlayerInfo {
  int32_t width, height;  // the source size
  int32_t duration_ms;
  int32_t seekable;
  int64_t frame_count;    // 0 when unknown
};

// Opens file through the file layer with the file adapter (NULL: none):
// linked files and adapter files are read in place, no copy is made.
// ERR_READFILE (with the name) when it cannot be read, else the driver's
// errors (ERR_LOADVIDEO with the name, ERR_DIRECTSHOW, ERR_MEM).
ErrorCode native_player_open(const char* file, const char* adapter, NativePlayer** out, NativePlayerInfo* info);
void native_player_free(NativePlayer* player);

// Plays video (the object the end event names) on display at (x, y) with
// the size, volume 0..64 and smooth scaling. ERR_MEM when the shown picture
// would not fit in memory.
ErrorCode native_player_start(NativePlayer* player, ObjectRef video, DisplayRecord* display, int32_t x, int32_t y,
                              int32_t width, int32_t height, int32_t volume, int smooth);
// Back to 0, nothing more is drawn.
void native_player_stop(NativePlayer* player);
void native_player_pause(NativePlayer* player);
void native_player_resume(NativePlayer* player);
void native_player_seek(NativePlayer* player, int32_t ms);
int32_t native_player_position(NativePlayer* player);
void native_player_set_volume(NativePlayer* player, int32_t volume);
ErrorCode native_player_set_geometry(NativePlayer* player, DisplayRecord* display, int32_t x, int32_t y,
                                     int32_t width, int32_t height, int smooth);
// The display's window goes: nothing is drawn, and a playing video (state
// 1) pauses. Its return: drawing goes on at the shown rectangle (the last
// picture at once), and a video that was playing plays again.
void native_player_suspend(NativePlayer* player, int32_t state);
void native_player_resume_display(NativePlayer* player, DisplayRecord* display, int32_t state, int32_t x, int32_t y,
                                  int32_t width, int32_t height);
// Draws the last picture again (a refresh of the display drew over a paused
// or ended video); nothing while suspended or before the first picture.
void native_player_redraw(NativePlayer* player);
// Mode 0 frame index from 0, mode 1 milliseconds: words 0x00RRGGBB owned by
// the player until its next grab. ERR_VIDEOFRAME past the end.
ErrorCode native_player_grab_frame(NativePlayer* player, int64_t value, int mode, const uint32_t** pixels,
                                   int32_t* width, int32_t* height, int32_t* modulo);
int64_t native_player_frame_count(NativePlayer* player);
// DumpVideo is not this player's: ERR_WRONGUSAGE.
ErrorCode native_player_dump(NativePlayer* player);
// The clock a video without sound follows (tests); NULL: the system's. While stopped.
void native_player_set_clock(NativePlayer* player, const NativeVideoClock* clock);

// Tells the video library the state a driver reached by itself (4, ended),
// naming the driver's state record: the player. Called on the video's
// picture thread; the video library fills it (video_set_state_by_driver).
using NativePlayerStateHook = void (*)(void* driver_state, int32_t state);
void native_player_set_state_hook(NativePlayerStateHook hook);
