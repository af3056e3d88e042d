// The native player through the file layer into a test display's frame
// queue, drained as the script thread's poll drains it, at real speed on
// SDL's dummy sound driver: pictures in order against what ffmpeg decodes,
// the end, seeks, stops, geometry changes and suspension, and many quick
// state changes (these run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/mem.h"
#include "core/files/virtual_file.h"
#include "display/display_create.h"
#include "display/display_frame_queue.h"
#include "display/display_record.h"
#include "media/sound/audio_channels.h"
#include "media/video/native_player.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "platform/audio_output.h"
#include "platform/sound_events.h"
#include "support/applet_run.h"
#include "support/video_fixtures.h"

namespace {

using namespace std::chrono_literals;

// A frame taken from the queue: where it went, and its pixels as BGRA.
struct Shown {
  // The tests compare this with player_ as a bare address, so it may still be copied after the
  // player has been freed.
  void* playback;
  int x, y, width, height;
  std::string pixels;
};

// What the state hook heard.
struct Ends {
  // Guards calls and at. The hook and ended() both take it, so the hook may run on a thread other
  // than the test's.
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::pair<void*, int32_t>> calls;
  std::chrono::steady_clock::time_point at;
};
// The state hook has no argument of its own to find the fixture by, so it goes through this
// pointer. SetUp sets it before the hook is installed, and TearDown clears it after the hook is
// taken out, because the hook follows it without a null check.
Ends* g_ends = nullptr;
void state_hook(void* driver_state, int32_t state)
{
  std::lock_guard<std::mutex> hold(g_ends->lock);
  g_ends->calls.emplace_back(driver_state, state);
  g_ends->at = std::chrono::steady_clock::now();
  g_ends->changed.notify_all();
}

// Gives a test its own display record, an h264 file with its decoded pictures, and a record of the
// ends reported. The helpers play the script thread's part: open() and start() drive the player,
// drain() empties the frame queue, and number() identifies what came out.
class NativePlayerTest : public pm_test::FolderTest {
 protected:
  NativePlayerTest() : FolderTest("pm_player_video"), files_(dir_) {}

  void SetUp() override
  {
    FolderTest::SetUp();
    // The constructor built files_ before the base's SetUp had run. It is built again here so that
    // it uses dir_ as it stands now.
    files_ = pm_test::VideoFixtures(dir_);
    display_ = display_record_new();
    ASSERT_NE(display_, nullptr);
    // The fixture owns this mutex. drain() takes it around the queue, so it must exist before a
    // player starts and outlive the queue's frames.
    display_->frame_queue_lock = new std::mutex;
    g_ends = &ends_;
    native_player_set_state_hook(state_hook);
    // This also creates h264.mp4 on disk, which open() then finds by path alone. The 50 pictures
    // over 2000 ms make 40 ms a picture, the figure behind the picture numbers in the tests.
    reference_ = split(files_.decoded(files_.make("h264.mp4")));
    ASSERT_EQ(reference_.size(), 50u);
  }
  void TearDown() override
  {
    // The player goes first, while the display, its mutex and the hook it may use still exist.
    // Frames it left waiting go with the queue below, and the mutex and the record follow.
    native_player_free(player_);
    native_player_set_state_hook(nullptr);
    g_ends = nullptr;
    display_frame_queue_free(display_);
    delete display_->frame_queue_lock;
    mem_free(display_);
    sound_device_close();
    FolderTest::TearDown();
  }

  // Cuts raw video into frames and drops an incomplete one at the end. The default is 160 * 120 *
  // 4 = 76800 bytes, so 160000 bytes give two frames and leave 6400 over. frame_bytes must not be
  // 0, or the loop would never advance.
  static std::vector<std::string> split(const std::string& raw, size_t frame_bytes = 160 * 120 * 4)
  {
    std::vector<std::string> out;
    for (size_t at = 0; at + frame_bytes <= raw.size(); at += frame_bytes) out.push_back(raw.substr(at, frame_bytes));
    return out;
  }

  // An empty name means the h264.mp4 that SetUp made. The size varies with the file, but the
  // duration and frame count are fixed here, so a file passed in must also hold 50 pictures in two
  // seconds.
  void open(const std::string& file = "", int width = 160, int height = 120)
  {
    NativePlayerInfo info{};
    ASSERT_EQ(native_player_open(file.empty() ? files_.path("h264.mp4").c_str() : file.c_str(), nullptr, &player_,
                                 &info),
              ERR_NONE);
    EXPECT_EQ(info.width, width);
    EXPECT_EQ(info.height, height);
    EXPECT_EQ(info.duration_ms, 2000);
    EXPECT_EQ(info.frame_count, 50);
  }
  void start(int x = 0, int y = 0, int width = 160, int height = 120)
  {
    // The 7 is the object id that the end's sound event must carry back.
    ASSERT_EQ(native_player_start(player_, ObjectRef{7, nullptr}, display_, x, y, width, height, 64, 1), ERR_NONE);
  }

