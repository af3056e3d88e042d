// Sound streams on files that make_sounds.py, sox and ffmpeg write: what the
// open finds, and frames that equal what the ffmpeg program decodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/error_text.h"
#include "media/sound/sound_stream.h"
#include "support/applet_run.h"

namespace {

using pm_test::quote;
using Bytes = std::vector<uint8_t>;

// Handing the close to unique_ptr means a stream is closed on each way out of a test body,
// including the early return a failed ASSERT makes.
struct StreamCloser {
  void operator()(SoundStream* s) const { sound_stream_close(s); }
};
using StreamPtr = std::unique_ptr<SoundStream, StreamCloser>;

class SoundStreamTest : public pm_test::FolderTest {
 protected:
  SoundStreamTest() : FolderTest("pm_sound") {}

  // The base SetUp has to run first because the script writes its files into the test folder. A
  // failed ASSERT here keeps the test body from running, so a broken generator shows up as its own
  // error output and not as a row of open failures.
  void SetUp() override
  {
    FolderTest::SetUp();
    pm_test::RunResult r =
        run("/usr/bin/python3 " + quote(pm_test::source_dir() + "/tests/media/sound/make_sounds.py") + " .");
    ASSERT_EQ(r.status, 0) << r.err;
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // Copies through uint8_t so that bytes from 0x80 up compare as 128 to 255 whatever the sign of
  // char.
  Bytes file_bytes(const std::string& name) const
  {
    std::string raw = pm_test::slurp(dir_ / name);
    return Bytes(raw.begin(), raw.end());
  }

  // What the ffmpeg program decodes: unsigned 8-bit or 16-bit interleaved.
  Bytes reference(const std::string& name, int bits)
  {
    // Any bits value other than 8 asks for 16-bit output. Each call overwrites ref.raw (-y), so a
    // result has to be taken before the next call, which the returned copy does. A failed run is
    // an EXPECT since ASSERT cannot be used in a function that returns a value.
    pm_test::RunResult r = run("ffmpeg -v error -i " + quote(name) + " -f " + (bits == 8 ? "u8" : "s16le") +
                               " -y ref.raw");
    EXPECT_EQ(r.status, 0) << r.err;
    return file_bytes("ref.raw");
  }

  // Passes the open's code through and gives the stream to out in both outcomes. With s starting
  // as null, a failing open that leaves it alone empties out, and a stream left there on failure
  // would still be owned and seen by the caller's null check.
  ErrorCode open(const std::string& name, const char* loaders, int for_music, StreamPtr* out,
                 const void** loader = nullptr)
  {
    SoundStream* s = nullptr;
    ErrorCode code = sound_stream_open(path(name).c_str(), loaders, nullptr, 0, for_music, &s, loader);
    out->reset(s);
    return code;
  }

  // The offset after the header of the first chunk called id.
  int64_t after_chunk(const std::string& name, const char* id) const
  {
    std::string raw = pm_test::slurp(dir_ / name);
    // The search starts at 12 to pass the container's id, size and form type. It looks for the
    // bytes of id and does not walk the chunks. The 8 added is the chunk's own id and size: a
    // "data" found at 36 gives 44.
    size_t at = raw.find(id, 12);
    return at == std::string::npos ? -1 : static_cast<int64_t>(at + 8);
  }

  // Reads to the end in requests of the sizes given in turn; each read's
  // frames end the data or fill the request.
  Bytes read_all(SoundStream* s, std::initializer_list<int64_t> sizes)
  {
    // With sizes {1, 7, 333, 64} a full turn is 405 frames. A 1001-frame stream takes two turns
    // (810), then 1 and 7, and the next request for 333 gets the last 183 and ends the loop. When
    // the requests add up to the length exactly, one more read returns 0 frames and ends it.
    Bytes out;
    std::vector<int64_t> turn(sizes);
    for (size_t i = 0;; i++) {
      int64_t n = turn[i % turn.size()];
      // The filler is not zero, so bytes that a read counts but does not write differ from 16-bit
      // silence and fail the comparison.
      Bytes chunk(static_cast<size_t>(n * s->audio.bytes_per_frame), 0xA5);
      // Starts at neither 0 nor 1, so a read that leaves the flag unset fails the check below.
      int end = -1;
      int64_t got = sound_stream_read(s, chunk.data(), n, &end);
      EXPECT_EQ(end, got < n ? 1 : 0) << "read " << i;
      out.insert(out.end(), chunk.begin(), chunk.begin() + got * s->audio.bytes_per_frame);
      if (got < n) return out;
    }
  }
};

TEST_F(SoundStreamTest, OpensWithTheLoaderThatTakesTheFile)
{
  // One open and what it must find. A rate of 0 or a negative frames value leaves that field
  // unchecked, and a native row with SAMPLEFMT_NONE checks little beyond the kind, the loader and
  // the owner. For failing rows only the code, the null stream and the message count.
  struct Case {
    const char* file;
    const char* loaders;
    ErrorCode code;
    SoundStreamKind kind;
    int32_t format, rate;
    int64_t frames;
    int64_t offset;  // -1: right after the header of the first "data" or "BODY"
  };
  // The fixed offsets follow from the chunk sizes. For 8SVX and 16SV: 12 for the FORM header, 8 +
  // 20 for VHDR and 8 for the BODY header make 48, and a further chunk of 8 + 4 bytes makes 60.
  // For WAVE: 12, 8 + 16 for fmt and 8 for the data header make 44, or 46 with an 18-byte fmt.
  const Case cases[] = {
      {"8svx_mono.iff", nullptr, ERR_NONE, STREAM_IFF_8SVX, SAMPLEFMT_MONO8U, 8363, 1001, 48},
      {"8svx_chan6.iff", nullptr, ERR_NONE, STREAM_IFF_8SVX, SAMPLEFMT_STEREO8U, 8363, 1001, 60},
      {"8svx_chan2.iff", nullptr, ERR_NONE, STREAM_IFF_8SVX, SAMPLEFMT_MONO8U, 8363, 1001, 60},
      {"8svx_chan4.iff", nullptr, ERR_NONE, STREAM_IFF_8SVX, SAMPLEFMT_MONO8U, 8363, 1001, 60},
      {"8svx_name_padded.iff", "inbuilt", ERR_NONE, STREAM_IFF_8SVX, SAMPLEFMT_MONO8U, 8363, 1001, 60},
      {"8svx_empty.iff", nullptr, ERR_NONE, STREAM_IFF_8SVX, SAMPLEFMT_MONO8U, 8363, 0, 48},
      // Mono frames are cut to the file; a stereo BODY's right block starts
      // at the announced length, so it keeps that.
      {"8svx_long_body.iff", nullptr, ERR_NONE, STREAM_IFF_8SVX, SAMPLEFMT_MONO8U, 8363, 1001, 48},
      {"8svx_long_body_stereo.iff", nullptr, ERR_NONE, STREAM_IFF_8SVX, SAMPLEFMT_STEREO8U, 8363, 10310, 60},
      {"sox_mono.8svx", nullptr, ERR_NONE, STREAM_IFF_8SVX, SAMPLEFMT_MONO8U, 8363, 1001, -1},
      {"sox_stereo.8svx", nullptr, ERR_NONE, STREAM_IFF_8SVX, SAMPLEFMT_STEREO8U, 8363, 1001, -1},
      {"16sv_mono.iff", nullptr, ERR_NONE, STREAM_IFF_16SV, SAMPLEFMT_MONO16, 8363, 1001, 48},
      {"16sv_chan6.iff", nullptr, ERR_NONE, STREAM_IFF_16SV, SAMPLEFMT_STEREO16, 8363, 1001, 60},
      {"16sv_chan2.iff", nullptr, ERR_NONE, STREAM_IFF_16SV, SAMPLEFMT_MONO16, 8363, 1001, 60},
      {"16sv_chan4.iff", nullptr, ERR_NONE, STREAM_IFF_16SV, SAMPLEFMT_MONO16, 8363, 1001, 60},
      {"16sv_name_padded.iff", nullptr, ERR_NONE, STREAM_IFF_16SV, SAMPLEFMT_MONO16, 8363, 1001, 60},
      {"16sv_long_body.iff", nullptr, ERR_NONE, STREAM_IFF_16SV, SAMPLEFMT_MONO16, 8363, 1001, 48},
      {"16sv_long_body_stereo.iff", nullptr, ERR_NONE, STREAM_IFF_16SV, SAMPLEFMT_STEREO16, 8363, 10160, 60},
      {"wave_list_odd.wav", "inbuilt", ERR_NONE, STREAM_RIFF_WAVE, SAMPLEFMT_STEREO16, 11025, 1001, 58},
      {"wave_fmt18.wav", nullptr, ERR_NONE, STREAM_RIFF_WAVE, SAMPLEFMT_MONO8U, 11025, 1001, 46},
      {"wave_data_past_end.wav", nullptr, ERR_NONE, STREAM_RIFF_WAVE, SAMPLEFMT_STEREO16, 11025, 1001, 44},
      {"sox_u8_mono.wav", nullptr, ERR_NONE, STREAM_RIFF_WAVE, SAMPLEFMT_MONO8U, 11025, 1001, -1},
      {"sox_u8_stereo.wav", nullptr, ERR_NONE, STREAM_RIFF_WAVE, SAMPLEFMT_STEREO8U, 11025, 1001, -1},
      {"sox_s16_mono.wav", nullptr, ERR_NONE, STREAM_RIFF_WAVE, SAMPLEFMT_MONO16, 22050, 1001, -1},
      {"sox_s16_stereo.wav", nullptr, ERR_NONE, STREAM_RIFF_WAVE, SAMPLEFMT_STEREO16, 44100, 1001, -1},
      {"module.mod", nullptr, ERR_NONE, STREAM_PROTRACKER, SAMPLEFMT_NONE, 0, 0, 0},
      // Headers the inbuilt readers leave to the native decoder.
      {"8svx_comp1.iff", nullptr, ERR_NONE, STREAM_NATIVE, SAMPLEFMT_NONE, 0, -1, 0},
      {"8svx_vhdr24.iff", nullptr, ERR_NONE, STREAM_NATIVE, SAMPLEFMT_NONE, 8363, 1001, 0},
      {"16sv_name_unpadded.iff", nullptr, ERR_NONE, STREAM_NATIVE, SAMPLEFMT_NONE, 0, 0, 0},
      {"16sv_vhdr24.iff", nullptr, ERR_NONE, STREAM_NATIVE, SAMPLEFMT_MONO16, 8363, 1001, 0},
      {"wave_three_channels.wav", nullptr, ERR_NONE, STREAM_NATIVE, SAMPLEFMT_STEREO16, 11025, 1001, 0},
      {"wave_ext16.wav", nullptr, ERR_NONE, STREAM_NATIVE, SAMPLEFMT_STEREO16, 11025, 1001, 0},
      {"wave_data_first.wav", nullptr, ERR_NONE, STREAM_NATIVE, SAMPLEFMT_STEREO16, 11025, 1001, 0},
      {"sox_s24.wav", nullptr, ERR_NONE, STREAM_NATIVE, SAMPLEFMT_STEREO16, 22050, 1001, 0},
      {"sox_f32.wav", nullptr, ERR_NONE, STREAM_NATIVE, SAMPLEFMT_MONO16, 22050, 1001, 0},
      {"sox.aiff", nullptr, ERR_NONE, STREAM_NATIVE, SAMPLEFMT_STEREO16, 22050, 1001, 0},
      {"wave_list_odd.wav", "native", ERR_NONE, STREAM_NATIVE, SAMPLEFMT_STEREO16, 11025, 1001, 0},
      {"ff.flac", nullptr, ERR_NONE, STREAM_NATIVE, SAMPLEFMT_MONO16, 44100, 44100, 0},
      // Nothing takes them.
      {"8svx_comp1.iff", "inbuilt", ERR_OPENSOUND2, STREAM_UNKNOWN, 0, 0, 0, 0},
      {"ff.mp3", "inbuilt", ERR_OPENSOUND2, STREAM_UNKNOWN, 0, 0, 0, 0},
      {"8svx_freq0.iff", nullptr, ERR_OPENSOUND2, STREAM_UNKNOWN, 0, 0, 0, 0},
      {"16sv_freq0.iff", nullptr, ERR_OPENSOUND2, STREAM_UNKNOWN, 0, 0, 0, 0},
      {"wave_freq0.wav", nullptr, ERR_OPENSOUND2, STREAM_UNKNOWN, 0, 0, 0, 0},
      {"8svx_name_unpadded.iff", "inbuilt", ERR_OPENSOUND2, STREAM_UNKNOWN, 0, 0, 0, 0},
      {"8svx_chan0size.iff", nullptr, ERR_OPENSOUND2, STREAM_UNKNOWN, 0, 0, 0, 0},
      {"wave_cut_header.wav", nullptr, ERR_OPENSOUND2, STREAM_UNKNOWN, 0, 0, 0, 0},
      {"wave_chunk_past_end.wav", nullptr, ERR_OPENSOUND2, STREAM_UNKNOWN, 0, 0, 0, 0},
      {"picture_ilbm.iff", nullptr, ERR_OPENSOUND2, STREAM_UNKNOWN, 0, 0, 0, 0},
      {"sox_s16_mono.wav", "plugin", ERR_OPENSOUND2, STREAM_UNKNOWN, 0, 0, 0, 0},
      {"missing.wav", nullptr, ERR_READFILE, STREAM_UNKNOWN, 0, 0, 0, 0},
      {"missing.wav", "native", ERR_READFILE, STREAM_UNKNOWN, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + (c.loaders ? c.loaders : "default"));
    // Clears the argument left by the previous row, so that the file name found in the message
    // below must come from this open.
    set_error_arg_string("");
    StreamPtr s;
    // A non-null start value shows that the open itself writes null for the inbuilt kinds.
    // Starting from null, an untouched loader would pass as well.
    const void* loader = &c;
    // Fatal, because the lines after it dereference the stream when the row expects success.
    ASSERT_EQ(open(c.file, c.loaders, 0, &s, &loader), c.code);
    if (c.code) {
      EXPECT_EQ(s, nullptr);
      char message[1024];
      error_text(c.code, message, sizeof message);
      EXPECT_NE(std::string(message).find(c.file), std::string::npos) << message;
      continue;
    }
    EXPECT_EQ(s->kind, c.kind);
    EXPECT_EQ(loader, c.kind == STREAM_NATIVE ? SOUND_LOADER_NATIVE : nullptr);
    EXPECT_EQ(s->audio.owner, s.get());
    if (c.kind == STREAM_NATIVE && c.format == SAMPLEFMT_NONE) continue;  // whatever the decoder makes of it
    EXPECT_EQ(s->format, c.format);
    if (c.rate) {
      EXPECT_EQ(s->audio.frequency, c.rate);
    }
    if (c.frames >= 0) {
      EXPECT_EQ(s->audio.length, c.frames);
    }
    // Holds for bodies cut to the file and for those that keep their announced length: the byte
    // length follows the frame count the stream reports, not the size of the file.
    EXPECT_EQ(s->length_bytes, s->audio.length * s->audio.bytes_per_frame);
    if (c.kind == STREAM_NATIVE) continue;
    EXPECT_EQ(s->data_offset, c.offset >= 0 ? c.offset : after_chunk(c.file, s->kind == STREAM_RIFF_WAVE ? "data" : "BODY"));
    EXPECT_EQ(s->seekable, c.kind == STREAM_PROTRACKER ? 0u : 1u);
    EXPECT_EQ(s->bit_rate, 0);
  }
}

TEST_F(SoundStreamTest, FramesEqualWhatFfmpegDecodes)
{
  const char* files[] = {
      "8svx_mono.iff",  "8svx_chan6.iff",   "8svx_chan2.iff",       "8svx_chan4.iff",
      "8svx_name_padded.iff", "8svx_long_body.iff", "sox_mono.8svx", "sox_stereo.8svx",
      "16sv_mono.iff",  "16sv_chan6.iff",   "16sv_chan2.iff",       "16sv_long_body.iff",
      "wave_list_odd.wav", "wave_fmt18.wav", "wave_data_past_end.wav", "sox_u8_mono.wav",
      "sox_u8_stereo.wav", "sox_s16_mono.wav", "sox_s16_stereo.wav",
  };
  for (const char* file : files) {
    SCOPED_TRACE(file);
    StreamPtr s;
    ASSERT_EQ(open(file, nullptr, 0, &s), ERR_NONE);
    const int bpf = s->audio.bytes_per_frame;
    const Bytes want = reference(file, s->audio.bits);
    // Fatal, since the std::equal further down walks want without a check of its own and would run
    // past a shorter reference.
    ASSERT_EQ(static_cast<int64_t>(want.size()), s->audio.length * bpf);
    EXPECT_EQ(read_all(s.get(), {1, 7, 333, 64}), want);
    EXPECT_EQ(s->audio.position, s->audio.length);

    // Seek to N, then the frames from N; a read of exactly the frames left
    // has no end flag, the next one delivers nothing and ends.
    const int64_t n = s->audio.length / 3;
    sound_stream_seek(s.get(), n);
    EXPECT_EQ(s->audio.position, n);
    const int64_t left = s->audio.length - n;
    Bytes got(static_cast<size_t>(left * bpf));
    int end = -1;
    ASSERT_EQ(sound_stream_read(s.get(), got.data(), left, &end), left);
    EXPECT_EQ(end, 0);
    EXPECT_EQ(s->last_frames, left);
    EXPECT_EQ(s->last_bytes, left * bpf);
    // The offset into want is in bytes while n counts frames, hence the factor bpf.
    EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin() + n * bpf));
    EXPECT_EQ(sound_stream_read(s.get(), got.data(), 1, &end), 0);
    EXPECT_EQ(end, 1);
    // An empty read must also reset the count of the last read, not leave the 668 of the one
    // before.
    EXPECT_EQ(s->last_frames, 0);
  }
}

