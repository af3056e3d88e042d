// Samples and channels in the real player on SDL's disk driver: what the
// device played (its raw file, 48000 Hz 16-bit stereo), the sound events,
// the channel rules, the data commands against a Python model and ffmpeg,
// and WAVE files read back by sox.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "brush_support.h"
#include "support/applet_run.h"

namespace {

using pm_test::quote;

// played() copies the raw 16-bit stereo file over an array of these, so size and field order must
// match a device frame.
struct Frame {
  int16_t left, right;
  bool operator==(const Frame& o) const { return left == o.left && right == o.right; }
};

// A sample of frames of value at rate, made by the script.
std::string constant_sample(int id, int frames, int rate, int value)
{
  // The table is filled from index 0 to frames - 1, and the closing 1 selects 16-bit mono, so
  // value may use the full 16-bit range. The text ends with a newline, so that callers can append
  // further commands directly.
  return "local t = {}\nfor i = 0, " + std::to_string(frames - 1) + " do t[i] = " + std::to_string(value) +
         " end\nCreateSample(" + std::to_string(id) + ", t, " + std::to_string(rate) + ", 1)\n";
}

std::string code_text(ErrorCode code) { return std::to_string(static_cast<int>(code)); }

// The applet with declared records comes from the brush tests' helper.
class SoundSamples : public brush_test::BrushTest {
 protected:
  void SetUp() override
  {
    BrushTest::SetUp();
    // This comes after the base class's set-up because disk() assigns env_ as a whole and would
    // lose to a later assignment.
    disk(true);
  }

  // The disk driver writes what the mixer played into out.raw; with no
  // delay it runs ahead of real time, as samples sit in memory.
  void disk(bool fast)
  {
    // The assignment replaces the whole string, so a test can call disk() again to change the
    // speed, as the timing test does. Without the zero delay the driver paces itself to real time.
    env_ = "ASAN_OPTIONS=exitcode=99:allocator_may_return_null=1 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" +
           quote((dir_ / "out.raw").string()) + (fast ? " SDL_DISKAUDIODELAY=0 " : " ");
  }

  void sounds()
  {
    pm_test::RunResult r =
        run("/usr/bin/python3 " + quote(pm_test::source_dir() + "/tests/media/sound/make_sounds.py") + " .");
    // A failing ASSERT here leaves just this helper; the calling test goes on and then fails on
    // the files it needs.
    ASSERT_EQ(r.status, 0) << r.err;
  }

  // What the device played from the first to the last frame that is not silent.
  std::vector<Frame> played()
  {
    std::string raw = pm_test::slurp(dir_ / "out.raw");
    std::vector<Frame> frames(raw.size() / 4);
    if (!frames.empty()) std::memcpy(frames.data(), raw.data(), frames.size() * 4);
    size_t first = 0, last = 0;
    while (first < frames.size() && frames[first] == Frame{0, 0}) first++;
    // last ends up one past the last sounding frame, so silence in the middle is kept: for 0 0 5 0
    // 7 0, first is 2, last is 5 and the result is 5 0 7. In a file of pure silence first reaches
    // the size, last stays 0, and the result is empty.
    for (size_t i = first; i < frames.size(); i++)
      if (!(frames[i] == Frame{0, 0})) last = i + 1;
    return first < last ? std::vector<Frame>(frames.begin() + first, frames.begin() + last) : std::vector<Frame>{};
  }

  // The lines the applet printed, its failure failing the test.
  std::string lines(const std::string& source, const std::string& options = "")
  {
    // The recording is not deleted here, so a test that plays more than once removes out.raw
    // itself between runs.
    pm_test::RunResult r = run_tl(source, device() + " -QUIET " + options);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string text = debug_text();
    EXPECT_EQ(pm_test::reported_error(text), "") << text;
    return text;
  }