  // Takes every waiting frame, as the poll does, and frees it.
  std::vector<Shown> drain()
  {
    FrameQueueEntry* taken;
    {
      // The lock is held just long enough to detach the list. The pixels are copied afterwards
      // without it, so the slow part does not hold up whoever queues the next picture.
      std::lock_guard<std::mutex> hold(*display_->frame_queue_lock);
      taken = display_->frame_queue;
      display_->frame_queue = nullptr;
    }
    std::vector<Shown> out;
    while (FrameQueueEntry* e = taken) {
      // The link is read here because the entry is freed at the end of the round.
      taken = e->next;
      EXPECT_EQ(e->layer, nullptr);
      Shown s{e->playback, e->x, e->y, e->width, e->height, {}};
      BitmapLock lock{};
      // If the lock fails, pixels stays empty and number() then answers -1.
      if (bitmap_lock(e->frame, BMLOCK_READ_ONLY, &lock)) {
        EXPECT_EQ(lock.format, 10);
        // Rows lie lock.modulo pixels apart, which may exceed the width. Copying width * 4 bytes a
        // row leaves out the padding, so the string can be compared with ffmpeg's packed frames.
        for (int row = 0; row < e->height; row++)
          s.pixels.append(static_cast<const char*>(lock.pixels) + size_t(row) * lock.modulo * 4, size_t(e->width) * 4);
      }
      bitmap_unlock(&lock);
      bitmap_free(e->frame);
      mem_free(e);
      out.push_back(std::move(s));
    }
    return out;
  }
  // The picture's number in what ffmpeg decodes, -1 when it is none of them.
  int number(const Shown& s) const
  {
    // The match is byte for byte, so a picture scaled to another size is not found. Were two
    // reference pictures equal, the lower number would be given.
    auto at = std::find(reference_.begin(), reference_.end(), s.pixels);
    return at == reference_.end() ? -1 : static_cast<int>(at - reference_.begin());
  }
  // Drains every 10 ms until done() (up to a generous limit).
  bool drain_until(const std::function<bool(const std::vector<Shown>&)>& done, std::vector<Shown>* all,
                   std::chrono::seconds limit = 20s)
  {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      // Frames are added to what the caller's vector already holds, and before done() is asked, so
      // the condition sees this round's pictures too.
      for (Shown& s : drain()) all->push_back(std::move(s));
      if (done(*all)) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  size_t ended()
  {
    std::lock_guard<std::mutex> hold(ends_.lock);
    return ends_.calls.size();
  }

  pm_test::VideoFixtures files_;
  DisplayRecord* display_ = nullptr;
  // A test that frees the player itself must set this to null, or TearDown would free it a second
  // time.
  NativePlayer* player_ = nullptr;
  // Belongs to the file being played: a test that opens another one must replace it before calling
  // number().
  std::vector<std::string> reference_;
  Ends ends_;
};

TEST_F(NativePlayerTest, PlaysItsPicturesInOrderIntoTheQueueToTheEnd)
{
  open();
  // Raised before the start, so that the event is wanted by the time the end comes. The setting
  // lies outside the fixture, so the test lowers it again itself.
  sound_set_wish(WISH_VIDEO_END, 1);
  const auto began = std::chrono::steady_clock::now();
  start(5, 6);
  std::vector<Shown> all;
  ASSERT_TRUE(drain_until([&](const std::vector<Shown>&) { return ended() > 0; }, &all));
  // drain_until() drains before it asks for the end, so the last picture may have been queued
  // between the two.
  for (Shown& s : drain()) all.push_back(std::move(s));
  ASSERT_FALSE(all.empty());
  int previous = -1;
  for (const Shown& s : all) {
    EXPECT_EQ(s.playback, player_);
    EXPECT_EQ(s.x, 5);
    EXPECT_EQ(s.y, 6);
    EXPECT_EQ(s.width, 160);
    EXPECT_EQ(s.height, 120);
    const int n = number(s);
    // Strictly greater also rules out repeats and unknown pictures: previous begins at -1, and a
    // picture not in the reference gives -1, which fails.
    EXPECT_GT(n, previous) << "out of order";
    previous = n;
  }
  // A newer picture takes an older one's place while the poll is away, so
  // not every picture need be seen: the last always is.
  EXPECT_GE(number(all.front()), 0);
  EXPECT_EQ(number(all.back()), 49);
  // The end comes once, when the last picture is due and the sound played out.
  std::this_thread::sleep_for(100ms);
  ASSERT_EQ(ended(), 1u);
  EXPECT_EQ(ends_.calls[0].first, player_);
  EXPECT_EQ(ends_.calls[0].second, 4);
  // The clip lasts 2000 ms; 100 ms of leeway is left for an end reported slightly early.
  EXPECT_GE(ends_.at - began, 1900ms);
  EXPECT_EQ(native_player_position(player_), 2000);
  SoundEvent e{};
  ASSERT_EQ(sound_event_take(&e), 1);
  EXPECT_EQ(e.kind, SOUND_EVENT_VIDEO_END);
  EXPECT_EQ(e.object_id, 7);
  EXPECT_EQ(sound_event_take(&e), 0);
  sound_set_wish(WISH_VIDEO_END, 0);
}

// A clock that stands still: without sound (FFV1) one picture comes at a start.
int64_t standing_clock(void*) { return 1000000; }

TEST_F(NativePlayerTest, SeeksStopsAndStartsShowTheirPictureFirst)
{
  open(files_.make("ffv1.mkv"), 161, 121);
  // The frame size must be given: 161 * 121 * 4 = 77924 bytes, and the default 76800 would cut the
  // frames in the wrong places.
  reference_ = split(files_.decoded(files_.path("ffv1.mkv")), 161 * 121 * 4);
  const NativeVideoClock still{nullptr, standing_clock};
  native_player_set_clock(player_, &still);
  start(0, 0, 161, 121);
  std::vector<Shown> all;
  ASSERT_TRUE(drain_until([](const std::vector<Shown>& a) { return !a.empty(); }, &all));
  EXPECT_EQ(number(all[0]), 0);
  // Paused, a seek shows its picture at once.
  native_player_pause(player_);
  native_player_seek(player_, 1000);
  // Drained without waiting, so the seek must have queued its picture before returning. At 40 ms a
  // picture, 1000 ms is picture 25.
  std::vector<Shown> now = drain();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(number(now[0]), 25);
  EXPECT_EQ(native_player_position(player_), 1000);
  // A stop leaves nothing waiting; the next start begins at picture 0.
  native_player_resume(player_);
  native_player_stop(player_);
  EXPECT_TRUE(drain().empty());
  EXPECT_EQ(native_player_position(player_), 0);
  start(0, 0, 161, 121);
  all.clear();
  ASSERT_TRUE(drain_until([](const std::vector<Shown>& a) { return !a.empty(); }, &all));
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(number(all[0]), 0);
  // Neither the seek nor the stop may be reported as an end.
  EXPECT_EQ(ended(), 0u);
}

TEST_F(NativePlayerTest, NoPictureOfAnOldSizeAfterTheChange)
{
  open();
  start();
  std::vector<Shown> first;
  ASSERT_TRUE(drain_until([](const std::vector<Shown>& a) { return !a.empty(); }, &first));
  for (int i = 0; i < 60; i++) {
    // Widths run from 40 to 120 and heights from 30 to 60; for i = 7 the size is 80 x 60. The
    // width differs from the previous round's each time, so a late picture of the old size is
    // noticed.
    const int width = 40 + 20 * (i % 5), height = 30 + 10 * (i % 4);
    ASSERT_EQ(native_player_set_geometry(player_, display_, i, 2 * i, width, height, i % 2), ERR_NONE);
    std::this_thread::sleep_for(std::chrono::milliseconds(i % 7));
    std::vector<Shown> shown = drain();
    for (const Shown& s : shown) {
      EXPECT_EQ(s.width, width) << i;
      EXPECT_EQ(s.height, height) << i;
      EXPECT_EQ(s.x, i);
      // drain() copies by the entry's own size, so a shortfall here means that the bitmap could
      // not be locked.
      EXPECT_EQ(s.pixels.size(), size_t(width) * height * 4);
    }
    // Paused, the last picture comes anew at the new size, and only that.
    if (i > 30) {
      EXPECT_EQ(shown.size(), 1u) << i;
    }
    if (i == 30) {
      native_player_pause(player_);
      // Clears what was queued before the pause took hold, so that from round 31 on the new size's
      // picture is the one found.
      drain();
    }
  }
  // At 4 bytes a pixel this would need 6,400,000,000 bytes, more than 32 bits can hold. The call
  // must report it and not work with a wrapped size.
  EXPECT_EQ(native_player_set_geometry(player_, display_, 0, 0, 40000, 40000, 1), ERR_MEM);
}

TEST_F(NativePlayerTest, SuspendedNothingIsDrawnAndTheReturnRedraws)
{
  open();
  start();
  std::vector<Shown> all;
  ASSERT_TRUE(drain_until([](const std::vector<Shown>& a) { return !a.empty(); }, &all));
  native_player_suspend(player_, 1);  // playing: pauses
  const int at = native_player_position(player_);
  std::this_thread::sleep_for(200ms);
  // A picture may have been queued just before the suspension, so this also requires that
  // suspending takes waiting pictures away.
  EXPECT_TRUE(drain().empty());
  EXPECT_EQ(native_player_position(player_), at);
  native_player_redraw(player_);
  EXPECT_TRUE(drain().empty());
  native_player_resume_display(player_, display_, 1, 10, 10, 160, 120);
  std::vector<Shown> back = drain();
  ASSERT_EQ(back.size(), 1u);  // the last picture at once
  EXPECT_EQ(back[0].x, 10);
  native_player_pause(player_);
  // Playback went on after the return, so pictures may have piled up. They are removed so that the
  // redraw's one picture can be counted.
  drain();
  native_player_redraw(player_);
  back = drain();
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].x, 10);
  native_player_resume(player_);
  // Passing the suspended position by 200 ms shows that time runs on, not merely that a picture
  // was drawn again.
  ASSERT_TRUE(drain_until([&](const std::vector<Shown>&) { return native_player_position(player_) > at + 200; }, &all));
}

