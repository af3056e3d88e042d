// IsSample, IsMusic and IsModule in the real player, on the sound fixtures of
// tests/media/sound/make_sounds.py (hand-written, sox and ffmpeg files), with
// every loader choice, and on files linked into an applet.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <string>

#include "support/applet_run.h"

namespace {

using pm_test::quote;

// Each test starts with a fresh set of sound fixtures in its own folder, then has the player run a
// script that prints what the identifying functions answer. Expected lines are built by answer()
// in the form DebugPrint gives them, so the tests compare plain text.
class SoundIdentify : public pm_test::AppletTest {
 protected:
  SoundIdentify() : AppletTest("pm_sound_id") {}

  void SetUp() override
  {
    AppletTest::SetUp();
    // The fixtures are written to the current folder of the command, which is the test's dir_, so
    // scripts can name them without a path and a test may delete them freely.
    pm_test::RunResult r =
        run("/usr/bin/python3 " + quote(pm_test::source_dir() + "/tests/media/sound/make_sounds.py") + " .");
    // A fatal failure in SetUp keeps the test body from running, so a broken generator shows its
    // own error text instead of a long list of wrong answers.
    ASSERT_EQ(r.status, 0) << r.err;
  }

  // DebugPrint's text of IsSample and IsMusic, as "IsSample IsMusic name".
  static std::string answer(bool sample, bool music, const std::string& name)
  {
    // The words must match DebugPrint's lower-case booleans and single spaces: answer(false, true,
    // "IFF 8SVX") gives "false true IFF 8SVX". There is no newline; the caller adds it.
    return std::string(sample ? "true" : "false") + " " + (music ? "true" : "false") + " " + name;
  }
};

TEST_F(SoundIdentify, EveryLoaderChoiceOnEveryFixture)
{
  const std::string unknown = answer(false, false, "Unknown");
  const std::string native = answer(true, true, "DirectShow stream");
  const std::string svx = answer(true, true, "IFF 8SVX"), sv16 = answer(true, true, "IFF 16SV");
  const std::string wave = answer(true, true, "RIFF WAVE");
  // One fixture with its expected line for no loader option, for 'inbuilt' and for 'native'. In
  // every row the default equals the inbuilt answer unless that is unknown, and then it equals the
  // native one: 8svx_comp1.iff is unknown to 'inbuilt', so its default is the DirectShow line.
  struct Row {
    const char* file;
    std::string by_default, inbuilt, by_native;
  };
  const Row rows[] = {
      {"8svx_mono.iff", svx, svx, native},
      {"8svx_chan6.iff", svx, svx, native},
      {"8svx_chan2.iff", svx, svx, native},
      {"8svx_chan4.iff", svx, svx, native},
      {"8svx_name_padded.iff", svx, svx, native},
      {"8svx_long_body.iff", svx, svx, native},
      {"8svx_long_body_stereo.iff", svx, svx, native},
      {"sox_mono.8svx", svx, svx, native},
      {"sox_stereo.8svx", svx, svx, native},
      // An empty BODY is music, but no sample.
      {"8svx_empty.iff", answer(false, true, "IFF 8SVX"), answer(false, true, "IFF 8SVX"),
       answer(false, true, "DirectShow stream")},
      {"16sv_empty.iff", answer(false, true, "IFF 16SV"), answer(false, true, "IFF 16SV"),
       answer(false, true, "DirectShow stream")},
      {"16sv_mono.iff", sv16, sv16, native},
      {"16sv_chan6.iff", sv16, sv16, native},
      {"16sv_chan2.iff", sv16, sv16, native},
      {"16sv_chan4.iff", sv16, sv16, native},
      {"16sv_name_padded.iff", sv16, sv16, native},
      {"16sv_long_body.iff", sv16, sv16, native},
      {"16sv_long_body_stereo.iff", sv16, sv16, native},
      // Headers the inbuilt readers leave to the native decoder.
      {"8svx_comp1.iff", native, unknown, native},
      {"16sv_comp1.iff", native, unknown, native},
      {"8svx_vhdr24.iff", native, unknown, native},
      {"16sv_vhdr24.iff", native, unknown, native},
      {"8svx_name_unpadded.iff", native, unknown, native},
      {"16sv_name_unpadded.iff", native, unknown, native},
      {"wave_three_channels.wav", native, unknown, native},
      {"wave_ext16.wav", native, unknown, native},
      {"wave_data_first.wav", native, unknown, native},
      {"sox_s24.wav", native, unknown, native},
      {"sox_f32.wav", native, unknown, native},
      {"sox.aiff", native, unknown, native},
      {"ff.mp3", native, unknown, native},
      {"ff_bare.mp3", native, unknown, native},
      {"ff.ogg", native, unknown, native},
      {"ff.flac", native, unknown, native},
      {"wave_list_odd.wav", wave, wave, native},
      {"wave_fmt18.wav", wave, wave, native},
      {"wave_data_past_end.wav", wave, wave, native},
      {"sox_u8_mono.wav", wave, wave, native},
      {"sox_u8_stereo.wav", wave, wave, native},
      {"sox_s16_mono.wav", wave, wave, native},
      {"sox_s16_stereo.wav", wave, wave, native},
      // "M.K." alone makes a module; the native decoder has its own tracker.
      {"module.mod", answer(false, true, "Protracker"), answer(false, true, "Protracker"), native},
      // Nothing takes them, and none is an error.
      {"8svx_freq0.iff", unknown, unknown, unknown},
      {"16sv_freq0.iff", unknown, unknown, unknown},
      {"wave_freq0.wav", unknown, unknown, unknown},
      {"8svx_chan0size.iff", unknown, unknown, unknown},
      {"16sv_chan0size.iff", unknown, unknown, unknown},
      {"wave_cut_header.wav", unknown, unknown, unknown},
      {"wave_chunk_past_end.wav", unknown, unknown, unknown},
      {"picture_ilbm.iff", unknown, unknown, unknown},
      {"missing.wav", unknown, unknown, unknown},
  };
  // Both strings grow in the same loop, three lines a row in the order default, inbuilt, native.
  // The comparison below relies on that order.
  std::string source, want;
  for (const Row& r : rows) {
    const std::string f = std::string("'") + r.file + "'";
    // The name comes after the second boolean: a call that isn't last in an argument list gives
    // one value, while the last one passes on all its results.
    source += "DebugPrint(IsSample(" + f + "), IsMusic(" + f + "))\n";
    // The inbuilt line asks IsModule in place of IsMusic, so the table also expects it to answer
    // true with the format's name for plain samples such as sox_u8_mono.wav.
    source += "DebugPrint(IsSample(" + f + ", {loader = 'inbuilt'}), IsModule(" + f + ", {loader = 'inbuilt'}))\n";
    source += "DebugPrint(IsSample(" + f + ", {loader = 'native'}), IsMusic(" + f + ", {loader = 'native'}))\n";
    want += r.by_default + "\n" + r.inbuilt + "\n" + r.by_native + "\n";
  }
  // One player run answers for the whole table. From here on, run is this result and hides the
  // fixture's method of that name.
  pm_test::RunResult run = run_tl(source, device() + " -QUIET");
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string got = debug_text();
  EXPECT_EQ(pm_test::reported_error(got), "");
  // Line by line, so that a difference names its file.
  size_t at_got = 0, at_want = 0;
  for (const Row& r : rows) {
    for (const char* loader : {"default", "inbuilt", "native"}) {
      size_t end_got = got.find('\n', at_got), end_want = want.find('\n', at_want);
      // Must be fatal: with npos, at_got would wrap round to 0 and the next line would be compared
      // with the start of the output. The expected text needs no such check, as it has three lines
      // for each row.
      ASSERT_NE(end_got, std::string::npos) << "output ends before " << r.file;
      EXPECT_EQ(got.substr(at_got, end_got - at_got), want.substr(at_want, end_want - at_want))
          << r.file << " " << loader;
      at_got = end_got + 1;
      at_want = end_want + 1;
    }
  }
}

TEST_F(SoundIdentify, LinkedFilesIdentifyWithoutACopyOnDisk)
{
  // Three cases: a WAVE by the default loader, the same by the native one, and an MP3, which the
  // inbuilt readers don't take.
  pm_test::spit(dir_ / "t.tl",
                "DebugPrint(IsSample('song.wav'), IsMusic('song.wav'))\n"
                "DebugPrint(IsSample('song.wav', {loader = 'native'}), IsMusic('song.wav', {loader = 'native'}))\n"
                "DebugPrint(IsSample('song.mp3'), IsMusic('song.mp3'))\n");
  ASSERT_EQ(run(quote(pm_test::pmtlc_path()) + " --chunk -o t.pmc t.tl").status, 0);
  // Each link gives a fixture a new name, so song.wav and song.mp3 exist only inside the applet
  // and never as files in the folder.
  pm_test::RunResult made = run(quote(pm_test::binary_dir() + "/tools/pmapplet") +
                                " --version 7.1 --encoding utf8 --link song.wav=sox_s16_stereo.wav"
                                " --link song.mp3=ff.mp3 t.pmc -o linked.pma");
  ASSERT_EQ(made.status, 0) << made.err;
  // The linked names must not reach the files beside the applet.
  std::filesystem::remove(dir_ / "sox_s16_stereo.wav");
  std::filesystem::remove(dir_ / "ff.mp3");
  std::filesystem::create_directory(dir_ / "tmp");
  // The watch has to be in place before the player starts. Events then queue up in the descriptor,
  // so even a file that was created and deleted again during the run is noticed. Without
  // IN_NONBLOCK the read below would wait forever when nothing had happened.
  int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, (dir_ / "tmp").c_str(), IN_CREATE), 0);
  pm_test::RunResult r = play(device() + " -QUIET -TEMPDIR " + quote((dir_ / "tmp").string()) + " linked.pma");
  char events[4096];
  // With no event queued, read fails with -1; any positive count means at least one entry was
  // created directly in the folder.
  EXPECT_LE(::read(watch, events, sizeof events), 0) << "a file was made in the temporary folder";
  close(watch);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(debug_text(), "true true RIFF WAVE\ntrue true DirectShow stream\ntrue true DirectShow stream\n");
}

}  // namespace