  std::string tool(const std::string& command)
  {
    pm_test::RunResult r = run(command);
    EXPECT_EQ(r.status, 0) << command << "\n" << r.err;
    return r.out;
  }
};

TEST_F(SoundSamples, WhatTheDevicePlays)
{
  // The sample lasts one second, so times and milliseconds turn directly into frames: 1500 ms stop
  // in the middle of the second pass at 72000. Volume 32 and '50%' must give the same 7204, which
  // is below the 8000 of a linear scale. Panning 200 lowers just the left side, and -90000 counts
  // as 0, the far left.
  struct Case {
    const char* play;
    size_t frames;
    Frame level;
  } cases[] = {
      {"PlaySample(1)", 48000, {16000, 16000}},
      {"PlaySample(1, 3)", 144000, {16000, 16000}},
      {"PlaySample(1, {time = 1500})", 72000, {16000, 16000}},
      {"PlaySample(1, {time = 2000})", 96000, {16000, 16000}},
      {"PlaySample(1, {volume = 32})", 48000, {7204, 7204}},
      {"PlaySample(1, {panning = 0})", 48000, {16000, 0}},
      {"PlaySample(1, {panning = 200})", 48000, {6880, 16000}},
      {"SetVolume(1, '50%') PlaySample(1)", 48000, {7204, 7204}},
      {"SetPanning(1, -90000) PlaySample(1)", 48000, {16000, 0}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir_ / "out.raw");
    // Without the wait the script would end right after the play command and take the sound with
    // it.
    lines(constant_sample(1, 48000, 48000, 16000) + c.play + "\nWaitSampleEnd(1)\n");
    std::vector<Frame> got = played();
    EXPECT_EQ(got.size(), c.frames) << c.play;
    size_t other = 0;
    // Checking each frame, not an average, also catches a click or a gap where two passes meet.
    for (const Frame& f : got) other += !(f == c.level);
    EXPECT_EQ(other, 0u) << c.play << ": first " << (got.empty() ? 0 : got[0].left) << "/"
                         << (got.empty() ? 0 : got[0].right);
  }
}

TEST_F(SoundSamples, PassAndEndEvents)
{
  // 8000 frames at 8000 Hz make each pass 1000 ms long, so the event times are round numbers. The
  // handler sets done at the end event, which is what ends the waiting loop.
  const std::string handlers = constant_sample(1, 8000, 8000, 1000) + R"(
done = 0
function f(msg)
  DebugPrint(msg.action, msg.time, msg.starts)
  if msg.action == "OnSampleEnd" then done = 1 end
end
InstallEventHandler({OnSampleLoop = f, OnSampleEnd = f})
)";
  const std::string wait = "\nwhile done == 0 do WaitEvent() end\n";
  // OnSampleLoop marks the start of a pass, the first included, so three passes give three of them
  // and an end event with the total time.
  EXPECT_EQ(lines(handlers + "PlaySample(1, 3)" + wait),
            "OnSampleLoop 0 1\nOnSampleLoop 1000 2\nOnSampleLoop 2000 3\nOnSampleEnd 3000 3\n");
  EXPECT_EQ(lines(handlers + "PlaySample(1, {time = 1500})" + wait),
            "OnSampleLoop 0 1\nOnSampleLoop 1000 2\nOnSampleEnd 1500 2\n");
  // 2000 ms end exactly where a third pass would begin; no third loop event may appear and starts
  // stays at 2. The case above stops inside the second pass instead.
  EXPECT_EQ(lines(handlers + "PlaySample(1, {time = 2000})" + wait),
            "OnSampleLoop 0 1\nOnSampleLoop 1000 2\nOnSampleEnd 2000 2\n");
  // Without handlers nothing is queued that a later handler could see.
  EXPECT_EQ(lines(constant_sample(1, 8000, 8000, 1000) +
                  "PlaySample(1, 2)\nWaitSampleEnd(1)\n"
                  "n = 0\nfunction f() n = n + 1 end\nInstallEventHandler({OnSampleLoop = f, OnSampleEnd = f})\n"
                  "CheckEvents()\nDebugPrint('seen', n)\n"),
            "seen 0\n");
}