TEST_F(NativePlayerTest, GrabsAndPlaysAMemoryFileInPlace)
{
  // The bytes are played where they lie, so data must outlive the player. For the same reason the
  // test frees the player before it releases the spec.
  const std::string data = pm_test::slurp(files_.path("h264.mp4"));
  MemoryFileSpec spec{};
  ASSERT_TRUE(vfs_memory_file_spec(&spec, data.data(), data.size()));
  open(spec.name);
  const uint32_t* pixels = nullptr;
  int32_t w = 0, h = 0, modulo = 0;
  ASSERT_EQ(native_player_grab_frame(player_, 10, 0, &pixels, &w, &h, &modulo), ERR_NONE);
  ASSERT_EQ(w * h, 160 * 120);
  const std::string& want = reference_[10];
  for (int i = 0; i < w * h; i++) {
    // The reference holds bytes B, G, R, A and the grabbed word is 0x00RRGGBB: bytes 33 22 11 FF
    // become 0x112233. The uint8_t casts keep a signed char above 0x7F from spreading its sign
    // over the other colours.
    const uint32_t p = uint32_t(uint8_t(want[size_t(i) * 4 + 2])) << 16 | uint32_t(uint8_t(want[size_t(i) * 4 + 1])) << 8 |
                       uint8_t(want[size_t(i) * 4]);
    ASSERT_EQ(pixels[i], p) << "pixel " << i;
  }
  // Frames count from 0, so 49 is the last and 50 the first one past the end.
  EXPECT_EQ(native_player_grab_frame(player_, 50, 0, &pixels, &w, &h, &modulo), ERR_VIDEOFRAME);
  EXPECT_EQ(native_player_dump(player_), ERR_WRONGUSAGE);
  start();
  std::vector<Shown> all;
  ASSERT_TRUE(drain_until([](const std::vector<Shown>& a) { return !a.empty(); }, &all));
  EXPECT_GE(number(all[0]), 0);
  native_player_free(player_);
  player_ = nullptr;
  vfs_memory_file_spec_release(&spec);
}

