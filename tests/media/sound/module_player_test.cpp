// The module player against the Python model of its sums (module_model.py)
// on modules that make_modules.py writes byte by byte: a module per effect
// of the row table renders the same frames in both. Then the bounds a
// damaged module must keep, jumps, and a replay of the invert loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "media/sound/module_player.h"
#include "support/applet_run.h"

namespace {

using pm_test::quote;
using Bytes = std::vector<uint8_t>;

constexpr int kRate = 48000;

// A state in a block of the size module_init asks for.
struct Module {
  Bytes file;
  std::vector<uint64_t> block;
  ModuleState* state = nullptr;

  bool init(int32_t rate = kRate)
  {
    const size_t size = module_init(nullptr, file.data(), file.size(), rate);
    if (!size) return false;
    block.assign((size + 7) / 8, 0);
    state = reinterpret_cast<ModuleState*>(block.data());
    return module_init(state, file.data(), file.size(), rate) == 1;
  }
  // frames rendered in calls of varying size, as an output's halves come.
  std::vector<int16_t> render(int64_t frames)
  {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    static const int kChunks[] = {960, 1, 4800, 333, 2048, 7};
    int64_t done = 0;
    for (int i = 0; done < frames; i++) {
      const int n = static_cast<int>(std::min<int64_t>(kChunks[i % 6], frames - done));
      module_render(state, out.data() + done * 2, n);
      done += n;
    }
    return out;
  }
};

class ModulePlayer : public pm_test::FolderTest {
 protected:
  ModulePlayer() : FolderTest("pm_module") {}

  void SetUp() override
  {
    FolderTest::SetUp();
    pm_test::RunResult r = run("/usr/bin/python3 " + script("make_modules.py") + " .");
    ASSERT_EQ(r.status, 0) << r.err;
  }

  static std::string script(const char* name) { return quote(pm_test::source_dir() + "/tests/media/sound/" + name); }

  Module load(const std::string& name)
  {
    Module m;
    std::string raw = pm_test::slurp(dir_ / (name + ".mod"));
    m.file.assign(raw.begin(), raw.end());
    return m;
  }

  // The model's frames of each module, the modules split over six processes.
  void model(const std::vector<std::string>& names, int rate, int64_t frames)
  {
    std::string line;
    for (size_t k = 0; k < 6; k++) {
      std::string files;
      for (size_t i = k; i < names.size(); i += 6) files += " " + quote((dir_ / (names[i] + ".mod")).string());
      if (!files.empty())
        line += "/usr/bin/python3 " + script("module_model.py") + " --batch " + std::to_string(rate) + " " +
                std::to_string(frames) + files + " & ";
    }
    // The background runs leave the test folder: their files are absolute.
    pm_test::RunResult r = run(line + "wait");
    ASSERT_EQ(r.status, 0) << r.err;
  }

  std::vector<int16_t> model_frames(const std::string& name)
  {
    std::string raw = pm_test::slurp(dir_ / (name + ".mod.raw"));
    std::vector<int16_t> v(raw.size() / 2);
    std::memcpy(v.data(), raw.data(), v.size() * 2);
    return v;
  }
};

// The first frame where two renderings differ, -1 when none does.
int64_t first_difference(const std::vector<int16_t>& a, const std::vector<int16_t>& b)
{
  if (a.size() != b.size()) return -2;
  for (size_t i = 0; i < a.size(); i++)
    if (a[i] != b[i]) return static_cast<int64_t>(i / 2);
  return -1;
}

bool audible(const std::vector<int16_t>& v)
{
  return std::any_of(v.begin(), v.end(), [](int16_t x) { return x != 0; });
}

TEST_F(ModulePlayer, EveryEffectRendersAsTheModel)
{
  std::vector<std::string> names;
  for (const char* e : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "F"})
    names.push_back(std::string("fx_") + e);
  for (int e = 0; e < 16; e++) names.push_back("fx_E" + std::string(1, "0123456789ABCDEF"[e]));
  // Sixteen rows at speed 6 and a tick more.
  const int64_t frames = 16 * 6 * 960 + 960;
  model(names, kRate, frames);
  for (const std::string& name : names) {
    Module m = load(name);
    ASSERT_TRUE(m.init()) << name;
    const std::vector<int16_t> ours = m.render(frames), want = model_frames(name);
    EXPECT_TRUE(audible(ours)) << name;
    const int64_t at = first_difference(ours, want);
    EXPECT_EQ(at, -1) << name << " differs from frame " << at << ": "
                      << (at >= 0 ? std::to_string(ours[at * 2]) + "/" + std::to_string(ours[at * 2 + 1]) + " vs " +
                                        std::to_string(want[at * 2]) + "/" + std::to_string(want[at * 2 + 1])
                                  : std::string());
  }
}

