/*
 * Derives a video's lengths, decides a picture's fate against the clock and steps a decoder to a
 * requested picture. The functions share no state; the grab walk remembers its place in the
 * caller's GrabCounter.
 */
#include "platform/video_timing.h"

#include <algorithm>

VideoTiming video_timing(const VideoLengths& in)
{
  VideoTiming t{};
  const int64_t us = in.container_us > 0 ? in.container_us : std::max<int64_t>(in.stream_us, 0);
  t.duration_ms = static_cast<int32_t>(std::min<int64_t>(us / 1000, INT32_MAX));
  t.duration_100ns = us * 10;
  // 10^7 x a 32-bit denominator stays far inside 64 bits.
  if (in.rate_num > 0 && in.rate_den > 0) t.time_per_frame = int64_t{10000000} * in.rate_den / in.rate_num;
  if (in.nb_frames > 0) t.frame_count = in.nb_frames;
  else if (t.time_per_frame > 0) t.frame_count = t.duration_100ns / t.time_per_frame;
  return t;
}

PaceDecision video_pace(int64_t now_us, int64_t due_us, int64_t frame_us, int64_t last_out_us)
{
  if (now_us < due_us) return {PACE_WAIT, due_us - now_us};
  // With frames of 40000 µs, a picture 50000 µs late is dropped only if another went out within
  // the last second.
  if (now_us - due_us > frame_us && now_us - last_out_us < 1000000) return {PACE_LATE, 0};
  return {PACE_SHOW, 0};
}

ErrorCode video_grab_walk(GrabCounter* counter, const GrabDecoder& d, int64_t value, int mode)
{
  if (mode == 1) {
    counter->decoded = -1;
    return d.at_time(d.user, value) ? ERR_NONE : ERR_VIDEOFRAME;
  }
  if (mode != 0) return ERR_WRONGUSAGE;
  if (value < 0) return ERR_VIDEOFRAME;
  if (counter->decoded < 0 || value < counter->decoded) {
    // Set before the rewind, so that after a failed one the next numbered grab rewinds again.
    counter->decoded = -1;
    if (!d.rewind(d.user)) return ERR_VIDEOFRAME;
    counter->decoded = 0;
  }
  // After picture 5 decoded is 6: asking for 6 decodes one more, asking for 5 again rewinds.
  while (counter->decoded <= value) {
    if (!d.next(d.user)) return ERR_VIDEOFRAME;
    counter->decoded++;
  }
  return ERR_NONE;
}
