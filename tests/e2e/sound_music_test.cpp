// Musics in the real player on SDL's disk driver at its default delay, so
// the streaming threads refill in real time: what the device played (48000
// Hz 16-bit stereo) from modules make_modules.py writes, WAVE files Python's
// wave module writes, and an MP3 ffmpeg encodes (and decodes for the seek);
// the music commands' rules and codes, custom streams and the attributes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "brush_support.h"
#include "support/applet_run.h"

namespace {

using pm_test::quote;

// The raw output is copied straight over an array of these, so the struct has to stay four bytes
// long with the left sample first.
struct Frame {
  int16_t left, right;
  bool operator==(const Frame& o) const { return left == o.left && right == o.right; }
  bool silent() const { return left == 0 && right == 0; }
};

// Scripts print GetLastError() as a plain number, so the expected text is built from the enum's
// value and not from a message.
std::string code_text(ErrorCode code) { return std::to_string(static_cast<int>(code)); }

class SoundMusic : public pm_test::AppletTest {
 protected:
  SoundMusic() : AppletTest("pm_music")
  {
    // A sanitizer report makes the player exit with 99, which fails the status checks, and an
    // allocation that is too big yields null instead of ending the process. The trailing space
    // matters, as SetUp appends another assignment to this string.
    env_ = "ASAN_OPTIONS=exitcode=99:allocator_may_return_null=1 SDL_AUDIODRIVER=disk ";
  }

  void SetUp() override
  {
    AppletTest::SetUp();
    env_ += "SDL_DISKAUDIOFILE=" + quote((dir_ / "out.raw").string()) + " ";
    // A fatal failure in SetUp keeps the test body from running, so no test goes on to play
    // modules that could not be written.
    pm_test::RunResult r = run("/usr/bin/python3 " +
                               quote(pm_test::source_dir() + "/tests/media/sound/make_modules.py") + " .");
    ASSERT_EQ(r.status, 0) << r.err;
  }

  std::string tool(const std::string& command)
  {
    pm_test::RunResult r = run(command);
    // This has to be an EXPECT: the ASSERT macros return without a value and so do not compile in
    // a function that returns a string.
    EXPECT_EQ(r.status, 0) << command << "\n" << r.err;
    return r.out;
  }

  // A mono or stereo 16-bit WAVE at rate whose frame i holds value(i) on
  // every channel, written by Python's wave module.
  void wave(const std::string& name, int rate, int channels, int frames, const std::string& value)
  {
    // value is pasted in as a Python expression over i and cut to an integer; the packed two bytes
    // are then repeated once per channel. A result outside -32768..32767 makes struct.pack raise,
    // which shows as a failed tool() call. name sits between single quotes, so it must not contain
    // one.
    tool("/usr/bin/python3 -c " +
         quote("import wave, struct\nw = wave.open('" + name + "', 'wb')\nw.setnchannels(" +
               std::to_string(channels) + ")\nw.setsampwidth(2)\nw.setframerate(" + std::to_string(rate) +
               ")\nw.writeframes(b''.join(struct.pack('<h', int(" + value + ")) * " + std::to_string(channels) +
               " for i in range(" + std::to_string(frames) + ")))\nw.close()\n"));
  }

  // Every frame the device played.
  std::vector<Frame> all_frames()
  {
    std::string raw = pm_test::slurp(dir_ / "out.raw");
    // The division drops an incomplete frame at the end of the file, so the copy below never reads
    // past the data.
    std::vector<Frame> frames(raw.size() / 4);
    if (!frames.empty()) std::memcpy(frames.data(), raw.data(), frames.size() * 4);
    return frames;
  }

  // From the first to the last frame that is not silent.
  std::vector<Frame> played()
  {
    std::vector<Frame> f = all_frames();
    auto first = std::find_if(f.begin(), f.end(), [](const Frame& x) { return !x.silent(); });
    auto last = std::find_if(f.rbegin(), f.rend(), [](const Frame& x) { return !x.silent(); });
    // With nothing but silence there is no range to build, so this return comes before last is
    // used. Otherwise last.base() points one past the last sounding frame; silence between the two
    // ends stays in the result.
    if (first == f.end()) return {};
    return std::vector<Frame>(first, last.base());
  }