TEST_F(SoundSamples, PitchAgainstZeroCrossings)
{
  tool("sox -n -r 22050 -c 1 -b 16 sine.wav synth 2 sine 1000 vol 0.5");
  // Rising zero crossings over the first second of what played.
  auto frequency = [](const std::vector<Frame>& f) {
    // A sine rises through zero once per period, so the count over 48000 frames, one second, is
    // the frequency in Hz.
    int crossings = 0;
    for (size_t i = 1; i < f.size() && i <= 48000; i++) crossings += f[i - 1].left < 0 && f[i].left >= 0;
    return crossings;
  };
  lines("LoadSample(1, 'sine.wav')\nDebugPrint(GetAttribute(2, 1, 9))\nPlaySample(1)\nWaitSampleEnd(1)\n");
  std::vector<Frame> once = played();
  EXPECT_NEAR(frequency(once), 1000, 1);
  EXPECT_NEAR(static_cast<double>(once.size()), 96000, 48);
  std::filesystem::remove(dir_ / "out.raw");
  // 44100 is twice the file's own rate: the same samples play in half the time, so 1000 Hz becomes
  // 2000 Hz and 96000 frames become 48000. The allowed 48 frames are one millisecond.
  lines("LoadSample(1, 'sine.wav')\nSetPitch(1, 44100)\nPlaySample(1)\nWaitSampleEnd(1)\n");
  std::vector<Frame> fast = played();
  EXPECT_NEAR(frequency(fast), 2000, 1);
  EXPECT_NEAR(static_cast<double>(fast.size()), 48000, 48);
}

TEST_F(SoundSamples, ChannelRules)
{
  // Four pairs of id and times fill the four channels with endless plays, so the next play finds
  // none free. Naming a channel replaces what runs there even so. Channels count from 1, which
  // makes 5 out of range here, and HaveFreeChannel gives the lowest free one or 0. StopSample(1)
  // leaves channel 2 alone, as sample 2 has taken it over.
  const std::string got = lines(constant_sample(1, 48000, 48000, 100) + constant_sample(2, 480, 48000, 200) +
                                constant_sample(3, 480, 48000, 250) + R"(
ExitOnError(0)
DebugPrint("channels", GetChannels(), HaveFreeChannel())
PlaySample(1, 0, 1, 0, 1, 0, 1, 0)
PlaySample(2)
DebugPrint("busy", GetLastError(), HaveFreeChannel())
PlaySample(2, {channel = 2, times = 0})
DebugPrint("replaced", IsChannelPlaying(2))
PlaySample(2, {channel = 5})
DebugPrint("range", GetLastError())
StopChannel(3) StopChannel(4)
DebugPrint("free", HaveFreeChannel(), IsChannelPlaying(3))
PlaySample(3, {channel = 4})
WaitSampleEnd(3)
DebugPrint("one-shot", IsChannelPlaying(4), IsSamplePlaying(1))
StopSample(1)
DebugPrint("stopped", IsChannelPlaying(1), IsChannelPlaying(2), HaveFreeChannel())
)",
                                "-NUMCHANNELS 4");
  EXPECT_EQ(got, "channels 4 1\nbusy " + code_text(ERR_NOCHANNEL) + " 0\nreplaced true 2 2\nrange " +
                     code_text(ERR_CHANNELRANGE) + "\nfree 3 false\none-shot false true\nstopped false true 1\n");
  // Five pairs fail before anything plays.
  std::filesystem::remove(dir_ / "out.raw");
  EXPECT_EQ(lines(constant_sample(1, 4800, 48000, 100) +
                      "ExitOnError(0)\nPlaySample(1, 1, 1, 1, 1, 1, 1, 1, 1, 1)\nDebugPrint(GetLastError())\n"
                      "DebugPrint(IsSamplePlaying(1))\n"),
            code_text(ERR_WRONGUSAGE) + "\nfalse\n");
  // The arguments are checked as a whole before the first sound starts, so a refused call leaves
  // nothing in the recording.
  EXPECT_TRUE(played().empty());
  // Under -NOSOUND the commands must answer quietly: ExitOnError(0) is absent, so an error from
  // one of them would end the run and fail the test.
  EXPECT_EQ(lines("DebugPrint(GetChannels(), IsSound(), HaveFreeChannel(), CreateSample(nil, {1}, 8000))\n",
                  "-NOSOUND"),
            "0 false 0\n");
}

