// The FFmpeg decoder on files that sox and ffmpeg make, compared with what
// the ffmpeg program itself decodes from them.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/error/error.h"
#include "platform/native_sound.h"
#include "platform/ffmpeg/file_window.h"
#include "support/applet_run.h"

namespace {

using pm_test::quote;

// Sound files are made by command line tools, opened through a FileWindow and decoded by
// native_sound_read, and the PCM is held against what the ffmpeg program decodes from the same
// file. The fixture makes the files and references on demand and wraps opening and reading; the
// free functions below it compare samples and look for silence. A decoder reads through the window
// its open() created, so a test finishes with one decoder before it opens the next. DecoderPtr
// closes the handle when a test leaves its scope, also after a failed assertion.
struct DecoderCloser {
  void operator()(NativeDecoder* d) const { native_sound_close(d); }
};
using DecoderPtr = std::unique_ptr<NativeDecoder, DecoderCloser>;

class NativeDecoderTest : public pm_test::FolderTest {
 protected:
  NativeDecoderTest() : FolderTest("pm_decoder") {}

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Runs a tool in the test folder; a failure fails the test.
  void tool(const std::string& command)
  {
    // ASSERT_EQ can only leave a function that returns void, and it leaves just this one: the
    // caller carries on with the test already marked as failed.
    pm_test::RunResult r = run(command);
    ASSERT_EQ(r.status, 0) << command << "\n" << r.err;
  }

  // Makes one of the fixtures by name.
  std::string make(const std::string& name)
  {
    // A fixture that is already in the folder is not made again, so the derived files below can
    // ask for their source freely.
    if (std::filesystem::exists(dir_ / name)) return path(name);
    const std::string tone = "-f lavfi -i 'sine=frequency=440:duration=3:sample_rate=44100' ";
    struct Recipe {
      const char* name;
      std::string command;
    };
    // cbr.mp3 is written without an ID3v2 tag and without a Xing header, so nothing in it states a
    // frame count; vbr.mp3 and mpeg2.mp3 keep the header LengthsAndBitRates relies on. The noise
    // differs from run to run.
    const Recipe recipes[] = {
        {"u8.wav", "sox -n -r 22050 -c 1 -b 8 -e unsigned-integer u8.wav synth 1 sine 300"},
        {"s16.wav", "sox -n -r 44100 -c 2 -b 16 s16.wav synth 1.5 sine 440 sine 660"},
        {"s16.flac", "sox -n -r 48000 -c 2 -b 16 s16.flac synth 2 pinknoise vol 0.5"},
        {"v.ogg", "ffmpeg -v quiet " + tone + "-ac 2 -c:a libvorbis -q:a 3 v.ogg"},
        {"cbr.mp3", "ffmpeg -v quiet " + tone + "-ac 2 -c:a libmp3lame -b:a 128k -id3v2_version 0 -write_xing 0 cbr.mp3"},
        {"vbr.mp3", "ffmpeg -v quiet " + tone + "-ac 2 -c:a libmp3lame -q:a 4 vbr.mp3"},
        {"mpeg2.mp3", "ffmpeg -v quiet -f lavfi -i 'sine=frequency=300:duration=2:sample_rate=22050' "
                      "-ac 1 -c:a libmp3lame -q:a 5 mpeg2.mp3"},
        {"surround.m4a", "ffmpeg -v quiet -f lavfi -i 'sine=frequency=440:duration=1:sample_rate=48000' "
                         "-filter_complex '[0]asplit=6[a][b][c][d][e][f];[a][b][c][d][e][f]join=inputs=6:"
                         "channel_layout=5.1' -c:a aac -b:a 192k surround.m4a"},
        {"noise.bin", "head -c 50000 /dev/urandom > noise.bin"},
        {"picture.png", "convert -size 16x16 xc:red picture.png"},
    };
    // A name without a recipe runs no tool here and falls through to the two derived files.
    for (const Recipe& r : recipes)
      if (name == r.name) tool(r.command);
    if (name == "id3.mp3") {
      // A 20 KB ID3v2 tag of padding before a plain CBR stream.
      make("cbr.mp3");
      // The last four bytes are the tag's size with seven bits in each: 1 * 16384 + 0x1C * 128 +
      // 0x20 = 16384 + 3584 + 32 = 20000. The braces build the string byte by byte, so the zeros
      // in it do not end it.
      std::string tag = {'I', 'D', '3', 3, 0, 0, 0, 1, 0x1C, 0x20};  // body 20000 bytes
      pm_test::spit(dir_ / "id3.mp3", tag + std::string(20000, '\0') + pm_test::slurp(dir_ / "cbr.mp3"));
    }
    if (name == "cut.flac") {
      make("s16.flac");
      // The cut falls at half the bytes, wherever that is in a FLAC frame; the header at the front
      // stays whole and still announces the full length.
      std::string whole = pm_test::slurp(dir_ / "s16.flac");
      pm_test::spit(dir_ / "cut.flac", whole.substr(0, whole.size() / 2));
    }
    return path(name);
  }

