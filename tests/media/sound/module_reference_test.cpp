// The module player against two other players of the format, xmp and
// openmpt123, on modules make_modules.py writes. They differ from ours by
// design in what is not compared: their clock is the PAL one (ours runs
// 0.9 % sharp), they pan voices 0 and 3 left, they start without our silent
// tick, they interpolate and scale volumes their own way. What must agree:
// the timing of rows under the row and song effects (tick effects are the
// model's business, module_player_test.cpp), the pitch ratio of the clocks,
// and the loudness envelope of each side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "media/sound/module_player.h"
#include "support/applet_run.h"

namespace {

using pm_test::quote;

constexpr int kRate = 48000;
constexpr int kLeadFrames = 960;  // our one silent tick before the first row

struct Stereo {
  std::vector<int16_t> left, right;
};

Stereo split(const int16_t* interleaved, size_t frames)
{
  Stereo s;
  for (size_t i = 0; i < frames; i++) {
    s.left.push_back(interleaved[2 * i]);
    s.right.push_back(interleaved[2 * i + 1]);
  }
  return s;
}

// Frames where sound begins after at least 1000 frames of near silence.
std::vector<int64_t> onsets(const Stereo& s)
{
  std::vector<int64_t> out;
  int64_t quiet = 1000;
  for (size_t i = 0; i < s.left.size(); i++) {
    const bool loud = std::abs(s.left[i]) > 300 || std::abs(s.right[i]) > 300;
    if (loud && quiet >= 1000) out.push_back(static_cast<int64_t>(i));
    quiet = loud ? 0 : quiet + 1;
  }
  return out;
}

std::vector<int64_t> intervals(const std::vector<int64_t>& at)
{
  std::vector<int64_t> d;
  for (size_t i = 1; i < at.size(); i++) d.push_back(at[i] - at[i - 1]);
  return d;
}

// Hz from the rising zero crossings of one side over its frames.
double frequency(const std::vector<int16_t>& v)
{
  int64_t first = -1, last = -1, count = 0;
  for (size_t i = 1; i < v.size(); i++)
    if (v[i - 1] < 0 && v[i] >= 0) {
      if (first < 0) first = static_cast<int64_t>(i);
      last = static_cast<int64_t>(i);
      count++;
    }
  return count > 1 ? (count - 1) * double(kRate) / double(last - first) : 0;
}

// The RMS of each 10 ms window.
std::vector<double> envelope(const std::vector<int16_t>& v, size_t from, double scale)
{
  std::vector<double> e;
  for (size_t at = from; at + 480 <= v.size(); at += 480) {
    double sum = 0;
    for (size_t i = at; i < at + 480; i++) sum += double(v[i]) * v[i];
    e.push_back(std::sqrt(sum / 480) * scale);
  }
  return e;
}

double correlation(std::vector<double> a, std::vector<double> b)
{
  const size_t n = std::min(a.size(), b.size());
  a.resize(n);
  b.resize(n);
  double ma = 0, mb = 0;
  for (size_t i = 0; i < n; i++) {
    ma += a[i];
    mb += b[i];
  }
  ma /= double(n);
  mb /= double(n);
  double sab = 0, saa = 0, sbb = 0;
  for (size_t i = 0; i < n; i++) {
    sab += (a[i] - ma) * (b[i] - mb);
    saa += (a[i] - ma) * (a[i] - ma);
    sbb += (b[i] - mb) * (b[i] - mb);
  }
  return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0;
}

class ModuleReference : public pm_test::FolderTest {
 protected:
  ModuleReference() : FolderTest("pm_modref") {}

  void SetUp() override
  {
    FolderTest::SetUp();
    pm_test::RunResult r = run("/usr/bin/python3 " +
                               quote(pm_test::source_dir() + "/tests/media/sound/make_modules.py") + " .");
    ASSERT_EQ(r.status, 0) << r.err;
  }

  // Our frames of the module.
  Stereo ours(const std::string& name, int64_t frames)
  {
    std::string raw = pm_test::slurp(dir_ / (name + ".mod"));
    std::vector<uint8_t> file(raw.begin(), raw.end());
    std::vector<uint64_t> block((module_init(nullptr, file.data(), file.size(), kRate) + 7) / 8);
    auto* m = reinterpret_cast<ModuleState*>(block.data());
    EXPECT_EQ(module_init(m, file.data(), file.size(), kRate), 1u) << name;
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    module_render(m, out.data(), static_cast<int>(frames));
    return split(out.data(), static_cast<size_t>(frames));
  }

  Stereo raw_file(const std::string& file, size_t skip)
  {
    std::string raw = pm_test::slurp(dir_ / file);
    if (raw.size() < skip) return {};
    return split(reinterpret_cast<const int16_t*>(raw.data() + skip), (raw.size() - skip) / 4);
  }