TEST_F(SoundStreamTest, DataPastTheFileAreSilence)
{
  // The stereo BODYs announce ten times their file: the left samples the
  // file holds, then silence; the right block lies wholly past the end.
  struct Case {
    const char* file;
    int bytes_per_sample;
    uint8_t silence;
  };
  // Silence is the middle of the range: 128 for unsigned 8-bit samples, 0 for signed 16-bit ones.
  for (const Case& c : {Case{"8svx_long_body_stereo.iff", 1, 128}, Case{"16sv_long_body_stereo.iff", 2, 0}}) {
    SCOPED_TRACE(c.file);
    const Bytes raw = file_bytes(c.file);
    StreamPtr s;
    ASSERT_EQ(open(c.file, nullptr, 0, &s), ERR_NONE);
    const Bytes got = read_all(s.get(), {4096, 77});
    ASSERT_EQ(static_cast<int64_t>(got.size()), s->audio.length * 2 * c.bytes_per_sample);
    // Both files have their BODY data at offset 60, so what follows is the left block as far as
    // the file goes. The division drops an odd last byte of a 16-bit file.
    const size_t held = (raw.size() - 60) / c.bytes_per_sample;
    for (size_t frame = 0; frame < static_cast<size_t>(s->audio.length); frame++) {
      for (int b = 0; b < c.bytes_per_sample; b++) {
        const uint8_t left = got[frame * 2 * c.bytes_per_sample + b];
        const uint8_t right = got[(frame * 2 + 1) * c.bytes_per_sample + b];
        // 8SVX bytes become unsigned, 16SV words little-endian.
        const uint8_t want_left = frame >= held ? c.silence
                                  : c.bytes_per_sample == 1
                                      ? static_cast<uint8_t>(raw[60 + frame] ^ 0x80)
                                      : raw[60 + frame * 2 + 1 - b];
        ASSERT_EQ(left, want_left) << "frame " << frame;
        ASSERT_EQ(right, c.silence) << "frame " << frame;
      }
    }
  }
}

