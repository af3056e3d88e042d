/*
 * Drives the mixer at 48000 Hz by pulling output through mix() and checking samples, playing
 * states and notification counts. Buffers come from make(), which fills them with PCM and records
 * them for release in TearDown; callbacks add up in notes_. Gains, panning, resampling and
 * saturation are held against a Python script that gets the same voices through files, while the
 * timing tests use short buffers with known frame counts. A test that releases a recorded buffer
 * itself has to clear buffers_ too, or TearDown would release it twice.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_mixer.h"
#include "support/run_in_folder.h"

namespace {

struct MixerDeleter {
  void operator()(Mixer* m) const { mixer_destroy(m); }
};

// Noise from a fixed seed, as raw PCM bytes of the given format.
std::vector<uint8_t> noise(size_t frames, int bits, int channels, uint32_t seed, int amplitude = 32767)
{
  std::vector<uint8_t> out;
  uint32_t x = seed;
  for (size_t i = 0; i < frames * channels; i++) {
    x = x * 1664525u + 1013904223u;
    // The upper half of the state is used because the low bits of such a generator repeat after
    // short periods; it gives -32768 to 32767.
    int v = static_cast<int>(x >> 16 & 0xFFFF) - 32768;
    v = v * amplitude / 32768;
    if (bits == 16) {
      out.push_back(static_cast<uint8_t>(v & 0xFF));
      out.push_back(static_cast<uint8_t>(v >> 8 & 0xFF));
    } else {
      // 8-bit PCM is unsigned with silence at 128: v = -32767 becomes -128 + 128 = 0, and v = 0
      // becomes 128.
      out.push_back(static_cast<uint8_t>((v >> 8) + 128));
    }
  }
  return out;
}

struct Notes {
  // Reading counts[7] before a callback for target 7 inserts 0, so a test can compare a missing
  // notification with 0. Values are added up because a call carries a count, not a single event.
  std::map<int, uint32_t> counts;
  static void take(void* user, int target, uint32_t count) { static_cast<Notes*>(user)->counts[target] += count; }
};

class MixerTest : public pm_test::FolderTest {
 protected:
  MixerTest() : FolderTest("pm_mixer") {}
  void SetUp() override
  {
    FolderTest::SetUp();
    mixer_.reset(mixer_create(48000));
    // The mixer is given the address of notes_, so TearDown resets mixer_ by hand while notes_ is
    // alive; member destruction alone would run in reverse order and take notes_ first.
    mixer_set_notify(mixer_.get(), Notes::take, &notes_);
  }
  void TearDown() override
  {
    for (SoftBuffer* b : buffers_) soft_buffer_release(b);
    mixer_.reset();
    FolderTest::TearDown();
  }

  struct Voice {
    std::vector<uint8_t> pcm;
    int bits, channels, frequency;
    int32_t volume, pan;
    bool looping;
  };

  SoftBuffer* make(const std::vector<uint8_t>& pcm, int bits, int channels, int rate)
  {
    SoftBuffer* b = soft_buffer_create(mixer_.get(), bits, channels, rate, static_cast<uint32_t>(pcm.size()));
    // An ASSERT needs a void function, so a failed creation is recorded here and the caller gets
    // null.
    EXPECT_NE(b, nullptr);
    if (!b) return nullptr;
    soft_buffer_write(b, 0, pcm.data(), static_cast<uint32_t>(pcm.size()));
    buffers_.push_back(b);
    return b;
  }

  std::vector<int16_t> mix(int frames)
  {
    std::vector<int16_t> out(2 * static_cast<size_t>(frames));
    mixer_mix(mixer_.get(), out.data(), frames);
    return out;
  }

  // The reference script's mix of the voices.
  std::vector<int16_t> reference(const std::vector<Voice>& voices, int frames)
  {
    std::string desc = "{\"rate\": 48000, \"frames\": " + std::to_string(frames) + ", \"voices\": [";
    for (size_t i = 0; i < voices.size(); i++) {
      const Voice& v = voices[i];
      std::string file = (dir_ / ("v" + std::to_string(i) + ".raw")).string();
      pm_test::spit(file, std::string(v.pcm.begin(), v.pcm.end()));
      desc += std::string(i ? ", " : "") + "{\"file\": \"" + file + "\", \"bits\": " + std::to_string(v.bits) +
              ", \"channels\": " + std::to_string(v.channels) + ", \"frequency\": " + std::to_string(v.frequency) +
              ", \"volume\": " + std::to_string(v.volume) + ", \"pan\": " + std::to_string(v.pan) +
              ", \"looping\": " + (v.looping ? "true" : "false") + "}";
    }
    pm_test::spit(dir_ / "mix.json", desc + "]}");
    pm_test::RunResult r =
        run("/usr/bin/python3 " + pm_test::quote(PM_SOURCE_DIR "/tests/platform/mixer_reference.py") +
            " mix.json ref.raw");
    EXPECT_EQ(r.status, 0) << r.err;
    std::string raw = pm_test::slurp(dir_ / "ref.raw");
    std::vector<int16_t> out(raw.size() / 2);
    std::memcpy(out.data(), raw.data(), out.size() * 2);
    return out;
  }

  // Plays the voices in our mixer and in the reference, and compares.
  void expect_like_reference(const std::vector<Voice>& voices, int frames)
  {
    for (const Voice& v : voices) {
      SoftBuffer* b = make(v.pcm, v.bits, v.channels, v.frequency);
      ASSERT_EQ(soft_buffer_set_volume(b, v.volume), 0);
      ASSERT_EQ(soft_buffer_set_pan(b, v.pan), 0);
      ASSERT_EQ(soft_buffer_play(b, v.looping), 0);
    }
    // Odd chunk sizes, so runs cross the mixer's blocks and the chunk ends.
    std::vector<int16_t> ours;
    // For 5000 frames the parts are 700, 1500, 700, 1500 and 600. done grows by the chunk just
    // mixed before chunk is switched, and the comma keeps that order.
    for (int done = 0, chunk = 700; done < frames; done += chunk, chunk = chunk == 700 ? 1500 : 700) {
      std::vector<int16_t> part = mix(std::min(chunk, frames - done));
      ours.insert(ours.end(), part.begin(), part.end());
    }
    std::vector<int16_t> ref = reference(voices, frames);
    ASSERT_EQ(ours.size(), ref.size());
    size_t differ = 0;
    for (size_t i = 0; i < ours.size(); i++)
      if (ours[i] != ref[i] && differ++ < 5) ADD_FAILURE() << "sample " << i << ": " << ours[i] << " vs " << ref[i];
    EXPECT_EQ(differ, 0u);
  }

  std::unique_ptr<Mixer, MixerDeleter> mixer_;
  Notes notes_;
  std::vector<SoftBuffer*> buffers_;
};

// Frames in which either side is not silent.
int sounding_frames(const std::vector<int16_t>& out)
{
  int n = 0;
  for (size_t i = 0; i < out.size(); i += 2) n += out[i] || out[i + 1];
  return n;
}

}  // namespace

TEST_F(MixerTest, UnityIsBitExact) {
  std::vector<uint8_t> pcm = noise(3000, 16, 2, 1);
  SoftBuffer* b = make(pcm, 16, 2, 48000);
  ASSERT_EQ(soft_buffer_play(b, 0), 0);
  std::vector<int16_t> out = mix(4000);
  EXPECT_EQ(std::memcmp(out.data(), pcm.data(), pcm.size()), 0);
  // 3000 frames of 4 bytes are 12000 bytes, so sample 6000 is the first after the end; from there
  // the output must be silent.
  for (size_t i = pcm.size() / 2; i < out.size(); i++) ASSERT_EQ(out[i], 0) << i;
  EXPECT_EQ(soft_buffer_playing(b), 0);
}

TEST_F(MixerTest, MatchesTheReference) {
  struct Case {
    const char* what;
    std::vector<Voice> voices;
    int frames;
  };
  // 997 frames at 44100 Hz last about 1085.2 output frames, so 6000 frames wrap the loop five
  // times, at fractional positions. 2000 frames at 22050 Hz last about 4353.7, which puts the end
  // inside the mix. The two loud voices with seed 7 are identical, so their peaks add up to about
  // twice the 16-bit range.
  const Case cases[] = {
      {"gain and pan to the right", {{noise(5000, 16, 2, 2), 16, 2, 48000, -600, 3000, false}}, 5000},
      {"pan to the left", {{noise(5000, 16, 2, 3), 16, 2, 48000, -50, -2500, false}}, 5000},
      {"8-bit mono", {{noise(4000, 8, 1, 4), 8, 1, 48000, -1000, 0, false}}, 4000},
      {"44100 to 48000, looping", {{noise(997, 16, 1, 5), 16, 1, 44100, 0, 0, true}}, 6000},
      {"8-bit stereo at 22050, non-looping end", {{noise(2000, 8, 2, 6), 8, 2, 22050, -300, 700, false}}, 6000},
      {"saturation of three loud voices",
       {{noise(3000, 16, 2, 7), 16, 2, 48000, 0, 0, false},
        {noise(3000, 16, 2, 7), 16, 2, 48000, 0, 0, false},
        {noise(3000, 16, 1, 8), 16, 1, 32000, -100, 0, true}},
       4000},
      {"silent voice", {{noise(1000, 16, 2, 9), 16, 2, 48000, -10000, 0, false}}, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_like_reference(c.voices, c.frames);
    // Released here so that looping voices do not sound on into the next case; clearing the list
    // keeps TearDown from releasing them again.
    for (SoftBuffer* b : buffers_) soft_buffer_release(b);
    buffers_.clear();
  }
}

TEST_F(MixerTest, PassesAndStopsAtExactFrames) {
  struct Case {
    const char* what;
    bool looping, each_pass, on_end;
    // Passes count from 1, and 0 means no stop. Pass 3 with frame 50 ends after 2 * 100 + 50 = 250
    // frames; pass 3 with frame 0 ends after 200, and the empty third pass still counts for a
    // notification.
    uint32_t stop_pass, stop_frame;
    int sounding;
    uint32_t notes;
    bool still_playing;
  };
  // A 100-frame sample, mixed in one chunk of 1024 frames.
  const Case cases[] = {
      {"once, notified at its end", false, false, true, 0, 0, 100, 1, false},
      {"three passes: one per pass end", true, true, false, 3, 100, 300, 3, false},
      {"two and a half passes", true, true, false, 3, 50, 250, 3, false},
      {"exact multiple: the last pass ends at once", true, true, false, 3, 0, 200, 3, false},
      {"shorter than one pass", false, false, true, 1, 30, 30, 1, false},
      {"endless", true, true, false, 0, 0, 1024, 10, true},
  };
  std::vector<uint8_t> pcm = noise(100, 16, 2, 11);
  for (auto& byte : pcm) byte |= 1;  // never a silent frame
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    notes_.counts.clear();
    SoftBuffer* b = make(pcm, 16, 2, 48000);
    soft_buffer_set_notify(b, 7, c.each_pass, c.on_end);
    soft_buffer_set_stop(b, c.stop_pass, c.stop_frame);
    ASSERT_EQ(soft_buffer_play(b, c.looping), 0);
    std::vector<int16_t> out = mix(1024);
    EXPECT_EQ(sounding_frames(out), c.sounding);
    // The count alone would accept a hole made up for by later sound; this proves that the
    // sounding frames are the first ones.
    for (int i = 0; i < c.sounding; i++) ASSERT_TRUE(out[2 * i] || out[2 * i + 1]) << "gap at " << i;
    EXPECT_EQ(notes_.counts[7], c.notes);
    EXPECT_EQ(soft_buffer_playing(b), c.still_playing ? 1 : 0);
    soft_buffer_release(b);
    buffers_.clear();
  }
}

// 400 bytes are 100 frames, which last 200 output frames at half speed. The first 150 must bring
// no end yet, and the second mix finds just 50 left.
TEST_F(MixerTest, ResampledPassEndsWhereItsLastFrameIsPlayed) {
  std::vector<uint8_t> pcm(400, 0x40);
  SoftBuffer* b = make(pcm, 16, 2, 24000);  // half speed: each frame lasts two
  soft_buffer_set_notify(b, 2, 0, 1);
  soft_buffer_play(b, 0);
  EXPECT_EQ(sounding_frames(mix(150)), 150);
  EXPECT_EQ(notes_.counts[2], 0u);
  EXPECT_EQ(sounding_frames(mix(150)), 50);
  EXPECT_EQ(notes_.counts[2], 1u);
}

TEST_F(MixerTest, NotifyPositionFiresOnceWhenReached) {
  std::vector<uint8_t> pcm(200 * 4, 0x11);
  SoftBuffer* b = make(pcm, 16, 2, 48000);
  soft_buffer_set_notify(b, 3, 0, 0);
  soft_buffer_notify_at(b, 150);
  soft_buffer_play(b, 1);
  mix(149);
  EXPECT_EQ(notes_.counts[3], 0u);
  mix(1);
  EXPECT_EQ(notes_.counts[3], 1u);
  // These 400 frames bring the cursor to 150 again at 350 and 550 frames played, so a position
  // that stayed armed would fire again.
  mix(400);
  EXPECT_EQ(notes_.counts[3], 1u);  // once only
  // The cursor is at 150 again (550 played): a position behind it or at it
  // is reached in the next cycle.
  soft_buffer_notify_at(b, 100);
  mix(149);
  EXPECT_EQ(notes_.counts[3], 1u);
  mix(1);
  EXPECT_EQ(notes_.counts[3], 2u);
  // A buffer not yet mixed reaches its own position at once (an empty stream).
  SoftBuffer* fresh = make(pcm, 16, 2, 48000);
  soft_buffer_set_notify(fresh, 4, 0, 0);
  soft_buffer_notify_at(fresh, 0);
  soft_buffer_play(fresh, 1);
  mix(1);
  EXPECT_EQ(notes_.counts[4], 1u);
}

TEST_F(MixerTest, StopAndReleaseWhilePlayingGiveNoNotification) {
  std::vector<uint8_t> pcm(100 * 4, 0x22);
  SoftBuffer* a = make(pcm, 16, 2, 48000);
  SoftBuffer* dup = soft_buffer_duplicate(a);
  ASSERT_NE(dup, nullptr);
  soft_buffer_set_notify(a, 1, 1, 1);
  soft_buffer_set_notify(dup, 2, 1, 1);
  soft_buffer_play(a, 1);
  soft_buffer_play(dup, 0);
  mix(50);
  soft_buffer_stop(a);
  // The duplicate shares the PCM, which outlives the original's release.
  buffers_.clear();
  soft_buffer_release(a);
  std::vector<int16_t> out = mix(100);
  EXPECT_EQ(sounding_frames(out), 50);
  // 0x2222 is one voice at full gain; with the stopped one still mixed in, the sum would be
  // 0x4444.
  EXPECT_EQ(out[0], 0x2222);
  EXPECT_EQ(notes_.counts[1], 0u);
  EXPECT_EQ(notes_.counts[2], 1u);
  soft_buffer_release(dup);
  EXPECT_EQ(mixer_voices(mixer_.get()), 0);
}

TEST_F(MixerTest, OutOfRangeSettingsAreIgnored) {
  std::vector<uint8_t> pcm(100 * 2, 0);
  SoftBuffer* b = make(pcm, 16, 1, 22050);
  // 99 and 200001 lie just outside the accepted range, and the rate read back shows that a refused
  // value changes nothing.
  EXPECT_EQ(soft_buffer_set_frequency(b, 99), -1);
  EXPECT_EQ(soft_buffer_set_frequency(b, 200001), -1);
  EXPECT_EQ(soft_buffer_frequency(b), 22050u);
  EXPECT_EQ(soft_buffer_set_frequency(b, 100), 0);
  EXPECT_EQ(soft_buffer_set_frequency(b, 0), 0);  // its own rate
  EXPECT_EQ(soft_buffer_frequency(b), 22050u);
  EXPECT_EQ(soft_buffer_set_volume(b, 1), -1);
  EXPECT_EQ(soft_buffer_set_volume(b, -10001), -1);
  EXPECT_EQ(soft_buffer_set_pan(b, 10001), -1);
  EXPECT_EQ(soft_buffer_set_pan(b, -10001), -1);
  EXPECT_EQ(soft_buffer_set_pan(b, -10000), 0);
  EXPECT_EQ(soft_buffer_create(mixer_.get(), 24, 2, 48000, 600), nullptr);
  EXPECT_EQ(soft_buffer_create(mixer_.get(), 16, 3, 48000, 600), nullptr);
  EXPECT_EQ(soft_buffer_create(mixer_.get(), 16, 2, 48000, 3), nullptr);  // less than a frame
  EXPECT_EQ(soft_buffer_create(mixer_.get(), 16, 2, 50, 400), nullptr);
}

TEST_F(MixerTest, RefusesVoicesBeyondItsLimit) {
  std::vector<uint8_t> pcm(4, 0);
  // One-frame looping buffers never run out, so they hold their voices until stopped.
  for (int i = 0; i < MIXER_MAX_VOICES; i++) ASSERT_EQ(soft_buffer_play(make(pcm, 16, 2, 48000), 1), 0);
  SoftBuffer* extra = make(pcm, 16, 2, 48000);
  EXPECT_EQ(soft_buffer_play(extra, 1), -1);
  EXPECT_EQ(soft_buffer_playing(extra), 0);
  // Stopping gives the voice back at once; no mix is needed before the next play.
  soft_buffer_stop(buffers_[0]);
  EXPECT_EQ(soft_buffer_play(extra, 1), 0);
}
