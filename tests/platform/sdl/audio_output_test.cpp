// The sound output on a fake channel layer and the real device: SDL's disk
// driver writes what the mixer played to a file, which sox measures.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/audio_notes.h"
#include "platform/audio_output.h"
#include "platform/inbox.h"
#include "platform/loop.h"
#include "platform/worker.h"
#include "support/run_in_folder.h"

namespace {

using pm_test::quote;

struct Event {
  int index, kind;
  int64_t a, b, c;
};

// The sound library's side, as far as the output calls it.
struct FakeLibrary {
  static constexpr int kChannels = 4;
  std::unique_ptr<AudioChannel[]> channels{new AudioChannel[kChannels]()};  // zeroed, as the library clears its records
  ChannelTable table{};
  std::mutex lock;
  std::vector<Event> events;
  int music_stopped = 0;
  // The one stream: PCM in memory, read like a file.
  std::vector<int16_t> stream_pcm;
  AudioStream stream{};

  FakeLibrary()
  {
    for (int i = 0; i < kChannels; i++) channels[i].index = i;
    table = {channels.get(), kChannels, create_lock()};
  }
  ~FakeLibrary() { destroy_lock(table.lock); }
};
FakeLibrary* g_lib = nullptr;

int wished(int32_t) { return 1; }
void post(AudioChannel* c, int32_t kind, int64_t a, int64_t b, int64_t v, int)
{
  std::lock_guard<std::mutex> hold(g_lib->lock);
  g_lib->events.push_back({c->index, kind, a, b, v});
}
int64_t stream_read(AudioStream* s, void* buffer, int64_t frames, int* end)
{
  int64_t left = std::max<int64_t>(s->length - s->position, 0);
  int64_t n = std::min(frames, left);
  std::memcpy(buffer, g_lib->stream_pcm.data() + 2 * s->position, static_cast<size_t>(n) * 4);
  s->position += n;
  *end = n < frames;
  return n;
}
int64_t stream_seek(AudioStream* s, int64_t frame)
{
  s->position = frame;
  return frame * 1000 / s->frequency;
}
void music_stopped(AudioChannel*) { g_lib->music_stopped++; }

class AudioOutputTest : public pm_test::FolderTest {
 protected:
  AudioOutputTest() : FolderTest("pm_audio") {}

  void SetUp() override
  {
    FolderTest::SetUp();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out_path().c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);  // samples need no real time: the mixer counts frames
    ASSERT_EQ(platform_init(), ERR_NONE);
    lib_ = std::make_unique<FakeLibrary>();
    g_lib = lib_.get();
    AudioHooks hooks{};
    hooks.event_wished = wished;
    hooks.post_event = post;
    hooks.stream_read = stream_read;
    hooks.stream_seek = stream_seek;
    hooks.music_mark_stopped = music_stopped;
    audio_set_hooks(&hooks);
    audio_set_channel_table(&lib_->table);
  }

  void TearDown() override
  {
    sound_device_close();
    audio_set_channel_table(nullptr);
    audio_set_hooks(nullptr);
    g_lib = nullptr;
    lib_.reset();
    platform_shutdown();
    FolderTest::TearDown();
  }

  std::string out_path() const { return (dir_ / "out.raw").string(); }

  // PCM that sox makes: 48000 Hz, 16-bit stereo, never a silent frame.
  std::vector<int16_t> sox_pcm(double seconds)
  {
    pm_test::RunResult r = run("sox -n -r 48000 -c 2 -b 16 -e signed-integer -t raw src.raw synth " +
                               std::to_string(seconds) + " sine 1000 sine 1500 vol 0.5 dcshift 0.3");
    EXPECT_EQ(r.status, 0) << r.err;
    std::string raw = pm_test::slurp(dir_ / "src.raw");
    std::vector<int16_t> pcm(raw.size() / 2);
    std::memcpy(pcm.data(), raw.data(), pcm.size() * 2);
    return pcm;
  }

  // Serves the inbox the way the main loop does, until done() or the time
  // runs out.
  bool pump_until(const std::function<bool()>& done, int timeout_ms = 5000)
  {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    InboxTake take;
    while (std::chrono::steady_clock::now() < until) {
      inbox_wait(10);
      inbox_take(&take);
      inbox_run_handlers(take);
      if (done()) return true;
    }
    return false;
  }

