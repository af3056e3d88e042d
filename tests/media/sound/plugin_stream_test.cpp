// Plug-in streams through a fake of the plug-in host's walk: which plug-in
// wins, which are refused and closed, and how the stream follows its record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "media/sound/sound_stream.h"

namespace {

// One fake plug-in: what its OpenStream reports, and what was done to it.
struct Fake {
  Fake(const char* n, bool o, PluginStreamInfo r) : name(n), opens(o), reply(r) {}
  const char* name;
  bool opens;
  PluginStreamInfo reply;
  int opened = 0, closed = 0, seeks = 0;
  int32_t last_seek = -1;
  std::string file, adapter;
  int32_t subsong = -1, subsongs_in = -1;
  int32_t produced = 0;  // frames StreamSamples has written
};

// Plain function pointers carry no fixture, so the fakes are reached through this pointer. It is
// set only while a PluginStreamTest runs.
std::vector<Fake>* g_fakes = nullptr;
std::string g_walk_loaders;
// Only the addresses matter: a handle's offset in this array is the index of its fake, so
// &g_handles[3] belongs to the fourth one.
int g_handles[8];

Fake& fake_of(void* handle) { return (*g_fakes)[static_cast<size_t>(static_cast<int*>(handle) - g_handles)]; }

// An open call gets no handle that could tell which fake is meant, so the index is built into the
// function, one instance per fake.
template <int I>
void* open_stream(const char* file, PluginStreamInfo* info)
{
  Fake& f = (*g_fakes)[I];
  f.file = file;
  f.adapter = info->adapter;
  f.subsong = info->subsong;
  f.subsongs_in = info->subsongs;
  // The caller must hand over these bytes cleared.
  for (uint8_t b : info->zero) EXPECT_EQ(b, 0);
  if (!f.opens) return nullptr;
  // Counts successful opens only, so each one counted is owed a close.
  f.opened++;
  // The reply replaces the whole record, so the caller's adapter and subsong are kept here and put
  // back. The subsong count is left to the reply.
  const char* adapter = info->adapter;
  const int32_t subsong = info->subsong;
  *info = f.reply;
  info->adapter = adapter;
  info->subsong = subsong;
  return &g_handles[I];
}

// Writes frame numbers as 16-bit values, one per channel, and ends after
// 100 frames.
int stream_samples(void* handle, StreamSamplesRequest* r)
{
  Fake& f = fake_of(handle);
  auto* out = static_cast<int16_t*>(r->buffer);
  // With 64 frames asked twice, the first call gives 64 and the second the remaining 36.
  int32_t n = std::min(r->frames, 100 - f.produced);
  for (int32_t i = 0; i < n; i++)
    for (int c = 0; c < f.reply.channels; c++) out[i * f.reply.channels + c] = static_cast<int16_t>(f.produced + i);
  f.produced += n;
  r->written = n;
  // The end is reported with the last frames, not by an extra empty call.
  r->end = f.produced >= 100;
  return 1;
}

int seek_stream(void* handle, int32_t frame)
{
  Fake& f = fake_of(handle);
  f.seeks++;
  f.last_seek = frame;
  // Sample values continue from the target frame, as the frame number is the value written.
  f.produced = frame;
  return 1;
}

void close_stream(void* handle) { fake_of(handle).closed++; }
const char* format_name(void* handle) { return fake_of(handle).name; }

template <int I>
SoundPluginEntries entries()
{
  // The fake's own address stands as the loader, which lets a test tell by pointer who won.
  return {&(*g_fakes)[I], open_stream<I>, stream_samples, seek_stream, close_stream, format_name};
}

int fake_walk(const char* loaders, SoundPluginVisitor visit, void* context)
{
  g_walk_loaders = loaders ? loaders : "(null)";
  // One entry per template index, so a test can set up at most five fakes.
  const SoundPluginEntries all[] = {entries<0>(), entries<1>(), entries<2>(), entries<3>(), entries<4>()};
  for (size_t i = 0; i < g_fakes->size(); i++)
    if (int r = visit(&all[i], context)) return r;
  return 0;
}

PluginStreamInfo info(int32_t frames, int32_t channels, int32_t bits, int32_t frequency, uint32_t flags,
                      int32_t subsongs = 1)
{
  PluginStreamInfo i{};
  i.frames = frames;
  i.channels = channels;
  i.bits = bits;
  i.frequency = frequency;
  i.flags = flags;
  i.subsongs = subsongs;
  return i;
}

class PluginStreamTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // The vector's address stays the same, so a test can fill fakes_ after this.
    g_fakes = &fakes_;
    sound_set_plugin_walk(fake_walk);
  }
  void TearDown() override
  {
    // The walk is a global hook and must not outlive the fakes it reads.
    sound_set_plugin_walk(nullptr);
    g_fakes = nullptr;
  }
  std::vector<Fake> fakes_;
};

