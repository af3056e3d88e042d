// The audio-adapter path on a fake adapter that plays on a thread of its
// own: samples, music streams and modules, the video feed on a fake engine;
// a custom stream's queue between two threads; the pure pass and frame rules.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "base/mem.h"
#include "core/events/event_hooks.h"
#include "core/runtime/run_records.h"
#include "core/vm/vm.h"
#include "media/sound/audio_adapter.h"
#include "media/sound/audio_channels.h"
#include "media/sound/channel_seams.h"
#include "media/sound/custom_stream.h"
#include "media/sound/module_player.h"
#include "media/sound/music_channels.h"
#include "media/sound/music_record.h"
#include "media/sound/sample_channels.h"
#include "media/sound/sample_data.h"
#include "media/sound/video_audio.h"
#include "platform/sound_events.h"
#include "platform/worker.h"
#include "support/applet_run.h"
#include "media/sound/sound_stream.h"

namespace {

struct Alloc {
  int32_t format, frequency, volume;
};

// What the adapter was asked, and a thread that pulls like a sound card.
struct FakeAdapter {
  // Held by fake_alloc and fake_free while they record their calls.
  std::mutex lock;
  int opened = 0, closed = 0, freed = 0;
  bool fail_open = false;
  std::vector<Alloc> allocs;
  std::vector<std::vector<AudioTag>> attributes;
  // The callback and its argument from the latest allocation. A later one overwrites them, but a
  // free leaves them, so a test can still pull on a channel that was released.
  AudioPull pull = nullptr;
  void* user = nullptr;
};
// The adapter entries are plain functions without a fixture, so they reach the running test's
// record through this pointer. It has to be set before the first entry is called and stay set
// until the last.
FakeAdapter* g_fake = nullptr;
// Only the address is used, as a handle that is not null.
int g_handle = 0;

void* fake_open(void*, void*)
{
  g_fake->opened++;
  return g_fake->fail_open ? nullptr : &g_handle;
}
void fake_close(void*) { g_fake->closed++; }
void* fake_alloc(void*, int32_t format, int32_t frequency, int32_t volume, AudioPull pull, void*, void* user, void*)
{
  std::lock_guard<std::mutex> hold(g_fake->lock);
  g_fake->allocs.push_back({format, frequency, volume});
  g_fake->pull = pull;
  g_fake->user = user;
  return &g_handle;
}
// It returns at once, even while its own thread is inside a pull.
void fake_free(void*, void*)
{
  std::lock_guard<std::mutex> hold(g_fake->lock);
  g_fake->freed++;
}
void fake_set(void*, void*, const AudioTag* tags)
{
  std::vector<AudioTag> list;
  // The list ends at the entry with tag 0, which is not recorded. A recorded size of 1 therefore
  // means that exactly one attribute was sent.
  for (const AudioTag* t = tags; t->tag; t++) list.push_back(*t);
  g_fake->attributes.push_back(list);
}

AudioAdapterEntries entries()
{
  return AudioAdapterEntries{&g_handle, PLUGINCAPS_AUDIOADAPTER, fake_open, fake_close, fake_alloc, fake_free, fake_set};
}

struct Event {
  int kind;
  double time;
  int starts;
  // The times are compared exactly, which works because the tests expect whole numbers, and a
  // double holds those without rounding.
  bool operator==(const Event& o) const { return kind == o.kind && time == o.time && starts == o.starts; }
};

// Empties the event queue and returns what was in it, oldest first. A second call right after it
// returns only what was queued in between.
std::vector<Event> take_events()
{
  std::vector<Event> out;
  SoundEvent e;
  while (sound_event_take(&e)) out.push_back({e.kind, e.time, e.starts});
  return out;
}

class AudioAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    g_fake = &fake_;
    vm_ = vm_open();
    options_.channel_count = 4;
    applet_.version_major = 7;
    applet_.version_minor = 1;
    applet_.applet_read = 1;
    // One test changes applet_ after this call and expects the new version to count, so the
    // records are read in place. As members of the fixture they live until after vm_close.
    runtime_publish_records(vm_, &options_, &applet_);
    ASSERT_EQ(sound_locks_create(), ERR_NONE);
    sound_audio_hooks_install();
    // The queue belongs to the process, so events left by an earlier test are thrown away here.
    take_events();
  }

  void TearDown() override
  {
    // The order goes from the users to what they use: samples, then the channels, the adapter, the
    // queues and the VM. g_fake is cleared last, because the fake's close and free write through
    // it.
    sample_free_all(vm_);
    audio_close();
    audio_adapter_forget();
    audio_free_queues();
    audio_adapter_allow_install(0);
    // The hook is shared by the whole process; left set, it would slow down later tests with the
    // sleep of sleepy_wake.
    event_hooks().wake_event_loop = nullptr;
    vm_close(vm_);
    g_fake = nullptr;
  }

  void install(int32_t channels = 3)
  {
    // An adapter is accepted only while installing is allowed, and it has to be in place before
    // audio_open, which opens it.
    audio_adapter_allow_install(1);
    AudioAdapterEntries e = entries();
    AudioTag tags[] = {{ADAPTERTAG_CHANNELS, 0, channels}, {0, 0, 0}};
    ASSERT_EQ(set_audio_adapter(&e, 0, tags), ERR_NONE);
    ASSERT_EQ(audio_open(vm_), ERR_NONE);
  }

  // A mono 16-bit sample of frames at rate whose value i is i + 1.
  SampleRecord* sample(int32_t frames, int32_t rate)
  {
    auto* pcm = static_cast<uint8_t*>(mem_alloc(size_t(frames) * 2, 0));
    // The value of a frame tells its position, and none is 0 at the lengths used here, so silence
    // stands out. Beyond 32767 the cast wraps to negative values.
    for (int32_t i = 0; i < frames; i++) reinterpret_cast<int16_t*>(pcm)[i] = static_cast<int16_t>(i + 1);
    SampleData* d = nullptr;
    EXPECT_EQ(sample_data_from_memory(pcm, frames, rate, SAMPLEFMT_MONO16, &d), ERR_NONE);
    return sample_record_add(ObjectRef{1, nullptr}, false, d, rate, d->format, nullptr);
  }

  // Pulls as the adapter's thread would, in requests of chunk frames,
  // until a request comes back short; the frames delivered.
  int32_t pull_all(int32_t chunk)
  {
    std::vector<int16_t> buffer(static_cast<size_t>(chunk));
    int32_t total = 0;
    for (;;) {
      // The fake needs no handles in the pull, so they are null; the user argument alone tells the
      // channel. The buffer has one value per frame, which limits this helper to mono.
      int32_t got = g_fake->pull(nullptr, nullptr, buffer.data(), chunk, g_fake->user);
      total += got;
      // The short request still counts: 2000 frames in requests of 300 are six full ones, 1800
      // frames, and a seventh that brings 200.
      if (got < chunk) return total;
    }
  }

  FakeAdapter fake_;
  VmState* vm_ = nullptr;
  RunOptions options_{};
  AppletRecord applet_{};
};