  // What the device played, after it was closed.
  std::vector<int16_t> played()
  {
    sound_device_close();
    std::string raw = pm_test::slurp(out_path());
    std::vector<int16_t> pcm(raw.size() / 2);
    std::memcpy(pcm.data(), raw.data(), pcm.size() * 2);
    return pcm;
  }

  // Frames from the first to the last that is not silent.
  static std::vector<int16_t> sounding(const std::vector<int16_t>& pcm)
  {
    size_t frames = pcm.size() / 2, first = 0, last = 0;
    while (first < frames && !pcm[2 * first] && !pcm[2 * first + 1]) first++;
    for (size_t i = first; i < frames; i++)
      if (pcm[2 * i] || pcm[2 * i + 1]) last = i + 1;
    return first < frames ? std::vector<int16_t>(pcm.begin() + 2 * first, pcm.begin() + 2 * last) : std::vector<int16_t>{};
  }

  // sox's maximum absolute level (0..1) of one channel of a raw file.
  double max_level(const std::string& file, int channel)
  {
    pm_test::RunResult r = run("sox -t raw -r 48000 -e signed-integer -b 16 -c 2 " + quote(file) + " -n remix " +
                               std::to_string(channel) + " stats");
    EXPECT_EQ(r.status, 0) << r.err;
    size_t at = r.err.find("Pk lev dB");
    EXPECT_NE(at, std::string::npos) << r.err;
    std::string dB = r.err.substr(at + 9, r.err.find('\n', at) - at - 9);
    double db = std::stod(dB);
    return db < -900 ? 0.0 : std::pow(10.0, db / 20.0);
  }

  // Plays the PCM as a sample on channel 0 with the given loop fields.
  AudioChannel* play_sample(const std::vector<int16_t>& pcm, int loops, int64_t last_pass_frames, int volume = 64,
                            int pan = 128)
  {
    EXPECT_EQ(sound_device_open(), ERR_NONE);
    EXPECT_STREQ(sound_device_driver(), "disk");
    EXPECT_EQ(create_sound_buffer(pcm.data(), 16, 2, static_cast<uint32_t>(pcm.size() * 2), 48000, &sample_),
              ERR_NONE);
    AudioChannel* c = &lib_->channels[0];
    c->state.store(CHANNEL_SAMPLE_PREPARED);
    c->loop_count = loops;
    c->current_pass = 1;
    c->last_pass_frames = last_pass_frames;
    c->pass_ms = static_cast<int32_t>(pcm.size() / 2 * 1000 / 48000);
    EXPECT_EQ(sample_channel_prepare(sample_, c, static_cast<uint32_t>(pcm.size() * 2), 48000, volume, pan), ERR_NONE);
    EXPECT_EQ(sample_channel_start(c), ERR_NONE);
    return c;
  }

  std::vector<int> kinds()
  {
    std::lock_guard<std::mutex> hold(lib_->lock);
    std::vector<int> k;
    for (const Event& e : lib_->events) k.push_back(e.kind);
    return k;
  }

  std::unique_ptr<FakeLibrary> lib_;
  SoftBuffer* sample_ = nullptr;
};

}  // namespace

TEST_F(AudioOutputTest, SamplePassesOnTheDiskDevice) {
  struct Case {
    const char* what;
    int loops;
    double last_pass;  // of a whole pass
    std::vector<int> events;
    double passes_heard;
  };
  const Case cases[] = {
      {"once", 1, 1.0, {6, 5}, 1.0},
      {"three times", 3, 1.0, {6, 6, 6, 5}, 3.0},
      {"two and a half passes", 3, 0.5, {6, 6, 6, 5}, 2.5},
  };
  std::vector<int16_t> pcm = sox_pcm(0.05);
  const int64_t frames = static_cast<int64_t>(pcm.size() / 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lib_->events.clear();
    AudioChannel* ch = play_sample(pcm, c.loops, static_cast<int64_t>(frames * c.last_pass));
    ASSERT_TRUE(pump_until([ch] { return ch->state.load() == CHANNEL_FINISHED; }));
    EXPECT_EQ(kinds(), c.events);
    channels_reap_finished();
    EXPECT_EQ(ch->state.load(), CHANNEL_FREE);
    release_sound_buffer(sample_);
    std::vector<int16_t> heard = sounding(played());
    // The length in the file is exact: the mixer stops at the frame.
    EXPECT_NEAR(static_cast<double>(heard.size() / 2), frames * c.passes_heard, 2.0);
    // At 0 dB the sample comes out bit for bit.
    ASSERT_GE(heard.size(), pcm.size());
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), heard.begin()));
  }
}

