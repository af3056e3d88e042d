// The arithmetic of the native video driver that needs no decoder: the
// lengths an open reports, when a picture goes out, and how a frame grab
// walks to its frame. Pure, so that tests drive it with made-up values.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

// ---- Lengths -----------------------------------------------------------------------
// What the container and the video stream state; 0 where they are silent.
struct VideoLengths {
  int64_t container_us;  // the container's duration
  int64_t stream_us;     // the video stream's
  int32_t rate_num, rate_den;  // the average frame rate
  int64_t nb_frames;     // the frame count the container states
};
struct VideoTiming {
  int32_t duration_ms;      // truncated; 0: unknown
  int64_t duration_100ns;
  int64_t time_per_frame;   // 100 ns units, truncated; 0 without a rate
  int64_t frame_count;      // 0 without a count or a rate
};
// The container's duration, else the stream's; the stated frame count, else
// the duration over the time per frame.
VideoTiming video_timing(const VideoLengths& lengths);

// ---- Pacing ------------------------------------------------------------------------
enum PaceAction : int {
  PACE_WAIT = 0,  // not due yet: wait wait_us, then ask again
  PACE_SHOW = 1,
  PACE_LATE = 2,  // over a frame late: dropped, unless no other picture follows
};
struct PaceDecision {
  PaceAction action;
  int64_t wait_us;
};
// now and due on the media clock (µs); frame_us one frame's length;
// last_out_us when the previous picture went out (or playing began). A late
// picture still goes out when none did for a second.
PaceDecision video_pace(int64_t now_us, int64_t due_us, int64_t frame_us, int64_t last_out_us);

// ---- Frame grabs -------------------------------------------------------------------
// A grab's decoder, positioned at its first picture when made.
struct GrabDecoder {
  void* user;
  // Back to the first picture; 0 when that failed.
  int (*rewind)(void* user);
  // Decodes the next picture: 1, or 0 at the end of the data.
  int (*next)(void* user);
  // Seeks and decodes the picture shown at ms: 1, or 0 when there is none.
  int (*at_time)(void* user, int64_t ms);
};
// Pictures decoded since the first one; -1 after a grab by time, whose
// picture has no known number.
struct GrabCounter {
  int64_t decoded;
};
// Mode 0: the picture numbered value (from 0), decoded on from the last
// grab when it lies ahead, else from the first picture. Mode 1: the picture
// shown at value ms. The decoder then holds it. ERR_VIDEOFRAME at the end of
// the data, ERR_WRONGUSAGE for another mode.
ErrorCode video_grab_walk(GrabCounter* counter, const GrabDecoder& decoder, int64_t value, int mode);