TEST_F(SoundStreamTest, SeeksKeepThePositionPastTheEndButMoveTheClock)
{
  StreamPtr s;
  ASSERT_EQ(open("wave_list_odd.wav", nullptr, 0, &s), ERR_NONE);
  Bytes buffer(40);
  // Puts the position at 10, a value that the refused seeks below must leave alone. The end flag
  // is optional and is passed as null here.
  ASSERT_EQ(sound_stream_read(s.get(), buffer.data(), 10, nullptr), 10);
  struct Case {
    int64_t frame;
    int64_t position;
    uint32_t seconds, microseconds;
  };
  // The rows share one stream and depend on their order: the first three expect the 10 frames read
  // above. The clock is the frame over 11025 Hz, truncated: 1001 / 11025 is 0.0907936 s, so 90793
  // microseconds. A negative frame sets it to 0.
  const Case cases[] = {
      {1001, 10, 0, 90793},      // the length: the position stays
      {22051, 10, 2, 90},        // 22051 / 11025
      {-5, 10, 0, 0},
      {1000, 1000, 0, 90702},
      {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    // Set to something other than zero before each seek, so that the zeros checked below can only
    // come from the seek.
    s->start_time = TimeValue{7, 7};
    sound_stream_seek(s.get(), c.frame);
    EXPECT_EQ(s->audio.position, c.position);
    EXPECT_EQ(s->play_clock.seconds, c.seconds);
    EXPECT_EQ(s->play_clock.microseconds, c.microseconds);
    EXPECT_EQ(s->start_time.seconds, 0u);
    EXPECT_EQ(s->start_time.microseconds, 0u);
  }
  stream_seek_ms(s.get(), 50);  // 551.25 frames
  // 50 * 11025 / 1000 is 551.25, and the fraction is dropped.
  EXPECT_EQ(s->audio.position, 551);
  // The play time the audio output gets from a seek.
  EXPECT_EQ(sound_stream_hook_seek(&s->audio, 11025), 1000);
}

TEST_F(SoundStreamTest, NativeStreamsDecodeThroughTheFileLayer)
{
  struct Case {
    const char* file;
    int32_t bit_rate;
    const char* compare;  // NULL: no frame comparison
  };
  const Case cases[] = {
      {"sox.aiff", 0, "sox.aiff"},
      {"ff.flac", 0, "ff.flac"},
      {"ff.ogg", 0, nullptr},
      {"ff.mp3", 0, nullptr},       // the header test falls on the short ID3 tag
      {"ff_bare.mp3", 128, nullptr},  // the first frame header's rate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    StreamPtr s;
    const void* loader = nullptr;
    ASSERT_EQ(open(c.file, nullptr, 1, &s, &loader), ERR_NONE);
    EXPECT_EQ(s->kind, STREAM_NATIVE);
    EXPECT_EQ(loader, SOUND_LOADER_NATIVE);
    EXPECT_STREQ(sound_stream_format_name(s.get()), "DirectShow stream");
    EXPECT_EQ(s->bit_rate, c.bit_rate);
    EXPECT_NE(s->audio.native, nullptr);
    if (!c.compare) continue;
    // The native stream's frames are compared as 16-bit little-endian, whatever the depth of the
    // file.
    const Bytes want = reference(c.compare, 16);
    Bytes got;
    for (;;) {
      Bytes chunk(333 * s->audio.bytes_per_frame);
      int end = 0;
      int64_t n = sound_stream_read(s.get(), chunk.data(), 333, &end);
      got.insert(got.end(), chunk.begin(), chunk.begin() + n * s->audio.bytes_per_frame);
      // The second condition keeps the loop finite if a read delivers nothing without raising the
      // end flag. Unlike read_all, this loop accepts a short read in the middle of the stream.
      if (end || n == 0) break;
    }
    EXPECT_EQ(got, want);
    // The position counts frames, so it is scaled to bytes before it is held against the
    // reference.
    EXPECT_EQ(s->audio.position * s->audio.bytes_per_frame, static_cast<int64_t>(want.size()));
  }
}

TEST(SoundFormats, CodesFollowBitsChannelsAndSign)
{
  struct Case {
    int32_t bits, channels, is_signed;
    int32_t format, bytes, constant;
    uint8_t silence;
  };
  // The sign matters for 8 bits only: {16, 2, 0} still gives SAMPLEFMT_STEREO16. Signed and
  // unsigned 8-bit formats share one constant and differ in silence, 0 against 128. A depth
  // without a format gives 0 bytes a frame and the constant -1.
  const Case cases[] = {
      {8, 1, 0, SAMPLEFMT_MONO8U, 1, SOUND_MONO8, 128},   {8, 2, 0, SAMPLEFMT_STEREO8U, 2, SOUND_STEREO8, 128},
      {8, 1, 1, SAMPLEFMT_MONO8S, 1, SOUND_MONO8, 0},     {8, 2, 1, SAMPLEFMT_STEREO8S, 2, SOUND_STEREO8, 0},
      {16, 1, 1, SAMPLEFMT_MONO16, 2, SOUND_MONO16, 0},   {16, 2, 0, SAMPLEFMT_STEREO16, 4, SOUND_STEREO16, 0},
      {24, 2, 1, SAMPLEFMT_NONE, 0, -1, 0},               {0, 0, 0, SAMPLEFMT_NONE, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.channels << " channels");
    EXPECT_EQ(sample_format_of(c.bits, c.channels, c.is_signed), c.format);
    EXPECT_EQ(sample_format_bytes_per_frame(c.format), c.bytes);
    EXPECT_EQ(sample_format_to_constant(c.format), c.constant);
    EXPECT_EQ(sample_format_silence(c.format), c.silence);
  }
  // What a script supplies is signed.
  EXPECT_EQ(sample_format_from_constant(SOUND_MONO8), SAMPLEFMT_MONO8S);
  // As a constant carries no sign, the way back is not an inverse: SAMPLEFMT_MONO8U gives
  // SOUND_MONO8, which gives SAMPLEFMT_MONO8S. The 16-bit formats do come back as themselves.
  EXPECT_EQ(sample_format_from_constant(SOUND_MONO16), SAMPLEFMT_MONO16);
  EXPECT_EQ(sample_format_from_constant(SOUND_STEREO8), SAMPLEFMT_STEREO8S);
  EXPECT_EQ(sample_format_from_constant(SOUND_STEREO16), SAMPLEFMT_STEREO16);
  // Numbers outside the known constants and formats give SAMPLEFMT_NONE and 0 bytes, not an error.
  EXPECT_EQ(sample_format_from_constant(4), SAMPLEFMT_NONE);
  EXPECT_EQ(sample_format_bytes_per_frame(6), 0);
}

TEST(SoundFormats, MillisecondsAreExactTruncations)
{
  struct Case {
    int64_t frames;
    int32_t frequency;
    int64_t ms;
  };
  // The result is frames * 1000 / frequency in integers: 44099 * 1000 / 44100 is 999.98 and gives
  // 999. A frequency of 0 gives 0 instead of a division by zero. For 2^42 frames the product is
  // about 4.4e15, which needs 64 bits.
  const Case cases[] = {
      {48048, 48000, 1001},  // a double quotient gives 1000
      {44099, 44100, 999},
      {44100, 44100, 1000},
      {5, 0, 0},
      {int64_t{1} << 42, 48000, 91625968981},  // past 32 bits
  };
  for (const Case& c : cases) EXPECT_EQ(frames_to_ms(c.frames, c.frequency), c.ms) << c.frames;
  // The first row above taken backwards: 1001 * 48000 / 1000 is exactly 48048, so this pair
  // survives the round trip.
  EXPECT_EQ(ms_to_frames(1001, 48000), 48048);
  EXPECT_EQ(ms_to_frames(50, 11025), 551);
  // The product 2^40 * 96000 is about 1.06e17 and still fits a signed 64-bit integer, so
  // multiplying before dividing loses nothing.
  EXPECT_EQ(ms_to_frames(int64_t{1} << 40, 96000), (int64_t{1} << 40) * 96);
  EXPECT_EQ(ms_to_frames(7, 0), 0);
}

}  // namespace