TEST_F(AudioOutputTest, VolumeAndPanAsSoxMeasuresThem) {
  std::vector<int16_t> pcm = sox_pcm(0.2);
  std::string source = (dir_ / "src.raw").string();
  double left = max_level(source, 1), right = max_level(source, 2);

  AudioChannel* ch = play_sample(pcm, 1, static_cast<int64_t>(pcm.size() / 2), 32, 128);
  ASSERT_TRUE(pump_until([ch] { return ch->state.load() == CHANNEL_FINISHED; }));
  channels_reap_finished();
  release_sound_buffer(sample_);
  played();
  EXPECT_NEAR(max_level(out_path(), 1) / left, 0.450, 0.003);
  EXPECT_NEAR(max_level(out_path(), 2) / right, 0.450, 0.003);

  ch = play_sample(pcm, 1, static_cast<int64_t>(pcm.size() / 2), 64, 0);  // full left
  ASSERT_TRUE(pump_until([ch] { return ch->state.load() == CHANNEL_FINISHED; }));
  channels_reap_finished();
  release_sound_buffer(sample_);
  played();
  EXPECT_NEAR(max_level(out_path(), 1) / left, 1.0, 0.001);
  EXPECT_EQ(max_level(out_path(), 2), 0.0);
}

TEST_F(AudioOutputTest, ReleaseWhilePlaying) {
  // Samples freed while the device mixes them: run under ThreadSanitizer in CI.
  std::vector<int16_t> pcm = sox_pcm(0.01);
  setenv("SDL_DISKAUDIODELAY", "1", 1);
  for (int round = 0; round < 20; round++) {
    AudioChannel* ch = play_sample(pcm, 0, -1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    pump_until([] { return true; }, 1);
    sample_channel_free(ch);
    ch->state.store(CHANNEL_FREE);
    release_sound_buffer(sample_);
  }
  EXPECT_EQ(mixer_voices(sound_device_mixer()), 0);
}

TEST_F(AudioOutputTest, LateNotesOfAnOldBufferAreDropped) {
  AudioChannel* c = &lib_->channels[2];
  int old_target = channel_note_target(c);
  channel_drop_notes(c);  // the buffer was freed, another took the channel
  audio_mixer_notify(nullptr, old_target, 3);
  EXPECT_EQ(static_cast<uint32_t>(c->notes.load()), 0u);
  int target = channel_note_target(c);
  audio_mixer_notify(nullptr, target, 2);
  EXPECT_EQ(static_cast<uint32_t>(c->notes.load()), 2u);
}

TEST_F(AudioOutputTest, StreamPlaysPausesAndResumes) {
  setenv("SDL_DISKAUDIODELAY", "", 1);  // real time: the streaming thread refills by the clock
  unsetenv("SDL_DISKAUDIODELAY");
  lib_->stream_pcm = sox_pcm(3.0);
  AudioStream& s = lib_->stream;
  s = {nullptr, 16, 4, 2, 48000, static_cast<int64_t>(lib_->stream_pcm.size() / 2), 0, 0, nullptr};
  ASSERT_EQ(sound_device_open(), ERR_NONE);
  AudioChannel* c = &lib_->channels[1];
  c->loop_count = 1;
  c->current_pass = 1;
  c->volume = 64;
  ASSERT_EQ(stream_channel_start(&s, c), ERR_NONE);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  int64_t ms = stream_channel_position(&s);
  EXPECT_GT(ms, 250);
  EXPECT_LT(ms, 700);
  int32_t pass = 0;
  int64_t resume = 0;
  stream_channel_stop(&s, c, 1, &pass, &resume);
  EXPECT_EQ(pass, 1);
  EXPECT_EQ(c->state.load(), CHANNEL_FREE);
  EXPECT_GT(resume, 48000 * 25 / 100);
  EXPECT_EQ(s.position, resume);
  // Goes on from there to the end, which the script hears as music end.
  ASSERT_EQ(stream_channel_start(&s, c), ERR_NONE);
  ASSERT_TRUE(pump_until([c] { return c->state.load() == CHANNEL_FINISHED; }, 6000));
  EXPECT_EQ(kinds(), std::vector<int>{7});
  channels_reap_finished();
  EXPECT_EQ(lib_->music_stopped, 1);
  EXPECT_EQ(s.position, 0);  // sought back to the start
  std::vector<int16_t> heard = sounding(played());
  // The first playing's tail and the second's start are the same frames: the
  // whole stream was heard once, from its first frame to its last.
  ASSERT_GE(heard.size(), lib_->stream_pcm.size());
  EXPECT_TRUE(std::equal(lib_->stream_pcm.begin(), lib_->stream_pcm.begin() + 2 * 4800, heard.begin()));
  EXPECT_TRUE(std::equal(lib_->stream_pcm.end() - 2 * 4800, lib_->stream_pcm.end(), heard.end() - 2 * 4800));
}

TEST_F(AudioOutputTest, WithoutSoundTheDummyDriverKeepsTime) {
  sound_device_set_silent(1);
  std::vector<int16_t> pcm = sox_pcm(0.3);
  ASSERT_EQ(sound_device_open(), ERR_NONE);
  EXPECT_STREQ(sound_device_driver(), "dummy");
  ASSERT_EQ(create_sound_buffer(pcm.data(), 16, 2, static_cast<uint32_t>(pcm.size() * 2), 48000, &sample_), ERR_NONE);
  AudioChannel* c = &lib_->channels[0];
  c->loop_count = 1;
  c->current_pass = 1;
  c->last_pass_frames = -1;
  ASSERT_EQ(sample_channel_prepare(sample_, c, static_cast<uint32_t>(pcm.size() * 2), 48000, 64, 128), ERR_NONE);
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(sample_channel_start(c), ERR_NONE);
  ASSERT_TRUE(pump_until([c] { return c->state.load() == CHANNEL_FINISHED; }));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GT(seconds, 0.25);  // real speed, not as fast as it can
  EXPECT_EQ(kinds(), (std::vector<int>{6, 5}));
  channels_reap_finished();
  release_sound_buffer(sample_);
  sound_device_set_silent(0);
}

namespace {
std::atomic<int> g_video_reads{0};
int video_read(void*, void* buffer, int bytes, WorkerThread*)
{
  auto* s = static_cast<int16_t*>(buffer);
  for (int i = 0; i < bytes / 2; i++) s[i] = 1234;
  g_video_reads++;
  return 0;
}
void video_server(WorkerThread* w)
{
  worker_thread_make_stop_event(w);
  VideoSoundFormat format{nullptr, 2, 44100, 2048, 64, nullptr};
  VideoSoundOutput* out = video_sound_create(&format, w);
  if (!out) {
    worker_thread_exit(w, 1);
    return;
  }
  worker_thread_signal_ready(w);
  while (video_sound_step(w, out) == 0) {
  }
  video_sound_free(out);
  worker_thread_exit(w, 0);
}
}  // namespace

TEST_F(AudioOutputTest, VideoSoundFromTheEnginesServerThread) {
  unsetenv("SDL_DISKAUDIODELAY");
  AudioHooks hooks = audio_hooks();
  hooks.video_read_audio = video_read;
  audio_set_hooks(&hooks);
  ASSERT_EQ(sound_device_open(), ERR_NONE);
  WorkerThread* server = worker_thread_start("video-audio", video_server, nullptr);
  ASSERT_NE(server, nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  worker_thread_stop(server);
  // Two halves of 2048 frames at 44100 Hz: a refill every 46 ms.
  EXPECT_GE(g_video_reads.load(), 4);
  std::vector<int16_t> heard = sounding(played());
  ASSERT_GT(heard.size(), 2u * 44100 / 5);
  // Resampled from 44100 Hz, a constant stays that constant.
  EXPECT_EQ(heard[heard.size() / 2], 1234);
}

TEST_F(AudioOutputTest, AnUnusableDriverFallsBackToTheSilentOne) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  ASSERT_EQ(sound_device_open(), ERR_NONE);
  EXPECT_STREQ(sound_device_driver(), "dummy");
  EXPECT_NE(sound_device_mixer(), nullptr);
}