TEST_F(AudioAdapterTest, InstallingFollowsTheRules)
{
  AudioAdapterEntries e = entries();
  AudioTag none[] = {{0, 0, 0}};
  EXPECT_EQ(set_audio_adapter(&e, 0, none), ERR_SETADAPTER) << "outside the activation of plug-ins";
  audio_adapter_allow_install(1);
  applet_.version_major = 5;
  EXPECT_EQ(set_audio_adapter(&e, 0, none), ERR_OLDAPPLET);
  applet_.version_major = 7;
  AudioAdapterEntries plain = e;
  // Only the capabilities differ from the accepted entries, so the refusal comes from the missing
  // adapter flag.
  plain.capabilities = 0;
  EXPECT_EQ(set_audio_adapter(&plain, 0, none), ERR_WRONGUSAGE);
  AudioTag zero[] = {{ADAPTERTAG_CHANNELS, 0, 0}, {0, 0, 0}};
  EXPECT_EQ(set_audio_adapter(&e, 0, zero), ERR_SETADAPTER);
  EXPECT_EQ(audio_adapter(), nullptr) << "a count of 0 leaves no adapter";

  AudioTag block[] = {{ADAPTERTAG_BLOCK_FRAMES, 0, 512}, {0, 0, 0}};
  ASSERT_EQ(set_audio_adapter(&e, AUDIOADAPTER_EXCLUSIVE, block), ERR_NONE);
  EXPECT_EQ(audio_adapter()->audiovalue1, 512);
  EXPECT_EQ(audio_adapter()->audiovalue2, 8) << "the channel count so far";
  AudioTag again[] = {{ADAPTERTAG_BLOCK_FRAMES, 0, 1024}, {ADAPTERTAG_CHANNELS, 0, 2}, {0, 0, 0}};
  EXPECT_EQ(set_audio_adapter(&e, AUDIOADAPTER_ATTRIBUTES, again), ERR_NONE);
  EXPECT_EQ(audio_adapter()->audiovalue1, 1024);
  EXPECT_EQ(audio_adapter()->audiovalue2, 8) << "an attribute change sets the block size only";
  EXPECT_EQ(set_audio_adapter(&e, 0, none), ERR_SETADAPTER) << "over an exclusive adapter";

  fake_.fail_open = true;
  // A failed open does not lose the adapter: the next audio_open succeeds without installing it
  // again.
  EXPECT_EQ(audio_open(vm_), ERR_OPENAUDIO);
  fake_.fail_open = false;
  EXPECT_EQ(audio_open(vm_), ERR_NONE);
  EXPECT_EQ(audio_channel_count(), 8);
}