TEST_F(NativePlayerTest, AFileThatCannotBeReadIsNamed)
{
  NativePlayer* p = nullptr;
  NativePlayerInfo info{};
  const std::string missing = files_.path("missing.mp4");
  ErrorCode code = native_player_open(missing.c_str(), nullptr, &p, &info);
  EXPECT_EQ(code, ERR_READFILE);
  EXPECT_EQ(p, nullptr);
  EXPECT_NE(pm_test::error_message(code).find("missing.mp4"), std::string::npos);
  // This file exists and can be read but holds sound without pictures, so the error differs from
  // the missing file's.
  code = native_player_open(files_.make("tone.wav").c_str(), nullptr, &p, &info);
  EXPECT_EQ(code, ERR_LOADVIDEO);
  EXPECT_NE(pm_test::error_message(code).find("tone.wav"), std::string::npos);
}

TEST_F(NativePlayerTest, QuickStateChangesAndAFreeWhilePlaying)
{
  open();
  for (int i = 0; i < 50; i++) {
    start(i % 3, 0, 160 - i, 120 - i / 2);
    if (i % 2) std::this_thread::sleep_for(std::chrono::milliseconds(i % 5));
    native_player_pause(player_);
    // Stays below the clip's 2000 ms; the last round seeks to 49 * 37 = 1813.
    native_player_seek(player_, (i * 37) % 1999);
    // One round in three resumes, so the stop is reached both from playing and from paused.
    if (i % 3 == 0) native_player_resume(player_);
    native_player_stop(player_);
    drain();
  }
  start();
  std::vector<Shown> all;
  // Two pictures show that playback is well under way when the free comes.
  ASSERT_TRUE(drain_until([](const std::vector<Shown>& a) { return a.size() >= 2; }, &all));
  native_player_free(player_);
  player_ = nullptr;
  // Pictures still queued outlive their player: the queue owns them, and they must remain readable
  // and be freed here.
  drain();
}

}  // namespace