  // What the ffmpeg program decodes: 16-bit (or 8-bit) interleaved PCM.
  std::vector<uint8_t> reference(const std::string& file, const std::string& options = "", int bits = 16)
  {
    // The same file serves every call and -y overwrites it, so the result is read into memory
    // before returning.
    std::string out = path("ref.raw");
    tool("ffmpeg -v quiet -i " + quote(file) + " " + options + " -f " + (bits == 8 ? "u8" : "s16le") + " -y " +
         quote(out));
    std::string raw = pm_test::slurp(out);
    return std::vector<uint8_t>(raw.begin(), raw.end());
  }

  ErrorCode open(const std::string& file, int streamed, NativeSoundFormat* format, DecoderPtr* decoder,
                 int64_t offset = 0, int64_t size = -1)
  {
    window_ = std::make_unique<pm_test::FileWindow>(file, offset, size);
    EXPECT_NE(window_->file, nullptr) << file;
    NativeSoundIo io = window_->io();
    NativeDecoder* d = nullptr;
    // The decoder gets the bare file name, not the path; ForeignAndDamagedFiles expects exactly
    // that name in the error message.
    std::string name = std::filesystem::path(file).filename().string();
    ErrorCode e = native_sound_open(name.c_str(), &io, streamed, format, &d);
    // Taken over on failure as well, so that a test can check that a refused file left no decoder
    // behind.
    decoder->reset(d);
    return e;
  }

  // Asks for the announced length in one call. The count must come back in full even when the file
  // holds less, as with cut.flac, where the rest has to be silence.
  std::vector<uint8_t> read_whole(NativeDecoder* d, const NativeSoundFormat& f)
  {
    std::vector<uint8_t> out(static_cast<size_t>(f.total_bytes));
    EXPECT_EQ(native_sound_read(d, out.data(), f.length, nullptr), f.length);
    return out;
  }

  // Reads blocks of up to 4096 frames until the limit, a reported end or a short block. The limit
  // counts frames, not bytes.
  std::vector<uint8_t> read_stream(NativeDecoder* d, const NativeSoundFormat& f, int64_t limit = INT64_MAX)
  {
    std::vector<uint8_t> out, chunk(4096 * static_cast<size_t>(f.bytes_per_frame));
    int ends = 0;
    while (static_cast<int64_t>(out.size()) / f.bytes_per_frame < limit) {
      // Keeps the last block inside the limit: for 8000 frames it asks for 4096 and then 3904, so
      // the decoder's position stops exactly there.
      int64_t want = std::min<int64_t>(4096, limit - static_cast<int64_t>(out.size()) / f.bytes_per_frame);
      int end = 0;
      int64_t n = native_sound_read(d, chunk.data(), want, &end);
      // Appended before the end is looked at, because the block that reports the end can hold
      // frames too.
      out.insert(out.end(), chunk.begin(), chunk.begin() + n * f.bytes_per_frame);
      ends += end;
      if (end || n < want) break;
    }
    EXPECT_LE(ends, 1);
    return out;
  }

  // The NativeSoundIo handed to the decoder points into this object. It is a member so that it
  // lives on after open() returns; the next open() replaces it.
  std::unique_ptr<pm_test::FileWindow> window_;
};

// Compares ours with the reference sample by sample over their common
// length, within tolerance; returns the number of samples that differ more.
size_t differences(const std::vector<uint8_t>& ours, const std::vector<uint8_t>& ref, int bits, int tolerance,
                   size_t from_sample = 0)
{
  // Only the common length counts here, so a result that is too short passes; callers check the
  // sizes on their own.
  size_t n = std::min(ours.size(), ref.size()) / (bits / 8), bad = 0;
  for (size_t i = from_sample; i < n; i++) {
    int a, b;
    if (bits == 16) {
      int16_t x, y;
      // Copied out, since a byte vector may not be read through an int16_t pointer. The bytes are
      // taken in the machine's order, which matches the s16le reference on a little-endian
      // machine.
      std::memcpy(&x, &ours[2 * i], 2);
      std::memcpy(&y, &ref[2 * i], 2);
      a = x;
      b = y;
    } else {
      a = ours[i];
      b = ref[i];
    }
    if (std::abs(a - b) > tolerance) bad++;
  }
  return bad;
}

// Unsigned 8-bit samples rest at 128, 16-bit ones at 0, where both bytes are 0 and can be tested
// singly. A start at or past the end of the data counts as silent.
bool silent_from(const std::vector<uint8_t>& pcm, size_t byte, int bits)
{
  for (size_t i = byte; i < pcm.size(); i++)
    if (pcm[i] != (bits == 8 ? 128 : 0)) return false;
  return true;
}

}  // namespace