TEST_F(AudioAdapterTest, SamplesPlayWholePassesAndAreReapedASecondAfterTheEnd)
{
  install();
  sound_set_wish(WISH_SAMPLE_LOOP, 1);
  sound_set_wish(WISH_SAMPLE_END, 1);
  // 1000 frames at 1000 Hz make each frame one millisecond, so the frame counts and the event
  // times below can be compared directly.
  SampleRecord* r = sample(1000, 1000);
  // {time = 1500}: two passes, the second whole on this path.
  ASSERT_EQ(channel_play_sample(vm_, r->data, r->header.ref, 2000, 1000, 40, 30, 1500, 1, -1), ERR_NONE);
  ASSERT_EQ(channel_start_prepared(), ERR_NONE);
  ASSERT_EQ(fake_.allocs.size(), 1u);
  EXPECT_EQ(fake_.allocs[0].format, SAMPLEFMT_MONO16);
  EXPECT_EQ(fake_.allocs[0].frequency, 1000);
  EXPECT_EQ(fake_.allocs[0].volume, 40);
  EXPECT_TRUE(fake_.attributes.empty()) << "no panning at the start";
  // Taken before the pull, so the measured span can only be longer than the time since the last
  // frame was delivered. The limit of 990 ms leaves a little room below the full second.
  const auto ended = std::chrono::steady_clock::now();
  EXPECT_EQ(pull_all(300), 2000);
  // A kind 6 event comes at the start of each pass, at 0 and 1000 ms with the count of starts so
  // far, and one of kind 5 after the last frame.
  EXPECT_EQ(take_events(), (std::vector<Event>{{6, 0, 1}, {6, 1000, 2}, {5, 2000, 2}}));
  EXPECT_TRUE(channel_is_playing(r->data)) << "the adapter plays out what it holds";
  // The limit of three seconds ends the loop if the channel is never reaped, and the check after
  // it then fails instead of hanging.
  while (channel_is_playing(r->data) && std::chrono::steady_clock::now() - ended < std::chrono::seconds(3)) {
    channel_reap_finished();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(channel_is_playing(r->data));
  EXPECT_GE(std::chrono::steady_clock::now() - ended, std::chrono::milliseconds(990));
  EXPECT_EQ(fake_.freed, 1);
}

TEST_F(AudioAdapterTest, AttributeChangesSendOnlyTheirTags)
{
  install();
  SampleRecord* r = sample(100, 8000);
  ASSERT_EQ(channel_play_sample(vm_, r->data, r->header.ref, 200, 8000, 64, 128, -1, 0, 1), ERR_NONE);
  // A -1 leaves that attribute alone, so each of these calls changes one thing. The last argument
  // picks a channel, and -1 there reaches the sample wherever it plays; it was started on channel
  // 1, so the call for channel 0 must send nothing.
  channel_set_sample_attrs(r->data, -1, -1, 200, -1);
  channel_set_sample_attrs(r->data, -1, 20, -1, -1);
  channel_set_sample_attrs(r->data, 11025, -1, -1, -1);
  channel_set_sample_attrs(r->data, -1, 5, -1, 0) /* another channel: nothing */;
  ASSERT_EQ(fake_.attributes.size(), 3u);
  const uint32_t tags[] = {AUDIOTAG_PANNING, AUDIOTAG_VOLUME, AUDIOTAG_PITCH};
  const int64_t values[] = {200, 20, 11025};
  for (int i = 0; i < 3; i++) {
    ASSERT_EQ(fake_.attributes[i].size(), 1u);
    EXPECT_EQ(fake_.attributes[i][0].tag, tags[i]);
    EXPECT_EQ(fake_.attributes[i][0].value, values[i]);
  }
}

// The pull sleeps inside its first event's wake-up while the sample is
// freed: the free waits for it, the pull reads live data (ASan, TSan).
std::atomic<int> g_sleeping{0};
void sleepy_wake()
{
  // The flag is raised before the sleep, so the test's thread begins the free while the pull is
  // still inside this call.
  g_sleeping.store(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST_F(AudioAdapterTest, FreeingASampleWaitsForARunningPull)
{
  install();
  // Without a wished event the pull would not call the wake-up hook, and the test would wait for
  // g_sleeping forever.
  sound_set_wish(WISH_SAMPLE_LOOP, 1);
  event_hooks().wake_event_loop = sleepy_wake;
  SampleRecord* r = sample(48000, 48000);
  ASSERT_EQ(channel_play_sample(vm_, r->data, r->header.ref, 96000, 48000, 64, 128, -1, 0, -1), ERR_NONE);
  std::vector<int16_t> out(4096);
  std::thread card([&] { g_fake->pull(nullptr, nullptr, out.data(), 4096, g_fake->user); });
  while (!g_sleeping.load()) std::this_thread::yield();
  sample_free(vm_, r);
  card.join();
  // Frame 4095 holds 4096, so the pull filled its whole buffer from the sample although the free
  // had already begun.
  EXPECT_EQ(out[4095], 4096);
  EXPECT_EQ(fake_.freed, 1);
  EXPECT_EQ(g_fake->pull(nullptr, nullptr, out.data(), 16, g_fake->user), 0) << "a released channel delivers nothing";
}

// The engine's PCM: a count of every byte it handed out.
std::atomic<int> g_engine_bytes{0};
int fake_read(void*, void* buffer, int bytes, WorkerThread*)
{
  auto* p = static_cast<uint8_t*>(buffer);
  // Byte k of the stream is 1 + k % 200, from 1 to 200 and never 0, so a zero in the output must
  // come from the feed. The count runs on between calls, so a lost or repeated block shows as
  // well.
  for (int i = 0; i < bytes; i++) p[i] = static_cast<uint8_t>(1 + (g_engine_bytes.fetch_add(1) % 200));
  return 0;
}

TEST_F(AudioAdapterTest, AVideoFeedQueuesBlocksAndPlaysZerosWhenEmpty)
{
  install();
  video_channel_seams().read_audio = fake_read;
  // The channel is given as -1 and read back from the request later, so the reservation picks one
  // and stores it there.
  VideoAudioRequest request{&g_handle, ObjectRef{3, nullptr}, -1, 2, 44100, 50, 16};
  ASSERT_EQ(video_audio_reserve(vm_, &request), ERR_NONE);
  int32_t kind = 0;
  ObjectRef object{};
  ASSERT_EQ(channel_query(request.channel, &kind, &object), ERR_NONE);
  EXPECT_EQ(kind, CHANNEL_HOLDS_VIDEO);
  EXPECT_EQ(object.id, 3);
  // This worker is never started. The test runs the feed's steps by hand, so it knows how many
  // blocks are queued at each pull.
  WorkerThread server{};
  VideoAudioFeed* feed = video_audio_feed_create(&request, &server);
  ASSERT_NE(feed, nullptr);
  ASSERT_EQ(video_audio_feed_step(&server, feed), 0);
  ASSERT_EQ(fake_.allocs.size(), 1u);
  EXPECT_EQ(fake_.allocs[0].format, SAMPLEFMT_STEREO16);
  EXPECT_EQ(fake_.allocs[0].frequency, 44100);
  EXPECT_EQ(fake_.allocs[0].volume, 50);
  // One block (16 frames of 4 bytes) is queued: a pull of 24 frames gets it
  // and 8 frames of zeros, and always reports the full count.
  std::vector<uint8_t> out(24 * 4, 0xEE);
  EXPECT_EQ(g_fake->pull(nullptr, nullptr, out.data(), 24, g_fake->user), 24);
  for (int i = 0; i < 64; i++) EXPECT_EQ(out[i], 1 + i % 200) << i;
  for (int i = 64; i < 96; i++) EXPECT_EQ(out[i], 0) << i;
  ASSERT_EQ(video_audio_feed_step(&server, feed), 0);  // tops up to two blocks
  EXPECT_EQ(g_fake->pull(nullptr, nullptr, out.data(), 24, g_fake->user), 24);
  // The first block used bytes 0 to 63, so the next pull starts at byte 64, which is 1 + 64 = 65:
  // the zeros in between used up no sound.
  EXPECT_EQ(out[0], 65);
  video_audio_set_volume(&g_handle, 30, -1);
  ASSERT_EQ(fake_.attributes.size(), 1u);
  EXPECT_EQ(fake_.attributes[0][0].value, 30);
  // Freeing the feed frees the adapter's channel at once and also ends the reservation, as the
  // query after it shows.
  video_audio_feed_free(feed);
  EXPECT_EQ(fake_.freed, 1);
  ASSERT_EQ(channel_query(request.channel, &kind, &object), ERR_NONE);
  EXPECT_EQ(kind, CHANNEL_HOLDS_NOTHING);
  // The seam is shared by the whole process and would otherwise keep pointing at the fake for
  // later tests.
  video_channel_seams().read_audio = nullptr;
}

// A mono 16-bit WAVE at rate whose frame i holds i % 30000 + 1.
std::string ramp_wave(const std::string& path, int32_t rate, int32_t frames)
{
  // The bytes are written one by one, lowest first, so the file is the same whatever the byte
  // order of the host.
  auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto le16 = [](uint32_t v) { return std::string{char(v), char(v >> 8)}; };
  std::string data;
  // The remainder keeps each value between 1 and 30000, which fits 16 signed bits and never looks
  // like silence.
  for (int32_t i = 0; i < frames; i++) data += le16(static_cast<uint32_t>(i % 30000 + 1));
  // The first size counts what follows it: 4 bytes of WAVE, 24 of the format chunk, 8 of the data
  // header and the data. For 2400 frames that is 36 + 4800 = 4836.
  std::string w = "RIFF" + le32(36 + uint32_t(data.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1) +
                  le32(uint32_t(rate)) + le32(uint32_t(rate) * 2) + le16(2) + le16(16) + "data" +
                  le32(uint32_t(data.size())) + data;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(w.data(), 1, w.size(), f);
  std::fclose(f);
  return path;
}

class AdapterMusic : public AudioAdapterTest {
 protected:
  void SetUp() override
  {
    // The base comes first, since it makes the VM and the sound locks before the music part is
    // installed.
    AudioAdapterTest::SetUp();
    std::string tmpl = "/tmp/pm_adapter_music_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    music_install();
  }
  void TearDown() override
  {
    // The music goes while the VM and the audio channels still exist, and the folder goes last,
    // after the streams on its files are closed.
    music_free_all(vm_);
    AudioAdapterTest::TearDown();
    std::filesystem::remove_all(dir_);
  }
  MusicRecord* open(const std::string& path)
  {
    MusicSource source{};
    EXPECT_EQ(music_stream_open(path.c_str(), nullptr, nullptr, 0, &source), ERR_NONE) << path;
    return music_record_add(ObjectRef{1, nullptr}, false, path.c_str(), &source, "");
  }
  // The music's channel, reaped until it is free (at most three seconds).
  bool reaped_within_seconds()
  {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
      channel_reap_finished();
      // Any free recorded by the fake counts, so this helper suits tests that start a single
      // channel and have freed none before.
      if (fake_.freed) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  std::string dir_;
};

TEST_F(AdapterMusic, AStreamUnderASecondPlaysOnceEndsAndReadsStopped)
{
  install();
  sound_set_wish(WISH_MUSIC_END, 1);
  // 2400 frames at 8000 Hz last 300 ms, so the whole stream is shorter than one second.
  MusicRecord* m = open(ramp_wave(dir_ + "/short.wav", 8000, 2400));
  m->times = 1;
  ASSERT_EQ(music_start(vm_, m), ERR_NONE);
  ASSERT_EQ(fake_.allocs.size(), 1u);
  EXPECT_EQ(fake_.allocs[0].format, SAMPLEFMT_MONO16);
  EXPECT_EQ(fake_.allocs[0].frequency, 8000);
  // The buffer is larger than the stream and filled with -1, a value the ramp never holds, so a
  // frame that was not delivered cannot pass for a right one.
  std::vector<int16_t> out(3000, -1);
  EXPECT_EQ(g_fake->pull(nullptr, nullptr, out.data(), 1000, g_fake->user), 1000);
  EXPECT_EQ(g_fake->pull(nullptr, nullptr, out.data() + 1000, 2000, g_fake->user), 1400) << "the frames once";
  for (int i = 0; i < 2400; i++) ASSERT_EQ(out[i], i + 1) << i;
  EXPECT_EQ(g_fake->pull(nullptr, nullptr, out.data(), 100, g_fake->user), 0);
  EXPECT_EQ(take_events(), (std::vector<Event>{{SOUND_EVENT_MUSIC_END, 0, 0}}));
  music_channels_refresh();
  EXPECT_EQ(m->state, MUSIC_STOPPED) << "an ended stream reads stopped";
  EXPECT_EQ(fake_.freed, 0) << "while the adapter plays out its last second";
  EXPECT_TRUE(reaped_within_seconds());
}

TEST_F(AdapterMusic, TwoPassesOfALongerStreamComeThroughTheServerThread)
{
  install();
  MusicRecord* m = open(ramp_wave(dir_ + "/long.wav", 8000, 20000));
  m->times = 2;
  ASSERT_EQ(music_start(vm_, m), ERR_NONE);
  // A card that pulls in real time's blocks while the server refills.
  std::vector<int16_t> got;
  // 512 frames are 64 ms of sound at 8000 Hz, but this thread pauses only 2 ms between pulls, so
  // it asks much faster than playing would and the server has to keep up.
  std::thread card([&] {
    std::vector<int16_t> block(512);
    for (;;) {
      const int32_t n = g_fake->pull(nullptr, nullptr, block.data(), 512, g_fake->user);
      got.insert(got.end(), block.begin(), block.begin() + n);
      if (n < 512) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  // The vector got has no lock; it may be read here only because the thread that filled it has
  // ended.
  card.join();
  // Both passes end on a half's boundary: the final half holds one silent frame.
  ASSERT_EQ(got.size(), 40001u);
  // The second pass starts again at 1: frame 20000 has the same value as frame 0.
  for (size_t i = 0; i < 40000; i++) ASSERT_EQ(got[i], int16_t(i % 20000 % 30000 + 1)) << i;
  EXPECT_EQ(got[40000], 0);
  EXPECT_TRUE(reaped_within_seconds());
  EXPECT_EQ(m->state, MUSIC_STOPPED);
}

TEST_F(AdapterMusic, AModuleRendersByPull)
{
  pm_test::RunResult r = pm_test::run_in(dir_, "/usr/bin/python3 " +
                                                   pm_test::quote(pm_test::source_dir() +
                                                                  "/tests/media/sound/make_modules.py") + " .");
  ASSERT_EQ(r.status, 0) << r.err;
  install();
  MusicRecord* m = open(dir_ + "/envelope.mod");
  ASSERT_EQ(m->kind, MUSIC_MODULE);
  ASSERT_EQ(music_start(vm_, m), ERR_NONE);
  ASSERT_EQ(fake_.allocs.size(), 1u);
  EXPECT_EQ(fake_.allocs[0].format, SAMPLEFMT_STEREO16);
  EXPECT_EQ(fake_.allocs[0].frequency, 48000);
  // The same module rendered on its own.
  std::vector<uint64_t> block((module_init(nullptr, m->module_data, m->module_bytes, 48000) + 7) / 8);
  auto* alone = reinterpret_cast<ModuleState*>(block.data());
  ASSERT_EQ(module_init(alone, m->module_data, m->module_bytes, 48000), 1u);
  std::vector<int16_t> pulled(2 * 48000), want(2 * 48000);
  for (int at = 0; at < 48000; at += 1200)
    ASSERT_EQ(g_fake->pull(nullptr, nullptr, pulled.data() + 2 * at, 1200, g_fake->user), 1200);
  // One call renders what the channel delivered in 40 pulls of 1200 frames, so equal output shows
  // that the size of the requests does not change the sound.
  module_render(alone, want.data(), 48000);
  EXPECT_EQ(pulled, want);
  EXPECT_GE(music_module_position(m, 1, 0), 1) << "the row of a module on a channel";
  ASSERT_EQ(music_stop(vm_, m, 0), ERR_NONE);
  // A stop frees the channel at once, unlike a stream that ran to its end, which waits for the
  // adapter to play out.
  EXPECT_EQ(fake_.freed, 1);
  EXPECT_EQ(music_module_position(m, 1, 0), -1) << "no channel plays it";
  EXPECT_EQ(module_position(m->module, 1, 0), 0) << "a stop starts it again from the top";
}

// The custom stream's queue filled on this thread while another reads it
// as a channel's reader does (ThreadSanitizer in CI).
TEST(CustomStream, AReaderSeesAContinuousRampWhileTheScriptFills)
{
  SoundStream* stream = nullptr;
  ASSERT_EQ(custom_stream_create(8000, SAMPLEFMT_MONO16, &stream), ERR_NONE);
  // The queue belongs to the stream and is not closed on its own; closing the stream at the end is
  // enough, once the reader has been joined.
  CustomStream* c = stream->custom;
  std::vector<int16_t> got;
  std::thread reader([&] {
    std::vector<int16_t> chunk(333);
    for (;;) {
      int end = 0;
      // The reads of 333 frames do not line up with the nodes of 97, so they have to cross from
      // one node to the next.
      const int64_t n = sound_stream_read(stream, chunk.data(), 333, &end);
      for (int64_t i = 0; i < n; i++)
        if (chunk[i]) got.push_back(chunk[i]);  // a dry queue reads as silence
      if (end) return;
      std::this_thread::yield();
    }
  });
  int value = 1;
  for (int node = 0; node < 200; node++) {
    std::vector<int16_t> pcm(97);
    // The ramp ends at 200 * 97 = 19400, inside 16 signed bits and without a 0, so dropping zeros
    // in the reader removes only silence.
    for (int16_t& v : pcm) v = static_cast<int16_t>(value++);
    ASSERT_EQ(custom_stream_append(c, reinterpret_cast<const uint8_t*>(pcm.data()), 97), ERR_NONE);
  }
  // An append of no data marks the end of the stream. Without it the reader would go on reading
  // silence and the join would never return.
  ASSERT_EQ(custom_stream_append(c, nullptr, 0), ERR_NONE);
  reader.join();
  ASSERT_EQ(got.size(), 200u * 97);
  for (size_t i = 0; i < got.size(); i++) ASSERT_EQ(got[i], int16_t(i + 1)) << i;
  // The count covers only the frames that were appended; silence read from a dry queue is not in
  // it.
  EXPECT_EQ(c->supplied, 200 * 97);
  int ended = 0;
  EXPECT_EQ(custom_stream_queued(c, &ended), 0);
  EXPECT_EQ(ended, 1);
  sound_stream_close(stream);
}

TEST(SamplePasses, ATimeEndsOnTheWholePassThatHoldsIt)
{
  // The expected values are the passes, the length of a pass in ms, and the ms and frames of the
  // last pass. A time of 1500 over passes of 1000 ms needs 2, the last cut at 500 ms or 24000
  // frames; 2000 ends exactly on the second and adds none. A time of -1 leaves the count to times,
  // while a given time overrides it, as with 1000 and times 5.
  struct Case {
    int64_t frames;
    int32_t rate, time, times;
    SamplePasses want;
  } cases[] = {
      {48000, 48000, -1, 3, {3, 1000, 1000, 48000}},
      {48000, 48000, 1500, 1, {2, 1000, 500, 24000}},
      {48000, 48000, 2000, 1, {2, 1000, 1000, 48000}},
      {48000, 48000, 500, 0, {1, 1000, 500, 24000}},
      {8000, 8000, 1000, 5, {1, 1000, 1000, 8000}},
      {100, 1000000, 40, 1, {1, 0, 0, 100}},  // a pass of 0 ms plays a time once
      {1001, 1000, 1001, 1, {1, 1001, 1001, 1001}},
  };
  for (const Case& c : cases) {
    SamplePasses p = sample_passes(c.frames, c.rate, c.time, c.times);
    EXPECT_EQ(p.times, c.want.times) << c.time;
    EXPECT_EQ(p.pass_ms, c.want.pass_ms) << c.time;
    EXPECT_EQ(p.last_pass_ms, c.want.last_pass_ms) << c.time;
    EXPECT_EQ(p.last_pass_frames, c.want.last_pass_frames) << c.time;
  }
}

TEST(SampleFramesConvert, RangesWrapByModuloAndConvertTheFormat)
{
  // Unsigned 8-bit stereo source: frame i is (i, 255 - i).
  uint8_t pcm[20];
  for (int i = 0; i < 10; i++) {
    pcm[2 * i] = static_cast<uint8_t>(128 + i);
    pcm[2 * i + 1] = static_cast<uint8_t>(128 - i);
  }
  SampleData d{pcm, 8, 2, 2, 0, 10, nullptr, SAMPLEFMT_STEREO8U, 8000};
  FrameConvertOptions o;
  // The end is exclusive: frames 2, 3 and 4 are the range. The offset of 9 is a multiple of its
  // length 3, so reading starts at frame 2 again.
  o.start = 2;
  o.end = 5;
  o.offset = 9;  // three times the range
  int16_t mono[7];
  ASSERT_EQ(sample_frames_convert(&d, o, mono, 16, 1, 1, 7), ERR_NONE);
  // Mono takes the left side, scaled from 8 to 16 bits by 256. The right side is its exact
  // opposite, so a mix of both would give 0 everywhere.
  const int16_t want[] = {2 * 256, 3 * 256, 4 * 256, 2 * 256, 3 * 256, 4 * 256, 2 * 256};
  for (int i = 0; i < 7; i++) EXPECT_EQ(mono[i], want[i]) << i;
  // Without looping, offset 1 leaves frames 3 and 4, which give 131, 125 and 132, 124. The two
  // frames asked beyond the range are filled with 128, the silence of unsigned 8-bit sound.
  o.loop = 0;
  o.offset = 1;
  uint8_t stereo[8];
  ASSERT_EQ(sample_frames_convert(&d, o, stereo, 8, 0, 2, 4), ERR_NONE);
  const uint8_t want8[] = {131, 125, 132, 124, 128, 128, 128, 128};
  for (int i = 0; i < 8; i++) EXPECT_EQ(stereo[i], want8[i]) << i;
  // Each set breaks one rule: a negative offset, an end past the 10 frames, an empty range, and a
  // start at the frame count with the end left at its default.
  FrameConvertOptions bad[4];
  bad[0].offset = -1;
  bad[1].end = 11;
  bad[2].start = 5;
  bad[2].end = 5;
  bad[3].start = 10;
  for (const FrameConvertOptions& b : bad) EXPECT_EQ(sample_frames_convert(&d, b, stereo, 8, 0, 2, 1), ERR_SMPRANGE);
}

}  // namespace