TEST_F(PluginStreamTest, TheFirstUsableStreamWinsAndRefusedOnesAreClosed)
{
  fakes_ = {
      {"none", false, {}},
      {"six channels", true, info(10, 6, 16, 44100, 0)},
      {"no rate", true, info(10, 2, 16, 0, 0)},
      {"good", true, info(100, 2, 16, 22050, PLUGINSTREAM_SEEKABLE | PLUGINSTREAM_BIG_ENDIAN | PLUGINSTREAM_SIGNED, 3)},
      {"later", true, info(5, 1, 8, 8000, 0)},
  };
  SoundStream* raw = nullptr;
  const void* loader = nullptr;
  ASSERT_EQ(sound_stream_open("song.xyz", "good|plugin", "zipfs", 2, 1, &raw, &loader), ERR_NONE);
  std::unique_ptr<SoundStream, void (*)(SoundStream*)> s(raw, sound_stream_close);
  EXPECT_EQ(g_walk_loaders, "good|plugin");
  EXPECT_EQ(loader, &fakes_[3]);
  EXPECT_EQ(s->kind, STREAM_PLUGIN);
  for (size_t i = 0; i < 4; i++) {
    SCOPED_TRACE(fakes_[i].name);
    EXPECT_EQ(fakes_[i].file, "song.xyz");
    EXPECT_EQ(fakes_[i].adapter, "zipfs");
    EXPECT_EQ(fakes_[i].subsong, 2);
    EXPECT_EQ(fakes_[i].subsongs_in, 1);
    // Only streams that opened and were then refused are closed by now: fake 0 never opened, and
    // fake 3 is still in use.
    EXPECT_EQ(fakes_[i].closed, i == 1 || i == 2 ? 1 : 0);
  }
  EXPECT_EQ(fakes_[4].opened, 0);
  EXPECT_EQ(s->audio.length, 100);
  EXPECT_EQ(s->audio.channels, 2);
  EXPECT_EQ(s->audio.bits, 16);
  EXPECT_EQ(s->audio.frequency, 22050);
  EXPECT_EQ(s->audio.bytes_per_frame, 4);
  EXPECT_EQ(s->length_bytes, 400);
  EXPECT_EQ(s->format, SAMPLEFMT_STEREO16);
  // Seekability is left out of the flags and shows up in its own field.
  EXPECT_EQ(s->flags, STREAMFLAG_BIG_ENDIAN | STREAMFLAG_SIGNED);
  EXPECT_EQ(s->seekable, 1u);
  EXPECT_EQ(s->subsong_count, 3u);
  EXPECT_STREQ(sound_stream_format_name(s.get()), "good");

  std::vector<int16_t> buffer(2 * 64);
  int end = -1;
  EXPECT_EQ(sound_stream_read(s.get(), buffer.data(), 64, &end), 64);
  EXPECT_EQ(end, 0);
  // Index 126 is the left value of frame 63, the last of the 64 read.
  EXPECT_EQ(buffer[126], 63);
  EXPECT_EQ(s->audio.position, 64);
  EXPECT_EQ(sound_stream_read(s.get(), buffer.data(), 64, &end), 36);
  EXPECT_EQ(end, 1);
  EXPECT_EQ(s->audio.position, 100);
  EXPECT_EQ(s->last_bytes, 36 * 4);
  sound_stream_seek(s.get(), 40);
  EXPECT_EQ(fakes_[3].last_seek, 40);
  EXPECT_EQ(s->audio.position, 40);
  s.reset();
  EXPECT_EQ(fakes_[3].closed, 1);
}

TEST_F(PluginStreamTest, StreamsThatCannotSeekOnlyRewind)
{
  fakes_ = {{"fixed", true, info(100, 1, 8, 8000, 0)}};
  SoundStream* s = nullptr;
  ASSERT_EQ(sound_stream_open("a", nullptr, nullptr, 0, 0, &s, nullptr), ERR_NONE);
  EXPECT_EQ(s->seekable, 0u);
  EXPECT_EQ(s->format, SAMPLEFMT_MONO8U);
  EXPECT_EQ(s->audio.bytes_per_frame, 1);
  sound_stream_seek(s, 50);
  EXPECT_EQ(fakes_[0].seeks, 0);
  EXPECT_EQ(s->audio.position, 0);
  // 50 frames at 8000 Hz are 6250 microseconds.
  EXPECT_EQ(s->play_clock.microseconds, 6250u);  // the clock moves all the same
  // stream_samples writes two bytes per value whatever depth the record names, so five mono frames
  // take ten.
  uint8_t buffer[10];
  EXPECT_EQ(sound_stream_read(s, buffer, 5, nullptr), 5);
  sound_stream_seek(s, 0);
  // Frame 0 is passed on to the plug-in even without the seekable flag.
  EXPECT_EQ(fakes_[0].seeks, 1);
  EXPECT_EQ(s->audio.position, 0);
  sound_stream_close(s);
}

TEST_F(PluginStreamTest, OtherDepthsHaveNoFormatAndDeliverNothing)
{
  fakes_ = {{"deep", true, info(100, 2, 24, 48000, PLUGINSTREAM_SIGNED)}};
  SoundStream* s = nullptr;
  ASSERT_EQ(sound_stream_open("a", nullptr, nullptr, 0, 0, &s, nullptr), ERR_NONE);
  EXPECT_EQ(s->format, SAMPLEFMT_NONE);
  // Without a format a frame counts as one byte, hence 100 bytes for 100 frames below.
  EXPECT_EQ(s->audio.bytes_per_frame, 1);
  EXPECT_EQ(s->length_bytes, 100);
  uint8_t buffer[600];
  int end = 0;
  EXPECT_EQ(sound_stream_read(s, buffer, 100, &end), 0);
  // An end with no frames lets a reading loop stop.
  EXPECT_EQ(end, 1);
  EXPECT_EQ(fakes_[0].produced, 0);
  sound_stream_close(s);
}

TEST_F(PluginStreamTest, WithoutAPlugInStreamTheInbuiltReadersFollow)
{
  fakes_ = {{"none", false, {}}};
  SoundStream* s = nullptr;
  EXPECT_EQ(sound_stream_open("/surely/missing.wav", "", nullptr, 0, 0, &s, nullptr), ERR_READFILE);
  // An empty loader list reaches the walk as an empty string, not as null.
  EXPECT_EQ(g_walk_loaders, "");
  EXPECT_EQ(s, nullptr);
}

}  // namespace