TEST_F(SoundSamples, CreatedSamplesAndWaveFiles)
{
  // Three frames at 8000 Hz last 0.375 ms, so the duration attribute, in whole milliseconds, is 0.
  // Format 3 is 16-bit stereo, which turns the four values of the second sample into two frames.
  EXPECT_EQ(lines("CreateSample(1, {0, 50, -50}, 8000)\n"
                  "local t, n = GetSampleData(1)\nDebugPrint(t[0], t[1], t[2], n)\nSaveSample(1, 's.wav')\n"
                  "DebugPrint(GetAttribute(2, 1, 4), GetAttribute(2, 1, 7), GetAttribute(2, 1, 8),"
                  " GetAttribute(2, 1, 9), GetAttribute(2, 1, 64))\n"
                  "CreateSample(2, {-32768, 32767, 5, -6}, 11025, 3)\nSaveSample(2, 's16.wav')\n"),
            "0 50 -50 3\n0 3 0 8000 inbuilt\n");
  const std::string wav = pm_test::slurp(dir_ / "s.wav");
  // 44 bytes of header, three of data and one of padding, because RIFF chunks are aligned to even
  // lengths.
  ASSERT_EQ(wav.size(), 48u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  // The RIFF size leaves out its own first 8 bytes but counts the padding: 48 - 8 = 40. The data
  // size below does not count it and stays 3.
  EXPECT_EQ(wav[4], 40);
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(wav[40], 3);
  // 8-bit WAVE data is unsigned with its middle at 128, so 0, 50 and -50 become 0x80, 0xB2 and
  // 0x4E. The explicit length keeps the padding zero in the string.
  EXPECT_EQ(wav.substr(44), std::string("\x80\xB2\x4E\x00", 4));
  EXPECT_EQ(tool("sox --i -r s.wav"), "8000\n");
  EXPECT_EQ(tool("sox --i -c s16.wav"), "2\n");
  EXPECT_EQ(tool("sox --i -s s16.wav"), "2\n");
  tool("sox s16.wav -t raw -e signed-integer -b 16 s16.raw");
  const std::string raw = pm_test::slurp(dir_ / "s16.raw");
  ASSERT_EQ(raw.size(), 8u);
  int16_t values[4];
  std::memcpy(values, raw.data(), 8);
  EXPECT_EQ(std::vector<int16_t>(values, values + 4), (std::vector<int16_t>{-32768, 32767, 5, -6}));
}

TEST_F(SoundSamples, CreateSampleFromFilesAndMemory)
{
  // With swap set, the high byte comes first: 0x0102 is 258, 0x0304 is 772 and 0xFFFE is -2. The
  // memory case starts at offset 2, past the 16-bit value poked there, and reads one 8-bit stereo
  // frame, 0x80 and 0x7F, as -128 and 127.
  pm_test::spit(dir_ / "be.bin", std::string("\x01\x02\x03\x04\xFF\xFE", 6));
  EXPECT_EQ(lines(R"(
OpenFile(1, 'be.bin', 1005)
CreateSample(1, {source = 'file', id = 1, swap = 1}, 8000, 1, 3)
local a = GetSampleData(1)
DebugPrint(a[0], a[1], a[2])
AllocMem(1, 6)
Poke(1, 0, 0x1234, 6) Poke(1, 2, 0x80, 7) Poke(1, 3, 0x7F, 7)
CreateSample(2, {source = 'MEMORY', id = 1, offset = 2}, 8000, 2, 1)
local b = GetSampleData(2)
DebugPrint(b[0], b[1])
)"),
            "258 772 -2\n-128 127\n");
}

TEST_F(SoundSamples, RefusedCreations)
{
  // Three bytes, so that a request for four 8-bit frames runs into the end of the file.
  pm_test::spit(dir_ / "short.bin", "abc");
  // Many cases sit right on a limit: 255 Hz, 128 and -129 for 8 bits, 32768 for 16. In the memory
  // range case, two 16-bit frames at offset 8 need bytes up to 12 of a block of 10.
  struct Case {
    std::string source;
    ErrorCode code;
  } cases[] = {
      {"CreateSample(1, {1, 2, 3, 4, 5}, 8000, 3)", ERR_WRONGUSAGE},
      {"CreateSample(1, {}, 8000)", ERR_WRONGUSAGE},
      {"CreateSample(1, {1}, 8000, 4)", ERR_WRONGUSAGE},
      {"CreateSample(1, {1}, 8000, 0, -1)", ERR_WRONGUSAGE},
      {"CreateSample(1, {1}, 255)", ERR_LOWFREQ},
      {"CreateSample(1, {128}, 8000)", ERR_SMPRANGE},
      {"CreateSample(1, {-129}, 8000)", ERR_SMPRANGE},
      {"CreateSample(1, {32768}, 8000, 1)", ERR_SMPRANGE},
      {"CreateSample(1, {source = 'bogus'}, 8000, 0, 1)", ERR_WRONGUSAGE},
      {"AllocMem(1, 4) CreateSample(1, {source = 'memory', id = 1}, 8000)", ERR_WRONGUSAGE},
      {"AllocMem(1, 4) CreateSample(1, {source = 'memory', id = 1, offset = -1}, 8000, 0, 1)", ERR_WRONGUSAGE},
      {"AllocMem(1, 10) CreateSample(1, {source = 'memory', id = 1, offset = 8}, 8000, 1, 2)", ERR_MEMRANGE},
      {"CreateSample(1, {source = 'file', id = 1}, 8000, 0, 4)", ERR_FINDFILE},
      {"OpenFile(1, 'w.bin', 1006) CreateSample(1, {source = 'file', id = 1}, 8000, 0, 4)", ERR_WRITEONLY},
      {"OpenFile(1, 'short.bin') CreateSample(1, {source = 'file', id = 1}, 8000, 0, 4)", ERR_READ},
      {"CreateSample(1, {1}, 8000, 0, 4294967296)", ERR_MEM},
      {"MixSample(1, 0, 8000, 0, 1, {})", ERR_WRONGUSAGE},
      {"CreateSample(2, {1}, 8000) MixSample(1, 10, 8000, 0, 2, {}, 2)", ERR_WRONGUSAGE},
      {"CreateSample(2, {1}, 8000) MixSample(1, 10, 8000, 0, 2, {pitch = 0})", ERR_WRONGUSAGE},
      {"CreateSample(2, {1}, 8000) MixSample(1, 10, 8000, 0, 2, {offset = -1})", ERR_SMPRANGE},
      {"CreateSample(2, {1}, 8000) SaveSample(2, 'x.wav', 5)", ERR_UNKNOWNSMPOUT},
      {"CreateSample(2, {1}, 8000) CopySample(2, 2)", ERR_WRONGUSAGE},
      {"CreateSample(2, {1}, 8000) InsertSample(2, 2, 0)", ERR_WRONGUSAGE},
      {"CreateSample(2, {1}, 8000) InsertSample(2, 3, 0)", ERR_FINDSAMPLE},
      {"CreateSample(2, {1}, 8000) PlaySample(2, {pitch = 100})", ERR_LOWFREQ},
      {"CreateSample(2, {1}, 8000) PlaySample(2, {time = 0})", ERR_WRONGUSAGE},
      {"CreateSample(2, {1}, 8000) SetPitch(2, 255)", ERR_LOWFREQ},
      {"FreeSample(9)", ERR_FINDSAMPLE},
      {"LoadSample(1, 'module.mod')", ERR_STREAMASSAMPLE},
  };
  sounds();
  for (const Case& c : cases) {
    std::string want = brush_test::message(c.code);
    // The expected message names the id that was not found. The case that starts with F frees
    // sample 9, the other one inserts into sample 3; a further case with this error must use these
    // ids or extend the line.
    if (c.code == ERR_FINDSAMPLE) want = brush_test::message_with(c.code, c.source[0] == 'F' ? 9 : 3);
    if (c.code == ERR_FINDFILE) want = brush_test::message_with(c.code, 1);
    EXPECT_EQ(failure(c.source), want) << c.source;
  }
  // A file that is a device is written in place: its failing writes show.
  std::string full = failure("CreateSample(1, {1, 2}, 8000) SaveSample(1, '/dev/full')");
  // Writes to this device fail for lack of space, but buffered output may hold them back until the
  // file is closed, so either message is right.
  EXPECT_TRUE(full == brush_test::message(ERR_WRITE) || full == brush_test::message(ERR_CLOSEFILE)) << full;
  // The expected text carries the file name, so the name is set before message() builds it.
  set_error_arg_string("nowhere/x.wav");
  EXPECT_EQ(failure("CreateSample(1, {1, 2}, 8000) SaveSample(1, 'nowhere/x.wav')"), brush_test::message(ERR_WRITEFILE));
}

TEST_F(SoundSamples, FixturesLoadAndSaveAsFfmpegDecodes)
{
  sounds();
  const char* files[] = {"sox_u8_mono.wav", "sox_u8_stereo.wav", "sox_s16_mono.wav", "sox_s16_stereo.wav",
                         "sox_mono.8svx",   "sox_stereo.8svx",   "8svx_mono.iff",    "16sv_mono.iff",
                         "wave_fmt18.wav",  "sox.aiff",          "ff.flac"};
  for (const char* f : files) {
    // The sample goes through the player's loader and its WAVE writer, so an error in either shows
    // up against ffmpeg's decoding of the same source file.
    lines(std::string("LoadSample(1, '") + f + "')\nSaveSample(1, 'saved.wav')\n");
    const std::string saved = pm_test::slurp(dir_ / "saved.wav");
    // The header fields are read at fixed offsets below, so a shorter file has to stop the test
    // here.
    ASSERT_GT(saved.size(), 44u) << f;
    const int bits = static_cast<uint8_t>(saved[34]);
    // The length is put together from little-endian bytes. Each goes through uint8_t because a
    // plain char may be negative, and the top byte is widened to unsigned before the shift, which
    // could overflow an int.
    const uint32_t length = static_cast<uint8_t>(saved[40]) | static_cast<uint8_t>(saved[41]) << 8 |
                            static_cast<uint8_t>(saved[42]) << 16 | uint32_t(static_cast<uint8_t>(saved[43])) << 24;
    // ffmpeg is asked for the sample width the saved file has, so the two can be compared byte for
    // byte.
    tool(std::string("ffmpeg -v error -y -i ") + f + " -f " + (bits == 8 ? "u8" : "s16le") + " ref.raw");
    const std::string ref = pm_test::slurp(dir_ / "ref.raw");
    EXPECT_EQ(length, ref.size()) << f;
    // Comparing exactly length bytes from offset 44 leaves out a padding byte that may follow the
    // data.
    EXPECT_TRUE(saved.compare(44, length, ref) == 0) << f;
    const std::string rate = "ffprobe -v error -show_entries stream=sample_rate,channels -of csv=p=0 ";
    EXPECT_EQ(tool(rate + "saved.wav"), tool(rate + f)) << f;
  }
}

TEST_F(SoundSamples, MixSampleAgainstAModel)
{
  // One description of a source feeds two programs: the script that mixes in the player and the
  // JSON the Python model reads.
  struct Source {
    std::string values;
    int format, pitch;
    std::string options;  // a table in both languages' syntax, "k = v, ..."
  };
  struct Case {
    int length, pitch, format;
    std::vector<Source> sources;
  } cases[] = {
      // Two full 16-bit sources clip at the 24-bit bounds.
      {40, 8000, 1, {{"20000, -20000, 20000, 7", 1, 8000, ""}, {"20000, -20000, 3, 9", 1, 8000, ""}}},
      // A source at twice the pitch, looping; another that starts late and stops.
      {30, 8000, 3, {{"1, 2, 3, 4, 5, 6, 7", 1, 16000, ""},
                     {"100, -100, 50, -50", 3, 8000, "threshold = 5, length = 9, loop = 0, offset = 1"}}},
      // A scale far beyond the sums' bounds, 8-bit in and out.
      {12, 11025, 0, {{"1, -1, 100, -128, 127", 0, 11025, "scale = 1000"}, {"-5, 5", 2, 5512, "scale = 0.5"}}},
      {16, 8000, 2, {{"10, -20, 30", 0, 8000, "pitch = 3000, offset = 7"}, {"-3000", 1, 8000, "scale = -1"}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string script = "ExitOnError(1)\n", model = "{\"length\": " + std::to_string(c.length) +
                                                     ", \"pitch\": " + std::to_string(c.pitch) +
                                                     ", \"format\": " + std::to_string(c.format) + ", \"sources\": [";
    std::string args;
    for (size_t i = 0; i < c.sources.size(); i++) {
      const Source& s = c.sources[i];
      script += "CreateSample(" + std::to_string(10 + i) + ", {" + s.values + "}, " + std::to_string(s.pitch) + ", " +
                std::to_string(s.format) + ")\n";
      // Sources get ids from 10 upwards, which keeps them apart from id 1, the result. An empty
      // option string still yields a valid empty table.
      args += ", " + std::to_string(10 + i) + ", {" + s.options + "}";
      std::string json = s.options;
      // Turns the script's table syntax into JSON in two passes. "scale = 1, loop = 0" first
      // becomes scale": 1, loop": 0 and then scale": 1, "loop": 0; the quote before the first key
      // is added when the model text is put together.
      for (size_t at; (at = json.find(" = ")) != std::string::npos;) json.replace(at, 3, "\": ");
      // The replacement still begins with a comma and a space, so the search moves on by 3;
      // without that it would find the same place again and never end.
      for (size_t at = 0; (at = json.find(", ", at)) != std::string::npos; at += 3) json.replace(at, 2, ", \"");
      model += std::string(i ? ", " : "") + "{\"values\": [" + s.values + "], \"format\": " + std::to_string(s.format) +
               ", \"pitch\": " + std::to_string(s.pitch) + ", \"options\": {" + (json.empty() ? "" : "\"" + json) + "}}";
    }
    model += "]}";
    // GetSampleData returns the number of frames, so formats 2 and 3, the stereo ones, need twice
    // as many table entries printed. Each value gets a leading space, which the comparison below
    // adds to the model's line once.
    script += "MixSample(1, " + std::to_string(c.length) + ", " + std::to_string(c.pitch) + ", " +
              std::to_string(c.format) + args + ")\nlocal t, frames = GetSampleData(1)\nlocal line = ''\n"
              "for i = 0, frames * " + (c.format >= 2 ? "2" : "1") + " - 1 do line = line .. ' ' .. t[i] end\n"
              "DebugPrint(line)\n";
    pm_test::spit(dir_ / "case.json", model);
    std::string want = tool("/usr/bin/python3 " + quote(pm_test::source_dir() + "/tests/media/sound/mix_model.py") +
                            " case.json");
    EXPECT_EQ(lines(script), " " + want) << "case " << n++ << " " << model;
  }
  // The new id is also a source: freed first, so the source is not found.
  EXPECT_EQ(failure("CreateSample(1, {1, 2}, 8000)\nExitOnError(0)\nMixSample(1, 4, 8000, 0, 1, {})\n"
                    "DebugPrint(GetLastError())\nExitOnError(1)\nGetSampleData(1)\n"),
            brush_test::message_with(ERR_FINDSAMPLE, 1));
  // The script prints the code of the refused mix before GetSampleData(1) ends it. Both are needed
  // to show that the old sample 1 was gone although no new one was made.
  EXPECT_NE(debug_text().find(code_text(ERR_FINDSAMPLE) + "\n"), std::string::npos);
}

TEST_F(SoundSamples, InsertSample)
{
  // Seven frames from sample 1 go in at position 1, looping over its frames 2 to 4, the values 3,
  // 4 and 5, which become 768, 1024 and 1280 as 16-bit. In the other direction position 99 lies
  // past the end and means appending, a count of 0 takes the whole source, and 100 shrinks to 0 in
  // 8 bits. While sample 1 plays, a change is refused and its 19 frames stay.
  EXPECT_EQ(lines(R"(
CreateSample(1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 8000)
CreateSample(2, {100, 101}, 8000, 1)
InsertSample(1, 2, 1, 7, {start = 2, ["end"] = 5, offset = 9})
local t, n = GetSampleData(2)
local line = n .. ':'
for i = 0, n - 1 do line = line .. ' ' .. t[i] end
DebugPrint(line)
InsertSample(2, 1, 99, 0)
local u, m = GetSampleData(1)
DebugPrint(m, u[9], u[10], u[11], GetAttribute(2, 1, 8))
PlaySample(1, 0)
ExitOnError(0)
InsertSample(2, 1, 0)
DebugPrint(GetLastError(), GetAttribute(2, 1, 7))
)"),
            "9: 100 768 1024 1280 768 1024 1280 768 101\n19 10 0 3 2\n" + code_text(ERR_MODIFYPSMP) + " 19\n");
}

TEST_F(SoundSamples, WaitSampleEndKeepsTime)
{
  // Timing means something just when the driver keeps real time; with no delay the 500 ms of sound
  // would be over almost at once.
  disk(false);
  const std::string got = lines(constant_sample(1, 24000, 48000, 900) +
                                "StartTimer(1)\nPlaySample(1)\nWaitSampleEnd(1)\nDebugPrint(GetTimer(1))\n");
  const int ms = std::stoi(got);
  // The wait never ends before the sound has played; how much later it ends
  // depends on how busy the machine is, so the upper bound only catches a
  // wait for a second pass.
  EXPECT_GE(ms, 440);
  // A second pass would end at about 1000 ms, so the limit stays a little below that.
  EXPECT_LT(ms, 950);
}

TEST_F(SoundSamples, AQuitEndsAnEndlessWait)
{
  const std::string applet =
      compile_tl(constant_sample(1, 4800, 48000, 900) + "PlaySample(1, 0)\nDebugPrint('ready')\nWaitSampleEnd(1)\n");
  std::string player = pm_test::player_path(), device = "::file" + debug_path();
  std::string out = (dir_ / "out.raw").string();
  // The player is started directly and not through a shell command, so that pid is the player
  // itself and the signal reaches it.
  pid_t pid = fork();
  if (pid == 0) {
    // An ignored signal stays ignored across exec. If the test runner was started with SIGINT
    // ignored, the player would otherwise inherit that.
    signal(SIGINT, SIG_DFL);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    setenv("CI", "1", 1);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    execl(player.c_str(), player.c_str(), "-QUIET", "-DEBUGDEVICE", device.c_str(), (dir_ / applet).c_str(), nullptr);
    // Reached when exec fails. _exit leaves the child without running the test program's exit
    // handlers a second time, and 127 then fails the status check.
    _exit(127);
  }
  // Waits about five seconds at most for the line printed just before the endless wait begins. If
  // it never comes the signal is sent anyway, and the final comparison of the output reports it.
  for (int i = 0; i < 1000 && debug_text().find("ready") == std::string::npos; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  kill(pid, SIGINT);
  int raw = 0;
  for (int i = 0; i < 1000 && waitpid(pid, &raw, WNOHANG) != pid; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Once waitpid has collected the child, its pid no longer answers and this is skipped. A player
  // that ignored the quit is killed and collected, so it does not outlive the test, and its status
  // then shows a signal and not a normal exit.
  if (kill(pid, 0) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &raw, 0);
  }
  // A quit ends the run without an error report.
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
  EXPECT_EQ(debug_text(), "ready\n");
}

TEST_F(SoundSamples, FreedWhilePlayingAndDeclared)
{
  sounds();
  // Sample 2 is declared: kind 4, its file a linked WAVE.
  const std::string record = std::string(1, '\x04') + be32(2) + name_marker() + be32(7) + be32(0) + be32(0) +
                             be32(0xFFFFFFFF) + be32(0) + be32(1) + std::string(4, '\0');
  // Freeing sample 1 in mid-play must release its channel and leave sample 2 sounding. The copy is
  // then played after its original has been freed, so it has to hold data of its own; both report
  // 1001 frames.
  declared_applet(constant_sample(1, 96000, 48000, 300) + R"(
PlaySample(1, 0, 2, 0)
FreeSample(1)
DebugPrint(IsSamplePlaying(2), HaveFreeChannel(), GetAttribute(2, 2, 7))
CopySample(2, 3)
FreeSample(2)
PlaySample(3)
WaitSampleEnd(3)
DebugPrint(GetAttribute(2, 3, 7))
)",
                  record, 1, "sox_s16_mono.wav");
  pm_test::RunResult r = play(device() + " -QUIET t.pma");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(debug_text(), "true 1 1001\n1001\n");
}

}  // namespace