TEST_F(ModulePlayer, OtherRatesRenderAsTheModel)
{
  // Ticks that are no whole number of frames, and the filter's coefficients.
  const std::vector<std::string> names = {"fx_E0", "fx_F", "fx_4"};
  for (int rate : {22050, 44100}) {
    model(names, rate, rate * 2);
    for (const std::string& name : names) {
      Module m = load(name);
      ASSERT_TRUE(m.init(rate));
      EXPECT_EQ(first_difference(m.render(rate * 2), model_frames(name)), -1) << name << " at " << rate;
    }
  }
}

TEST_F(ModulePlayer, DamagedModulesStayInsideTheirData)
{
  // Ten seconds of each, under the sanitizers: nothing is read or written
  // outside the state and the file.
  for (const char* name : {"sample200", "loop60000", "9ff_short_loop", "b7f_length3", "song_length0",
                           "song_length200", "eff_end"}) {
    Module m = load(name);
    ASSERT_TRUE(m.init()) << name;
    const Bytes before = m.file;
    m.render(10 * kRate);
    EXPECT_EQ(m.file, before) << name << ": the file data stay untouched";
  }
  Module loop = load("loop60000");
  ASSERT_TRUE(loop.init());
  EXPECT_EQ(loop.state->samples[1].loop_length, 0) << "a loop that starts past the sample is none";
  Module zero = load("song_length0"), long_song = load("song_length200");
  ASSERT_TRUE(zero.init());
  ASSERT_TRUE(long_song.init());
  EXPECT_EQ(zero.state->song_length, 1);
  EXPECT_EQ(long_song.state->song_length, 128);
  // Files too short for their patterns are refused.
  for (const char* name : {"cut1100", "cut_patterns"}) {
    Module m = load(name);
    EXPECT_EQ(module_init(nullptr, m.file.data(), m.file.size(), kRate), 0u) << name;
  }
  Module b = load("b7f_length3");
  ASSERT_TRUE(b.init());
  b.render(2 * 6 * 960);
  EXPECT_EQ(module_position(b.state, 2, 0), 0) << "B past the song goes to its start";
  EXPECT_GE(b.state->song_ends, 1);
}

TEST_F(ModulePlayer, JumpsTakeEffectAtTheNextRendering)
{
  Module m = load("fx_D");
  ASSERT_TRUE(m.init());
  m.render(960 * 6 * 3 + 10);
  EXPECT_EQ(module_position(m.state, 2, 0), 1);
  module_position(m.state, 0, 2);
  EXPECT_EQ(module_position(m.state, 2, 0), 1) << "only the next rendering jumps";
  m.render(1);
  EXPECT_EQ(module_position(m.state, 2, 0), 2);
  EXPECT_EQ(module_position(m.state, 1, 0), 0);
  const int32_t ends = m.state->song_ends;
  module_position(m.state, 0, 3);  // the song has three positions
  m.render(1);
  EXPECT_EQ(module_position(m.state, 2, 0), 0);
  EXPECT_EQ(m.state->song_ends, ends + 1);
}

TEST_F(ModulePlayer, AReplayOfTheInvertLoopSoundsAsTheFirst)
{
  Module m = load("invert");
  ASSERT_TRUE(m.init());
  const std::vector<int16_t> first = m.render(5 * kRate);
  ASSERT_TRUE(audible(first));
  ASSERT_EQ(module_init(m.state, m.file.data(), m.file.size(), kRate), 1u);
  EXPECT_EQ(first_difference(m.render(5 * kRate), first), -1);
}

TEST(ModulePeriods, NotesMoveAlongTheirFinetuneRow)
{
  EXPECT_EQ(module_period(428, 0, 0), 428);
  EXPECT_EQ(module_period(856, 8, 0), 907);
  EXPECT_EQ(module_period(856, 8, 1), 856);
  EXPECT_EQ(module_period(428, 0, 40), 113) << "at most entry 35";
  EXPECT_EQ(module_period(999, 0, 0), 113) << "a period outside row 0 is entry 35";
  EXPECT_EQ(module_period(428, 15, 2), 384);
}

}  // namespace
