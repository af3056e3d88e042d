// The native video driver's arithmetic: the lengths an open reports (from
// what ffprobe shows of such files), when pictures go out, and how frame
// grabs walk their decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/video_timing.h"

namespace {

// Times per frame are in units of 100 ns and truncated: 30000/1001 gives 10,000,000 * 1001 / 30000
// = 333666.67, expected as 333666. Without a stated count the frames come from duration times
// rate, also cut: 1.500999 s at 10 a second is 15.01, so 15.
TEST(VideoTiming, LengthsFromWhatTheFileStates)
{
  struct Case {
    const char* name;
    VideoLengths in;
    int32_t duration_ms;
    int64_t time_per_frame, frames;
  } cases[] = {
      {"2.000 s with nb_frames 50", {2000000, 2000000, 25, 1, 50}, 2000, 400000, 50},
      {"2.003 s at 25 fps, no nb_frames", {2003000, 0, 25, 1, 0}, 2003, 400000, 50},
      {"2.002 s at 30000/1001", {2002000, 0, 30000, 1001, 0}, 2002, 333666, 60},
      {"no rate, no count", {2000000, 0, 0, 0, 0}, 2000, 0, 0},
      {"no rate, a stated count", {2000000, 0, 0, 1, 48}, 2000, 0, 48},
      {"the stream's duration when the container has none", {0, 1500999, 10, 1, 0}, 1500, 1000000, 15},
      {"nothing: no duration", {0, 0, 25, 1, 0}, 0, 400000, 0},
  };
  for (const Case& c : cases) {
    VideoTiming t = video_timing(c.in);
    EXPECT_EQ(t.duration_ms, c.duration_ms) << c.name;
    EXPECT_EQ(t.time_per_frame, c.time_per_frame) << c.name;
    EXPECT_EQ(t.frame_count, c.frames) << c.name;
  }
}

// A picture late by more than one frame is dropped unless nothing went out for a full second, so a
// slow machine still shows some pictures.
TEST(VideoTiming, PicturesGoOutAtTheirTime)
{
  // Microseconds, 25 pictures a second. The limits are tested on both sides: 81000 - 41000 is
  // exactly one frame and shows, 81001 is late; 1100000 - 100000 is a full second and shows,
  // 1099999 is not.
  constexpr int64_t kFrame = 40000;
  struct Case {
    const char* name;
    int64_t now, due, last_out;
    PaceAction action;
    int64_t wait;
  } cases[] = {
      {"early: waits the rest", 1000, 41000, 0, PACE_WAIT, 40000},
      {"due", 41000, 41000, 0, PACE_SHOW, 0},
      {"late by less than a frame", 80000, 41000, 40000, PACE_SHOW, 0},
      {"late by exactly a frame", 81000, 41000, 40000, PACE_SHOW, 0},
      {"over a frame late", 81001, 41000, 40000, PACE_LATE, 0},
      {"over a frame late, nothing out for a second", 1100000, 41000, 100000, PACE_SHOW, 0},
      {"over a frame late, the last out just under a second ago", 1099999, 41000, 100000, PACE_LATE, 0},
  };
  for (const Case& c : cases) {
    PaceDecision d = video_pace(c.now, c.due, kFrame, c.last_out);
    EXPECT_EQ(d.action, c.action) << c.name;
    EXPECT_EQ(d.wait_us, c.wait) << c.name;
  }
}

// A decoder of pictures 0..count-1 that counts how often it was sought.
struct FakeGrabDecoder {
  // Position -1 stands before the first picture, so reaching picture 10 takes 11 calls of next.
  int64_t count = 50, at = -1, rewinds = 0, time_seeks = 0;
  static int rewind(void* u)
  {
    auto* d = static_cast<FakeGrabDecoder*>(u);
    d->rewinds++;
    d->at = -1;
    return 1;
  }
  static int next(void* u)
  {
    auto* d = static_cast<FakeGrabDecoder*>(u);
    // At the end the position stays on the last picture, which is why failed grabs still expect
    // 49.
    if (d->at + 1 >= d->count) return 0;
    d->at++;
    return 1;
  }
  // 25 pictures a second.
  static int at_time(void* u, int64_t ms)
  {
    auto* d = static_cast<FakeGrabDecoder*>(u);
    d->time_seeks++;
    // 40 ms per picture: 1000 ms lands on 25. Times past the end are held at the last picture.
    d->at = std::min(ms / 40, d->count - 1);
    return 1;
  }
  // The table points back at this object, so the decoder must outlive each walk that uses it.
  GrabDecoder table() { return {this, rewind, next, at_time}; }
};

// A frame grab decodes on only when its picture lies ahead of the counted position. After a time
// grab that position is unknown, so even picture 30 after 25 rewinds. An unsupported mode leaves
// the decoder untouched.
TEST(VideoTiming, GrabsWalkOnOrRewind)
{
  struct Step {
    int64_t value;
    int mode;
    ErrorCode code;
    int64_t picture, rewinds;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"the first grab decodes from the first picture", {{10, 0, ERR_NONE, 10, 0}}},
      {"10, then 5 rewinds", {{10, 0, ERR_NONE, 10, 0}, {5, 0, ERR_NONE, 5, 1}}},
      {"12 after 10 decodes on", {{10, 0, ERR_NONE, 10, 0}, {12, 0, ERR_NONE, 12, 0}}},
      {"the same picture again rewinds", {{10, 0, ERR_NONE, 10, 0}, {10, 0, ERR_NONE, 10, 1}}},
      {"a time grab, then picture 4 rewinds", {{1000, 1, ERR_NONE, 25, 0}, {4, 0, ERR_NONE, 4, 1}}},
      {"a time grab, then picture 30 rewinds too", {{1000, 1, ERR_NONE, 25, 0}, {30, 0, ERR_NONE, 30, 1}}},
      {"the last picture, then past the end",
       {{49, 0, ERR_NONE, 49, 0}, {50, 0, ERR_VIDEOFRAME, 49, 0}, {60, 0, ERR_VIDEOFRAME, 49, 0}}},
      {"after the end an earlier one rewinds", {{50, 0, ERR_VIDEOFRAME, 49, 0}, {3, 0, ERR_NONE, 3, 1}}},
      {"another mode", {{3, 2, ERR_WRONGUSAGE, -1, 0}}},
  };
  for (const Case& c : cases) {
    // Decoder and counter are new for each case but shared by its steps, so the expected rewinds
    // add up over a case.
    FakeGrabDecoder d;
    GrabCounter counter{0};
    for (const Step& s : c.steps) {
      EXPECT_EQ(video_grab_walk(&counter, d.table(), s.value, s.mode), s.code) << c.name << " at " << s.value;
      EXPECT_EQ(d.at, s.picture) << c.name << " at " << s.value;
      EXPECT_EQ(d.rewinds, s.rewinds) << c.name << " at " << s.value;
    }
  }
}

}  // namespace