  // The lines the applet printed, its failure failing the test.
  std::string lines(const std::string& source, const std::string& options = "")
  {
    // Tests call this in loops and read the output after each run, so what an earlier run wrote
    // must be gone first. Removing a file that is not there is no error.
    std::filesystem::remove(dir_ / "out.raw");
    std::filesystem::remove(dir_ / "debug.txt");
    pm_test::RunResult r = run_tl(source, device() + " -QUIET " + options);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string text = debug_text();
    EXPECT_EQ(pm_test::reported_error(text), "") << text;
    return text;
  }
};

// Frames where sound begins after at least 1000 silent frames.
std::vector<size_t> onsets(const std::vector<Frame>& f)
{
  std::vector<size_t> out;
  // Starting at the threshold lets a sound in frame 0 count as an onset. With 184 sounding frames,
  // 5576 silent ones and sound again, the result is 0 and 5760, while a gap of 999 silent frames
  // or fewer, such as a zero inside a wave, starts nothing new.
  size_t quiet = 1000;
  for (size_t i = 0; i < f.size(); i++) {
    if (!f[i].silent() && quiet >= 1000) out.push_back(i);
    quiet = f[i].silent() ? quiet + 1 : 0;
  }
  return out;
}

// Plays a module from its start until the row given has come.
std::string play_until_row(const std::string& module, int row)
{
  // The stop comes from a script that polls a song playing in real time, so the exact last frame
  // varies from run to run; callers check a minimum length or the inside of the recording, not its
  // end.
  return "OpenMusic(1, '" + module + "')\nPlayMusic(1)\nWaitPatternPosition(" + std::to_string(row) +
         ")\nStopMusic(1)\n";
}

TEST_F(SoundMusic, ModulesPlayTheLevelsOfTheirVoices)
{
  // A voice is heard on one side alone, so the other channel must be exactly 0. The 4080 of the
  // last case follows from the same formula with volume 32: 64 x 32 x 255 >> 7.
  struct Case {
    const char* module;
    Frame level;
  } cases[] = {
      // A looped sample of 64 at volume 64 (63): 64 x 63 x 255 >> 7, averaged in pairs.
      {"loop64_v1", {8032, 0}},
      {"loop64_v0", {0, 8032}},
      {"loop64_c20", {4080, 0}},
  };
  for (const Case& c : cases) {
    lines(play_until_row(std::string(c.module) + ".mod", 5));
    const std::vector<Frame> got = played();
    EXPECT_GE(got.size(), 3u * 5760) << c.module;
    // Deviating frames are counted and reported once per module, with the first frame as a hint,
    // since a wrong level would otherwise give thousands of failures.
    const size_t other = std::count_if(got.begin(), got.end(), [&](const Frame& f) { return !(f == c.level); });
    EXPECT_EQ(other, 0u) << c.module << ": first " << (got.empty() ? 0 : got[0].left) << "/"
                         << (got.empty() ? 0 : got[0].right);
  }
}

TEST_F(SoundMusic, AnUnloopedSampleSoundsOnceUntilTheSongComesRound)
{
  // The song's one pattern lasts 64 rows of 5760 frames.
  lines("OpenMusic(1, 'once64_v1.mod')\nPlayMusic(1)\nWaitPatternPosition(63)\n"
        "while GetPatternPosition() >= 63 do Wait(5, 1) end\nWaitPatternPosition(2)\nStopMusic(1)\n");
  const std::vector<Frame> got = played();
  // 64 rows x 5760 frames are 368640, where the song starts over and the sample sounds a second
  // time for its 184 frames. The script first waits for the position to drop below 63, so the row
  // 2 it then waits for belongs to the second round, well after those frames.
  ASSERT_EQ(got.size(), 368640u + 184);
  for (size_t i = 0; i < got.size(); i++) {
    const bool sounding = i < 184 || i >= 368640;
    const Frame want = sounding ? Frame{8032, 0} : Frame{0, 0};
    ASSERT_EQ(got[i], want) << i;
  }
}

TEST_F(SoundMusic, RowsFollowSpeedAndTempo)
{
  // A ProTracker tick lasts 2.5 / tempo seconds. Six ticks at tempo 125 are 6 x 960 = 5760 frames,
  // three ticks are 2880, and six ticks at tempo 150 are 6 x 800 = 4800.
  struct Case {
    const char* module;
    size_t interval;
  } cases[] = {{"rows", 5760}, {"rows_f03", 2880}, {"rows_f96", 4800}};
  for (const Case& c : cases) {
    lines(play_until_row(std::string(c.module) + ".mod", 9));
    const std::vector<size_t> at = onsets(played());
    ASSERT_GE(at.size(), 8u) << c.module;
    // Distances between onsets are compared, not absolute positions, because played() has already
    // cut the silence before the first row.
    for (size_t i = 1; i < at.size(); i++) EXPECT_EQ(at[i] - at[i - 1], c.interval) << c.module << " row " << i;
  }
}

TEST_F(SoundMusic, ASquareAtPeriod428SoundsAt261Hz)
{
  lines(play_until_row("square.mod", 10));
  const std::vector<Frame> got = played();
  ASSERT_GT(got.size(), 48000u);
  size_t first = 0, last = 0, count = 0;
  for (size_t i = 1; i < got.size(); i++)
    if (got[i - 1].left < 0 && got[i].left >= 0) {
      // The first and last rising zero crossings mark whole periods, so the partial periods at
      // both ends do not count.
      if (!count) first = i;
      last = i;
      count++;
    }
  ASSERT_GT(count, 200u);
  // n crossings enclose n - 1 periods. For example, 314 crossings over 57500 frames give 313 x
  // 48000 / 57500 = 261.29 Hz; over such a length an error of one frame shifts the result by less
  // than 0.01 Hz.
  EXPECT_NEAR((count - 1) * 48000.0 / double(last - first), 261.29, 0.1);
}

TEST_F(SoundMusic, PlaySubsongMovesAModuleToAnOrderPosition)
{
  // The timer tells a jump from a song that merely plays on to position 1: a 64-row pattern at
  // 5760 frames a row would need 7.68 seconds, far more than the 300 ms allowed.
  const std::string got = lines(R"(
OpenMusic(1, 'two_positions.mod')
PlayMusic(1)
WaitPatternPosition(2)
StartTimer(1)
PlaySubsong(1)
while GetSongPosition() ~= 1 do Wait(1, 1) end
DebugPrint(GetTimer(1) < 300, GetSongPosition(), IsMusicPlaying(1))
)");
  // A comparison prints as 1, while IsMusicPlaying returns a boolean that prints as true.
  EXPECT_EQ(got, "1 1 true\n");
}

TEST_F(SoundMusic, TheRulesOfPlayingAndTheirCodes)
{
  // 441000 frames at 44100 Hz are exactly 10000 ms. The seek cases rest on that: 9999 is the last
  // position accepted, and 10000, the length itself, is already out of range.
  wave("ten.wav", 44100, 2, 441000, "(i % 200) * 50 - 5000");
  // These 4800 frames last 100 ms, the duration expected once this file has replaced ten.wav under
  // the same id.
  wave("short.wav", 48000, 1, 4800, "1000");
  struct Case {
    // want leaves out the final newline, which the loop adds; a newline inside it separates the
    // output of two DebugPrint calls.
    std::string source, want;
  } cases[] = {
      // Starting a second music stops the first while "singlemusic" is on.
      {"OpenMusic(1, 'short.wav') OpenMusic(2, 'ten.wav') PlayMusic(1, 0) PlayMusic(2)\n"
       "DebugPrint(IsMusicPlaying(1), IsMusicPlaying(2))",
       "false true"},
      {"LegacyControl('singlemusic', 0) OpenMusic(1, 'short.wav') OpenMusic(2, 'ten.wav') PlayMusic(1, 0)\n"
       "PlayMusic(2) DebugPrint(IsMusicPlaying(1), IsMusicPlaying(2))",
       "true true"},
      {"OpenMusic(1, 'ten.wav') PlayMusic(1) PlayMusic(1) DebugPrint(GetLastError())", code_text(ERR_MUSPLAYING)},
      {"OpenMusic(1, 'ten.wav') PlayMusic(1) PauseMusic(1) PlayMusic(1)\n"
       "DebugPrint(GetLastError(), GetAttribute(33, 1, 12), GetAttribute(33, 1, 11))",
       code_text(ERR_MUSPAUSED) + " true false"},
      {"OpenMusic(1, 'ten.wav') ResumeMusic(1) DebugPrint(GetLastError())", code_text(ERR_MUSNOTPAUSED)},
      {"StopMusic() DebugPrint(GetLastError()) ResumeMusic() DebugPrint(GetLastError())",
       code_text(ERR_WRONGUSAGE) + "\n" + code_text(ERR_WRONGUSAGE)},
      {"OpenMusic(1, 'ten.wav') SeekMusic(1, 9999) DebugPrint(GetLastError()) SeekMusic(1, 10000)\n"
       "DebugPrint(GetLastError()) SeekMusic(1, -1) DebugPrint(GetLastError())",
       "0\n" + code_text(ERR_SEEKRANGE) + "\n" + code_text(ERR_SEEKRANGE)},
      {"OpenMusic(1, 'rows.mod') SeekMusic(1, 0) DebugPrint(GetLastError())", code_text(ERR_SEEKFORMAT)},
      // A stream is no module: its positions are -1.
      {"OpenMusic(1, 'ten.wav') PlayMusic(1) DebugPrint(GetPatternPosition(), GetSongPosition())\n"
       "WaitPatternPosition(3) WaitSongPosition(1) DebugPrint('no wait')",
       "-1 -1\nno wait"},
      {"DebugPrint(GetPatternPosition(), GetSongPosition()) WaitPatternPosition(5) DebugPrint('none')", "-1 -1\nnone"},
      // Positions that cannot come end the wait at once.
      {"OpenMusic(1, 'rows.mod') PlayMusic(1) WaitPatternPosition(64) WaitSongPosition(1)\n"
       "DebugPrint(GetSongPosition())",
       "0"},
      {"OpenMusic(1, 'ten.wav') PlaySubsong(2, 1) DebugPrint(GetLastError()) PlaySubsong(1, 1)\n"
       "DebugPrint(IsMusicPlaying(1), GetAttribute(33, 1, 30), GetAttribute(33, 1, 29))",
       code_text(ERR_WRONGUSAGE) + "\ntrue 1 1"},
      {"FillMusicBuffer(1, 'mute', 10) DebugPrint(GetLastError())", code_text(ERR_NOMUSICCB)},
      {"CreateMusic(1, 8000, 1) DebugPrint(GetLastError())", code_text(ERR_NOFMBHANDLER)},
      {"IsMusicPlaying(9) DebugPrint(GetLastError())", code_text(ERR_FINDMUSIC)},
      // A module too short for its patterns is refused.
      {"OpenMusic(1, 'cut1100.mod') DebugPrint(GetLastError())", code_text(ERR_OPENSOUND2)},
      {"OpenMusic(1, 'ten.wav') OpenMusic(1, 'short.wav') DebugPrint(GetAttribute(33, 1, 8))", "100"},
      // StopMusic then PlayMusic starts from the beginning; a stopped music
      // that was sought starts where it was sought to.
      {"OpenMusic(1, 'ten.wav') SeekMusic(1, 4000) DebugPrint(GetAttribute(33, 1, 10)) PlayMusic(1) StopMusic(1)\n"
       "DebugPrint(GetAttribute(33, 1, 10), GetLastError())",
       "4000\n0 0"},
  };
  // ExitOnError(0) lets a script run on after a refused command and print the code itself. Without
  // it the error would end the run and fail the checks in lines().
  for (const Case& c : cases) EXPECT_EQ(lines("ExitOnError(0)\n" + c.source + "\n"), c.want + "\n") << c.source;
  // Under NOSOUND the music commands do nothing, IsMusic still answers.
  EXPECT_EQ(lines("OpenMusic(1, 'ten.wav') PlayMusic(1) StopMusic() DebugPrint(IsMusic('ten.wav'))\n", "-NOSOUND"),
            "true RIFF WAVE\n");
}

TEST_F(SoundMusic, TheCallbackRules)
{
  // The first request is the place to try commands from inside the callback; later calls just
  // fill. Each code is saved in a local right after its command, because the next command would
  // replace it. The closing 'mute' fill delivers the 16000 frames asked for, two seconds at 8000
  // Hz.
  const std::string got = lines(R"(
ExitOnError(0)
calls = 0
function fill(msg)
  calls = calls + 1
  if calls == 1 then
    DebugPrint('asked', msg.id, msg.samples, msg.count)
    CreateMusic(2, 8000, 1)
    DebugPrint('create', GetLastError())
    OpenMusic(3, 'rows.mod')
    DebugPrint('open', GetLastError())
    StopMusic(1)
    DebugPrint('stop', GetLastError())
    FillMusicBuffer(msg.id, 'mute', 0)
    local a = GetLastError()
    FillMusicBuffer(msg.id, 'mute', 1073741824)
    local b = GetLastError()
    FillMusicBuffer(msg.id, 'bogus', 1)
    local c = GetLastError()
    FillMusicBuffer(msg.id, 'pcm', 1)
    local d = GetLastError()
    FillMusicBuffer(msg.id, 'sample', 1, {})
    DebugPrint('fills', a, b, c, d, GetLastError())
  end
  FillMusicBuffer(msg.id, 'mute', msg.samples)
end
InstallEventHandler({FillMusicBuffer = fill})
CreateMusic(1, 8000, 1)
DebugPrint('made', GetLastError(), calls)
FillMusicBuffer(1, 'mute', 1)
DebugPrint('outside', GetLastError())
)");
  const std::string usage = code_text(ERR_WRONGUSAGE);
  // "asked" comes before "made 0 1", so CreateMusic itself calls the handler once before it
  // returns. Creating and stopping a music are refused in there, opening one is not. Among the
  // fills, the one of 1073741824 frames fails for memory and the other four as wrong usage;
  // outside the callback the same command has its own code.
  EXPECT_EQ(got, "asked 1 16000 0\ncreate " + code_text(ERR_NOCALLBACK) + "\nopen 0\nstop " +
                     code_text(ERR_NOCALLBACK) + "\nfills " + usage + " " + code_text(ERR_MEM) + " " + usage + " " +
                     usage + " " + usage + "\nmade 0 1\noutside " + code_text(ERR_NOMUSICCB) + "\n");
}

TEST_F(SoundMusic, APausedStreamResumesWhereItPaused)
{
  // Six steps of a second each: frame i holds 1000 x (its second + 1).
  wave("steps.wav", 48000, 1, 6 * 48000, "1000 * (i // 48000 + 1)");
  // Polling to 2500 ms puts the pause in the middle of the third step, about half a second from
  // either edge, so a late pause still lands on the same value. At the end the script waits for
  // both the event and the stopped state, whichever comes first.
  const std::string got = lines(R"(
done = 0
function f(msg) done = done + 1 end
InstallEventHandler({OnMusicEnd = f})
OpenMusic(1, 'steps.wav')
PlayMusic(1)
while GetAttribute(33, 1, 10) < 2500 do Wait(5, 1) end
PauseMusic(1)
local at = GetAttribute(33, 1, 10)
DebugPrint('paused', GetAttribute(33, 1, 12), at >= 2500, at < 2600)
Wait(300, 1)
ResumeMusic(1)
while done == 0 do WaitEvent() end
while IsMusicPlaying(1) do Wait(5, 1) end
DebugPrint('ended', done)
)");
  EXPECT_EQ(got, "paused true 1 1\nended 1\n");
  // The step that played last before the pause plays on after it.
  const std::vector<Frame> f = played();
  // The file's lowest value is 1000, so the first silent frame inside the recording can only come
  // from the pause.
  size_t pause = 0;
  while (pause < f.size() && !f[pause].silent()) pause++;
  size_t resume = pause;
  while (resume < f.size() && f[resume].silent()) resume++;
  // Without a pause both indexes would reach the end and f[resume] would be out of range. Index
  // pause - 1 is valid once this holds, since played() starts with a sounding frame.
  ASSERT_LT(resume, f.size());
  // Frames from 2000 to 3000 ms hold 1000 x (2 + 1) = 3000, on both sides of the gap.
  EXPECT_EQ(f[pause - 1].left, 3000);
  EXPECT_EQ(f[resume].left, 3000);
  // What played adds up to the file within a buffer of the output and 10 ms.
  size_t sounding = 0;
  for (const Frame& x : f) sounding += !x.silent();
  EXPECT_NEAR(double(sounding), 6.0 * 48000, 48000 + 480);
}

TEST_F(SoundMusic, TimesPlayTheStreamThatOftenAndEndOnce)
{
  wave("const.wav", 48000, 1, 24000, "1234");
  // The silent sample after the end gives a wrongly repeated end event 200 ms to arrive before
  // CheckEvents delivers it and ends is printed. Being zeros, it is trimmed by played() and does
  // not disturb the frame count.
  const std::string got = lines(R"(
ends = 0
function f(msg) ends = ends + 1 end
InstallEventHandler({OnMusicEnd = f})
OpenMusic(1, 'const.wav')
PlayMusic(1, 3)
while ends == 0 do WaitEvent() end
while IsMusicPlaying(1) do Wait(5, 1) end
CreateSample(1, {0, 0, 0, 0}, 8000)
PlaySample(1, {time = 200})
WaitSampleEnd(1)
CheckEvents()
DebugPrint(ends, IsMusicPlaying(1), GetAttribute(33, 1, 10))
)");
  EXPECT_EQ(got, "1 false 0\n");
  const std::vector<Frame> f = played();
  // Half a second three times is 72000 frames. As the value is never 0, this size together with
  // the count below also shows that the passes follow each other without a gap.
  EXPECT_EQ(f.size(), 3u * 24000);
  EXPECT_EQ(std::count(f.begin(), f.end(), Frame{1234, 1234}), 3 * 24000);
}

TEST_F(SoundMusic, SeekingAnMp3StartsWhereFfmpegSeeksTo)
{
  // The tone rises steadily, at 200 + 600t Hz, so it is at 1700 Hz at the seek point. A constant
  // tone would line up again after each period and could not reveal a wrong position.
  tool("ffmpeg -v error -y -f lavfi -i 'aevalsrc=0.5*sin(2*PI*(200+300*t)*t):s=48000:d=4' -ac 2 -c:a libmp3lame "
       "-b:a 128k chirp.mp3");
  tool("ffmpeg -v error -y -ss 2.5 -i chirp.mp3 -f s16le -ar 48000 -ac 2 ref.raw");
  lines(R"(
done = 0
function f(msg) done = 1 end
InstallEventHandler({OnMusicEnd = f})
OpenMusic(1, 'chirp.mp3')
SeekMusic(1, 2500)
PlayMusic(1)
while done == 0 do WaitEvent() end
)");
  const std::vector<Frame> got = played();
  std::string raw = pm_test::slurp(dir_ / "ref.raw");
  std::vector<Frame> ref(raw.size() / 4);
  std::memcpy(ref.data(), raw.data(), ref.size() * 4);
  // These two minimums keep the correlation in bounds: its indexes run from 1000 - 480 = 520 up to
  // 29999 + 480 = 30479.
  ASSERT_GT(ref.size(), 48000u);
  ASSERT_GT(got.size(), 48000u);
  // The lag at which what played lines up with ffmpeg's decoding best.
  int best = 0;
  double best_sum = -1;
  // The search spans 10 ms each way, ten times the accepted error, so a moderate miss is reported
  // with its size.
  for (int lag = -480; lag <= 480; lag++) {
    double sum = 0;
    // The products are summed as doubles, since 29000 products of two 16-bit samples can exceed a
    // 32-bit integer.
    for (size_t i = 1000; i < 30000; i++) sum += double(got[i].left) * ref[i + lag].left;
    if (sum > best_sum) {
      best_sum = sum;
      best = lag;
    }
  }
  // 48 frames are one millisecond, the unit SeekMusic takes.
  EXPECT_LE(std::abs(best), 48) << "frames off";
}

TEST_F(SoundMusic, ACustomStreamPlaysWhatTheScriptFills)
{
  // A ramp over the fills, 16-bit mono at the device's rate: every frame
  // is the one before plus one; "end" after six seconds' frames ends it.
  const std::string got = lines(R"(
ends = 0
function fill(msg)
  local n = msg.samples
  if msg.count + n > 288000 then n = 288000 - msg.count end
  if n <= 0 then
    FillMusicBuffer(msg.id, 'end', 1)
    return
  end
  local t = {}
  for i = 0, n - 1 do t[i] = (msg.count + i) % 30000 + 1 end
  FillMusicBuffer(msg.id, 'pcm', n, {data = t})
end
function ended(msg) ends = ends + 1 end
InstallEventHandler({FillMusicBuffer = fill, OnMusicEnd = ended})
CreateMusic(1, 48000, 1)
PlayMusic(1)
while ends == 0 do WaitEvent() end
Wait(200, 1)
CheckEvents()
DebugPrint(ends, IsMusicPlaying(1), GetAttribute(33, 1, 26), GetAttribute(33, 1, 28))
)");
  // One end event after a further 200 ms, a music that has stopped, its format name, and 0 because
  // a stream filled by a script cannot be sought.
  EXPECT_EQ(got, "1 false Custom stream 0\n");
  const std::vector<Frame> f = played();
  // The script cuts its last fill so that the total is exactly 6 x 48000 = 288000 frames and
  // signals 'end' at the next request. Sample values run from 1 to 30000 and never reach 0, so
  // trimming removes none of them.
  ASSERT_EQ(f.size(), 288000u);
  // The ramp follows the total count of frames and not the single fill, so a lost, repeated or
  // reordered block breaks it at its first frame. Frame 30000 holds 1 again.
  for (size_t i = 0; i < f.size(); i++)
    ASSERT_EQ(f[i], (Frame{int16_t(i % 30000 + 1), int16_t(i % 30000 + 1)})) << i;
}

TEST_F(SoundMusic, AStringInPcmDataEndsTheFillsFrames)
{
  // Everything is queued in the first request, two 'pcm' fills and then the end, so the recording
  // consists of these few frames. The end handler sets fills to -1, which releases the waiting
  // loop.
  const std::string got = lines(R"(
fills = 0
function fill(msg)
  fills = fills + 1
  if fills == 1 then
    FillMusicBuffer(msg.id, 'pcm', 6, {data = {100, 200, 300, 'x', 500, 600}})
    FillMusicBuffer(msg.id, 'pcm', 2, {data = {700, 800}})
    FillMusicBuffer(msg.id, 'end', 1)
  end
end
InstallEventHandler({FillMusicBuffer = fill, OnMusicEnd = function(msg) fills = -1 end})
CreateMusic(1, 48000, 1)
PlayMusic(1)
while fills >= 0 do WaitEvent() end
DebugPrint('ended')
-- The device writes out what it mixed last.
Wait(100, 1)
)");
  EXPECT_EQ(got, "ended\n");
  const std::vector<Frame> f = played();
  // The string stands at the fourth place of six: the three values before it play, the fill keeps
  // its length with three zeros, and 500 and 600 are dropped. The second fill follows at frame 6.
  const std::vector<int16_t> want = {100, 200, 300, 0, 0, 0, 700, 800};
  std::string seen;
  for (const Frame& x : f) seen += std::to_string(x.left) + " ";
  ASSERT_EQ(f.size(), want.size()) << seen;
  for (size_t i = 0; i < want.size(); i++) EXPECT_EQ(f[i].left, want[i]) << i;
}

TEST_F(SoundMusic, AttributesOfStreamsAndModules)
{
  // The expected bit rate of 1376 equals 176400 bytes a second divided by 1024, cut to 172, times
  // 8; the plain figure would be 1411. A module has no fixed length, position or bit rate to
  // report, hence its three -1 values.
  wave("ten.wav", 44100, 2, 441000, "(i % 200) * 50 - 5000");
  // The options leave out the ID3 tag and the Xing header, so the file holds nothing but constant
  // 128 kbit/s frames.
  tool("ffmpeg -v error -y -f lavfi -i 'sine=frequency=300:duration=3:sample_rate=44100' -ac 2 -c:a libmp3lame "
       "-b:a 128k -id3v2_version 0 -write_xing 0 cbr.mp3");
  // Type 33 is MUSIC; 27 ATTRBITRATE, 8 ATTRDURATION, 26 ATTRFORMAT, 28
  // ATTRCANSEEK, 4 ATTRTYPE, 9 ATTRPITCH, 29/30 subsongs, 64 ATTRLOADER.
  EXPECT_EQ(lines(R"(
OpenMusic(1, 'ten.wav')
DebugPrint(GetAttribute(33, 1, 27), GetAttribute(33, 1, 8), GetAttribute(33, 1, 26), GetAttribute(33, 1, 28))
DebugPrint(GetAttribute(33, 1, 4), GetAttribute(33, 1, 9), GetAttribute(33, 1, 29), GetAttribute(33, 1, 64))
OpenMusic(2, 'cbr.mp3')
DebugPrint(GetAttribute(33, 2, 27), GetAttribute(33, 2, 64))
OpenMusic(3, 'rows.mod')
DebugPrint(GetAttribute(33, 3, 26), GetAttribute(33, 3, 4), GetAttribute(33, 3, 9), GetAttribute(33, 3, 28))
DebugPrint(GetAttribute(33, 3, 8), GetAttribute(33, 3, 10), GetAttribute(33, 3, 27), IsModule('rows.mod'))
local h = LoadModule(nil, 'rows.mod')
DebugPrint(GetAttribute(33, h, 26))
FreeModule(h)
ExitOnError(0)
GetAttribute(33, h, 26)
DebugPrint(GetLastError())
)"),
            "1376 10000 RIFF WAVE 1\n" + std::string("3 44100 1 inbuilt\n") + "128 native\n" +
                "Protracker 3 48000 0\n-1 -1 -1 true Protracker\nProtracker\n" + code_text(ERR_FINDARRAY) + "\n");
}

// ProTracker's invert loop effect changes the bytes of a sample's loop while it plays. A replay
// sounds the same only if the sample data is restored at the start, which is what this test pins
// down.
TEST_F(SoundMusic, AnInvertLoopModuleReplaysAsItFirstPlayed)
{
  // The first two seconds, then the same module again from its start.
  lines("OpenMusic(1, 'invert.mod')\nPlayMusic(1)\nWaitPatternPosition(20)\nStopMusic(1)\nWait(100, 1)\n"
        "PlayMusic(1)\nWaitPatternPosition(20)\nStopMusic(1)\n");
  const std::vector<Frame> f = played();
  const size_t span = 2 * 48000;
  ASSERT_GT(f.size(), 2 * span);
  // The second start: where the first second of the first run comes again.
  const std::vector<Frame> head(f.begin(), f.begin() + 48000);
  // The search starts two seconds in, because from the beginning it would find the first run's own
  // opening. All 48000 frames must match exactly, so one sample byte left inverted within that
  // second is enough to make it fail.
  auto again = std::search(f.begin() + span, f.end(), head.begin(), head.end());
  ASSERT_NE(again, f.end()) << "the replay differs from the first run";
}

}  // namespace