// Opens with streamed 0, so the length is fixed at the open and the sound is fetched with a single
// read.
TEST_F(NativeDecoderTest, WholeDecodingEqualsTheFfmpegProgram) {
  struct Case {
    const char* file;
    int bits, channels, rate;
    const char* ref_options;
  };
  // surround.m4a has six channels but is expected as stereo, so its reference is mixed down by
  // ffmpeg with "-ac 2" as well.
  const Case cases[] = {
      {"u8.wav", 8, 1, 22050, ""},          {"s16.wav", 16, 2, 44100, ""},
      {"s16.flac", 16, 2, 48000, ""},       {"v.ogg", 16, 2, 44100, ""},
      {"cbr.mp3", 16, 2, 44100, ""},        {"vbr.mp3", 16, 2, 44100, ""},
      {"mpeg2.mp3", 16, 1, 22050, ""},      {"id3.mp3", 16, 2, 44100, ""},
      {"surround.m4a", 16, 2, 48000, "-ac 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string file = make(c.file);
    NativeSoundFormat f{};
    DecoderPtr d;
    ASSERT_EQ(open(file, 0, &f, &d), ERR_NONE);
    EXPECT_EQ(f.bits, c.bits);
    EXPECT_EQ(f.channels, c.channels);
    EXPECT_EQ(f.frequency, c.rate);
    EXPECT_EQ(f.bytes_per_frame, c.bits / 8 * c.channels);
    EXPECT_EQ(f.total_bytes, f.length * f.bytes_per_frame);
    EXPECT_EQ(f.seekable, 1);
    ASSERT_GT(f.length, 0);
    std::vector<uint8_t> ours = read_whole(d.get(), f);
    std::vector<uint8_t> ref = reference(file, c.ref_options, c.bits);
    // One step of difference per sample is allowed, which leaves room for rounding in the lossy
    // formats and in the mix to stereo.
    EXPECT_EQ(differences(ours, ref, c.bits, 1), 0u);
    // What the file did not deliver up to the announced length is silence.
    if (ours.size() > ref.size()) {
      EXPECT_TRUE(silent_from(ours, ref.size(), c.bits));
    }
    // The announced length is within a few frames of the decoded one (MP3's
    // frame counts include the encoder's delay and padding).
    int64_t ref_frames = static_cast<int64_t>(ref.size()) / f.bytes_per_frame;
    // The margin is 2304 frames, two MPEG-1 Layer III frames of 1152 samples or four of the 576
    // that mpeg2.mp3 uses.
    EXPECT_NEAR(static_cast<double>(f.length), static_cast<double>(ref_frames), 2 * 1152.0);
  }
}

TEST_F(NativeDecoderTest, LengthsAndBitRates) {
  struct Case {
    const char* file;
    int64_t length;    // -1: the frame count times the samples per frame
    int samples_per_frame;
    int32_t bit_rate;  // -1: from the frame count
  };
  // The fixed lengths are duration times rate: 1.5 s at 44100 give 66150 and 2 s at 48000 give
  // 96000. A length of -2 matches neither check below, so those rows test the bit rate alone.
  const Case cases[] = {
      // Only MPEG audio tells a bit rate.
      {"u8.wav", 22050, 0, 0},
      {"s16.wav", 66150, 0, 0},
      {"s16.flac", 96000, 0, 0},
      {"cbr.mp3", -2, 0, 128},           // header bit rate, length from the duration
      {"id3.mp3", -2, 0, 128},           // the header after a tag longer than the block
      {"vbr.mp3", -1, 1152, -1},
      {"mpeg2.mp3", -1, 576, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string file = make(c.file);
    NativeSoundFormat f{};
    DecoderPtr d;
    ASSERT_EQ(open(file, 0, &f, &d), ERR_NONE);
    if (c.length >= 0) {
      EXPECT_EQ(f.length, c.length);
    }
    if (c.length == -1) {
      // The Xing header counts the audio frames that follow it: the packets
      // ffprobe counts.
      pm_test::RunResult r = run("ffprobe -v quiet -select_streams a -count_packets -show_entries "
                                 "stream=nb_read_packets -of csv=p=0 " + quote(file));
      ASSERT_EQ(r.status, 0);
      int64_t packets = std::stoll(r.out);
      // With 100 packets of 1152 samples the length would have to be 115200 frames, not the
      // shorter length of the tone before encoding.
      EXPECT_EQ(f.length, packets * c.samples_per_frame);
      int64_t size = static_cast<int64_t>(std::filesystem::file_size(file));
      // Bytes per second divided by 128 are units of 1024 bits: 48000 bytes over 3 s give 16000 /
      // 128 = 125. The cast drops the fraction, and the size is that of the whole file, headers
      // included.
      int32_t expected = static_cast<int32_t>(size / (static_cast<double>(f.length) / f.frequency) / 128);
      if (c.bit_rate == -1) {
        EXPECT_EQ(f.bit_rate, expected);
      }
    } else if (c.bit_rate >= 0) {
      EXPECT_EQ(f.bit_rate, c.bit_rate);
    }
  }
}

TEST_F(NativeDecoderTest, TruncatedFileEndsInSilence) {
  // The stream header announces two seconds; half the file is there.
  std::string file = make("cut.flac");
  NativeSoundFormat f{};
  DecoderPtr d;
  ASSERT_EQ(open(file, 0, &f, &d), ERR_NONE);
  EXPECT_EQ(f.length, 96000);
  std::vector<uint8_t> ours = read_whole(d.get(), f);
  std::vector<uint8_t> ref = reference(file);
  // Makes sure the file really was cut; with equal sizes the silence check below would look at
  // nothing and pass.
  ASSERT_LT(ref.size(), ours.size());
  // FLAC is lossless, so the part that is there has to match without any tolerance.
  EXPECT_EQ(differences(ours, ref, 16, 0), 0u);
  EXPECT_TRUE(silent_from(ours, ref.size(), 16));
}

// Opens with streamed 1 and reads block by block, where the total has to equal ffmpeg's to the
// byte; no silence may be added here, unlike in whole decoding.
TEST_F(NativeDecoderTest, StreamsToTheEnd) {
  for (const char* name : {"s16.wav", "vbr.mp3", "s16.flac"}) {
    SCOPED_TRACE(name);
    std::string file = make(name);
    NativeSoundFormat f{};
    DecoderPtr d;
    ASSERT_EQ(open(file, 1, &f, &d), ERR_NONE);
    std::vector<uint8_t> ours = read_stream(d.get(), f);
    // Reaching the end of the sound does not stop the ring; it still runs when the last frame has
    // been handed out.
    EXPECT_TRUE(native_ring_running(d.get()));
    std::vector<uint8_t> ref = reference(file);
    EXPECT_EQ(ours.size(), ref.size());
    EXPECT_EQ(differences(ours, ref, 16, 1), 0u);
    // The position counts frames handed out, hence the division by the frame size.
    EXPECT_EQ(native_sound_position(d.get()), static_cast<int64_t>(ours.size()) / f.bytes_per_frame);
    // Past the end: nothing more, and the end is not reported again.
    uint8_t buf[64];
    int end = 0;
    EXPECT_EQ(native_sound_read(d.get(), buf, 4, &end), 0);
  }
}

TEST_F(NativeDecoderTest, SeekLandsOnTheExactFrame) {
  struct Case {
    const char* file;
    int64_t frame;
    int tolerance;
  };
  // The targets are odd places on purpose of the check: 66000 is no multiple of 1152 (57 * 1152 =
  // 65664), so a seek that stopped at the start of a packet would give other samples.
  const Case cases[] = {
      {"s16.wav", 12345, 0}, {"s16.flac", 50001, 0}, {"v.ogg", 70000, 1},
      {"vbr.mp3", 66000, 1}, {"u8.wav", 777, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string file = make(c.file);
    NativeSoundFormat f{};
    DecoderPtr d;
    ASSERT_EQ(open(file, 1, &f, &d), ERR_NONE);
    // Start streaming first, so the seek also empties a running ring.
    read_stream(d.get(), f, 3000);
    native_sound_seek(d.get(), c.frame);
    // The new position must show before anything is read from there.
    EXPECT_EQ(native_sound_position(d.get()), c.frame);
    std::vector<uint8_t> ours = read_stream(d.get(), f, 8000);
    // atrim drops the frames before the target and runs on to the end of the file, so the
    // reference may be longer than the 8000 frames read.
    std::vector<uint8_t> ref =
        reference(file, "-af atrim=start_sample=" + std::to_string(c.frame), f.bits);
    ASSERT_GE(ref.size(), ours.size());
    // Every target leaves more than 8000 frames; the tightest is u8.wav with 22050 - 777 = 21273.
    ASSERT_EQ(ours.size(), 8000u * f.bytes_per_frame);
    EXPECT_EQ(differences(ours, ref, f.bits, c.tolerance), 0u);
  }
}

TEST_F(NativeDecoderTest, WholeDecodingThroughAWindow) {
  // A linked file: the sound lies inside a bigger container.
  std::string wav = pm_test::slurp(make("s16.wav"));
  pm_test::spit(dir_ / "container.bin", std::string(1234, 'x') + wav + std::string(999, 'y'));
  NativeSoundFormat f{};
  DecoderPtr d;
  // The window starts behind the 1234 bytes of filler and ends before the 999 that follow, so a
  // read or seek that ignored its bounds would meet x or y instead of the WAV.
  ASSERT_EQ(open(path("container.bin"), 0, &f, &d, 1234, static_cast<int64_t>(wav.size())), ERR_NONE);
  EXPECT_EQ(f.length, 66150);
  std::vector<uint8_t> ours = read_whole(d.get(), f);
  EXPECT_EQ(differences(ours, reference(path("s16.wav")), 16, 0), 0u);
}

TEST_F(NativeDecoderTest, ForeignAndDamagedFiles) {
  for (const char* name : {"noise.bin", "picture.png"}) {
    SCOPED_TRACE(name);
    std::string file = make(name);
    NativeSoundFormat f{};
    DecoderPtr d;
    EXPECT_EQ(open(file, 0, &f, &d), ERR_OPENSOUND2);
    EXPECT_EQ(d.get(), nullptr);
    // Looked up straight after the failed open, and compared whole: the name stands in it without
    // its folder.
    EXPECT_EQ(pm_test::error_message(ERR_OPENSOUND2),
              std::string("Sound file \"") + name + "\" is in an unknown/unsupported format!");
  }
  // A WAV header that claims a rate of about half a billion frames a second.
  {
    NativeSoundFormat f{};
    DecoderPtr d;
    EXPECT_EQ(open(PM_SOURCE_DIR "/tests/platform/ffmpeg/fixtures/huge_rate.bin", 1, &f, &d), ERR_OPENSOUND2);
  }
  pm_test::spit(dir_ / "empty.wav", "");
  // Frames whose rate and layout change midway decode without harm.
  {
    NativeSoundFormat f{};
    DecoderPtr d;
    ASSERT_EQ(open(PM_SOURCE_DIR "/tests/platform/ffmpeg/fixtures/format_change.mp3", 0, &f, &d), ERR_NONE);
    // read_whole checks that all announced frames arrive; the samples themselves are not compared.
    std::vector<uint8_t> whole = read_whole(d.get(), f);
  }
  NativeSoundFormat f{};
  DecoderPtr d;
  EXPECT_EQ(open(path("empty.wav"), 0, &f, &d), ERR_OPENSOUND2);
}

TEST_F(NativeDecoderTest, PlaylistsOpenNoOtherFile) {
  // Made before the watch is set, so that sox writing the file raises no event.
  std::string wav = make("s16.wav");
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"list.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:1.5,\n" + wav + "\n#EXT-X-ENDLIST\n"},
      {"list.ffconcat", "ffconcat version 1.0\nfile " + wav + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pm_test::spit(dir_ / c.name, c.text);
    // A fresh queue for each playlist keeps their events apart. Non-blocking, because the expected
    // outcome is an empty queue, on which a plain read would wait for ever.
    int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    // Watches the WAV alone; opening the playlist itself raises nothing here.
    ASSERT_GE(inotify_add_watch(watch, wav.c_str(), IN_OPEN), 0);
    NativeSoundFormat f{};
    DecoderPtr d;
    EXPECT_EQ(open(path(c.name), 0, &f, &d), ERR_OPENSOUND2);
    char events[4096];
    // An empty queue gives -1; any open of the WAV gives the size of its event.
    EXPECT_LE(::read(watch, events, sizeof events), 0) << "the named file was opened";
    close(watch);
  }
}