  // One pass of the song by xmp (PAL timing, nearest samples, full panning).
  Stereo xmp(const std::string& name)
  {
    pm_test::RunResult r = run("xmp --norc --nocmd -q -d file -f 48000 -i nearest -P 100 -p 100 -o " +
                               quote(name + ".xmp.raw") + " " + quote(name + ".mod"));
    EXPECT_EQ(r.status, 0) << r.err;
    return raw_file(name + ".xmp.raw", 0);
  }

  // openmpt123's rendering, 16-bit: its WAVE file's data after the header;
  // as xmp's, with full panning, nearest samples and no dither noise.
  Stereo openmpt(const std::string& name)
  {
    pm_test::RunResult r = run("openmpt123 -q --render --force --samplerate 48000 --no-float --stereo 200 "
                               "--filter 1 --dither 0 " + quote(name + ".mod"));
    EXPECT_EQ(r.status, 0) << r.err;
    std::string wav = pm_test::slurp(dir_ / (name + ".mod.wav"));
    size_t data = wav.find("data");
    return data == std::string::npos ? Stereo{} : raw_file(name + ".mod.wav", data + 8);
  }
};

TEST_F(ModuleReference, RowsComeAtTheSameIntervalsUnderTheRowAndSongEffects)
{
  // openmpt123 keeps the old tempo for the rest of the tick in which an F
  // sets a new one: the rows of onset_F that change it (125 to 150, then to
  // 80) last that tick's difference longer there.
  struct TempoRow {
    size_t interval;
    int64_t old_tick, new_tick;
  };
  const std::vector<TempoRow> tempo_rows = {{5, 960, 800}, {8, 800, 1500}};
  for (const char* name : {"onset_F", "onset_B", "onset_D", "onset_E6", "onset_EE"}) {
    const std::vector<int64_t> mine = intervals(onsets(ours(name, 12 * kRate)));
    for (const char* player : {"xmp", "openmpt123"}) {
      const bool mpt = player[0] == 'o';
      const std::vector<int64_t> other = intervals(onsets(mpt ? openmpt(name) : xmp(name)));
      ASSERT_GE(other.size(), 5u) << name << " " << player;
      ASSERT_GE(mine.size(), other.size()) << name;
      for (size_t i = 0; i < other.size(); i++) {
        int64_t want = mine[i];
        if (mpt && std::string(name) == "onset_F")
          for (const TempoRow& t : tempo_rows)
            if (t.interval == i) want += t.old_tick - t.new_tick;
        EXPECT_NEAR(other[i], want, 24) << name << " " << player << " interval " << i;
      }
    }
  }
}

TEST_F(ModuleReference, TonesStandInTheRatioOfTheClocks)
{
  const Stereo mine = ours("sine", 2 * kRate);
  const double f = frequency(std::vector<int16_t>(mine.left.begin() + kRate / 2, mine.left.end()));
  EXPECT_NEAR(f, 261.2878, 0.1);
  for (const Stereo& theirs : {xmp("sine"), openmpt("sine")}) {
    // Voice 1 is on their right.
    const double g = frequency(std::vector<int16_t>(theirs.right.begin() + kRate / 2,
                                                    theirs.right.begin() + std::min<size_t>(theirs.right.size(), 2 * kRate)));
    EXPECT_NEAR(g, 258.97, 0.1);
    EXPECT_NEAR(f / g, 1.0090, 0.001);
  }
}

TEST_F(ModuleReference, LoudnessFollowsTheSameEnvelopePerSide)
{
  // Five seconds: inside one pass of each song, before the others end it.
  for (const char* name : {"envelope", "rows", "onset_E6", "onset_EE"}) {
    const Stereo mine = ours(name, 5 * kRate);
    for (const Stereo& theirs : {xmp(name), openmpt(name)}) {
      // Their left is our right; their volume 64 is our 63.
      const std::vector<double> pairs[2][2] = {
          {envelope(mine.left, kLeadFrames, 1), envelope(theirs.right, 0, 63.0 / 64)},
          {envelope(mine.right, kLeadFrames, 1), envelope(theirs.left, 0, 63.0 / 64)}};
      for (const auto& side : pairs) {
        const double loudest = *std::max_element(side[0].begin(), side[0].end());
        if (loudest == 0) {
          EXPECT_LT(*std::max_element(side[1].begin(), side[1].end()), 10) << name << ": a side we leave silent";
          continue;
        }
        EXPECT_GE(correlation(side[0], side[1]), 0.98) << name;
      }
    }
  }
}

}  // namespace
