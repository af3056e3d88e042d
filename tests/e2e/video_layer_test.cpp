// Engine videos on layers through the real player, headless, on CDXL files
// tests/media/make_cdxl.py writes with the pictures they hold: what
// SaveSnapshot writes of a layered display (read by PIL) with a video layer
// under and over brush layers, after its end, paused and sought; the
// video-layer commands' codes and GetAttribute's LAYER answers; the ways a
// video layer goes while it plays; the volume of a layer video on SDL's disk
// driver; and, in the test player with its fake display adapter, a video
// drawn through the picture's on-screen sprite list.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/brush_support.h"
#include "e2e/cdxl_support.h"
#include "support/video_fixtures.h"

namespace {

using brush_test::Argb;

// The display: 40 x 20 of one colour with layers; brush 3 a 6 x 6 red square.
constexpr int kWidth = 40, kHeight = 20;
constexpr uint32_t kBackground = 0xFF203040u, kRed = 0xFFFF0000u;
constexpr const char* kPrelude = R"(
function C(n) return GetConstant('#' .. n) end
function LA(id, attr) return GetAttribute(C('LAYER'), id, C('ATTR' .. attr)) end
function snap(file) SaveSnapshot(file, C('SNAPDISPLAY'), C('IMGFMT_PNG')) end
function try(label, f, ...) f(unpack(arg)) DebugPrint(label, GetLastError()) end
ends = 0
InstallEventHandler({OnVideoEnd = function(m) ends = ends + 1 end})
function to_end() while ends == 0 do WaitEvent() end ends = 0 end
ExitOnError(0)
CreateBGPic(5, 40, 20, 0x203040)
CreateDisplay(2, {bgpic = 5, layers = 1})
SelectDisplay(2)
CreateBrush(3, 6, 6, 0xFF0000)
)";

// A picture of the display: rectangles painted in order over the background.
struct Painted {
  const Argb* picture;  // NULL: a red square of 6 x 6
  int x, y;
};

class VideoLayers : public brush_test::BrushTest, public cdxl_test::CdxlFiles {
 protected:
  VideoLayers() : CdxlFiles(dir_) { env_ += "SDL_AUDIODRIVER=dummy "; }
  void SetUp() override
  {
    BrushTest::SetUp();
    // 25 pictures of 16 x 8 in 16 colours, 2.115 s.
    make("v.cdxl", "--frames 25 --width 16 --height 8 --planes 4 --chunk 13000 --expect want");
  }
  std::string printed(const std::string& lines) { return ok(kPrelude + lines); }
  Argb frame(int k) { return expected("want", k, 16, 8); }
  static Argb model(const std::vector<Painted>& stack)
  {
    Argb out{kWidth, kHeight, std::vector<uint32_t>(kWidth * kHeight, kBackground)};
    for (const Painted& p : stack) {
      const int w = p.picture ? p.picture->width : 6, h = p.picture ? p.picture->height : 6;
      for (int y = std::max(p.y, 0); y < std::min(p.y + h, kHeight); y++)
        for (int x = std::max(p.x, 0); x < std::min(p.x + w, kWidth); x++)
          out.words[y * kWidth + x] = p.picture ? p.picture->at(x - p.x, y - p.y) : kRed;
    }
    return out;
  }
  Argb snapshot(const std::string& file) { return pil((dir_ / file).string(), "opaque"); }
  static void has(const std::string& text, const std::string& line)
  {
    EXPECT_NE(text.find(line + "\n"), std::string::npos) << "missing \"" << line << "\" in\n" << text;
  }
  static std::string code(const std::string& label, ErrorCode c) { return label + " " + std::to_string(c); }
};

TEST_F(VideoLayers, AVideoLayerBetweenBrushLayersPlaysToItsEnd)
{
  const std::string text = printed(R"(
DisplayBrush(3, 0, 0)
OpenVideo(1, 'v.cdxl')
try('play', PlayVideo, 1, 2, 3, {uselayer = 1})
DisplayBrush(3, 15, 5)
DebugPrint('playing', LA(2, 'PLAYING'), LA(2, 'TYPE') == C('VIDEO'))
to_end()
snap('end.png')
DebugPrint('ended', LA(2, 'PLAYING'), LA(2, 'PAUSED'), LA(2, 'POSITION') > 1900)
try('again', PlayLayer, 2)
to_end()
snap('again.png')
)");
  has(text, "play 0");
  has(text, "playing 1 1");
  has(text, "ended 0 0 1");
  has(text, "again 0");
  const Argb last = frame(24);
  const Argb want = model({{nullptr, 0, 0}, {&last, 2, 3}, {nullptr, 15, 5}});
  EXPECT_EQ(snapshot("end.png"), want);
  EXPECT_EQ(snapshot("again.png"), want);
}

TEST_F(VideoLayers, InsertedFrameLayersShowTheirPictureAndPlayInPlace)
{
  // A frame layer at time 0 shows the second picture, as grabs by time do.
  const std::string text = printed(R"(
OpenVideo(1, 'v.cdxl')
DisplayBrush(3, 0, 0)
try('insert', InsertLayer, 1, C('VIDEO'), 1, 2, 3)
snap('inserted.png')
try('seek', SeekLayer, 1, 1000)
DebugPrint('sought', LA(1, 'POSITION'), LA(1, 'PLAYING'))
snap('sought.png')
try('frame', DisplayVideoFrame, 1, 20, 10, 0)
snap('frame.png')
try('play', PlayLayer, 1)
to_end()
snap('end.png')
)");
  has(text, "insert 0");
  has(text, "seek 0");
  has(text, "sought 1000 0");
  has(text, "frame 0");
  has(text, "play 0");
  const Argb first = frame(1), eleventh = frame(11), last = frame(24);
  EXPECT_EQ(snapshot("inserted.png"), model({{&first, 2, 3}, {nullptr, 0, 0}}));
  EXPECT_EQ(snapshot("sought.png"), model({{&eleventh, 2, 3}, {nullptr, 0, 0}}));
  // The video a layer shows already gives the new layer a private copy.
  EXPECT_EQ(snapshot("frame.png"), model({{&eleventh, 2, 3}, {nullptr, 0, 0}, {&first, 20, 10}}));
  EXPECT_EQ(snapshot("end.png"), model({{&last, 2, 3}, {nullptr, 0, 0}, {&first, 20, 10}}));
}

TEST_F(VideoLayers, PausedLayerSeeksAndResumes)
{
  const std::string text = printed(R"(
OpenVideo(1, 'v.cdxl')
PlayVideo(1, 2, 3, {uselayer = 1})
try('pause', PauseLayer, 1)
DebugPrint('paused', LA(1, 'PAUSED'), LA(1, 'PLAYING'))
try('seek', SeekLayer, 1, 1000)
DebugPrint('at', LA(1, 'POSITION'))
snap('sought.png')
try('resume', ResumeLayer, 1)
DebugPrint('resumed', LA(1, 'PLAYING'), LA(1, 'PAUSED'))
to_end()
snap('end.png')
)");
  has(text, "pause 0");
  has(text, "paused 1 0");
  has(text, "seek 0");
  has(text, "at 1000");
  has(text, "resume 0");
  has(text, "resumed 1 0");
  const Argb eleventh = frame(11), last = frame(24);
  EXPECT_EQ(snapshot("sought.png"), model({{&eleventh, 2, 3}}));
  EXPECT_EQ(snapshot("end.png"), model({{&last, 2, 3}}));
}

TEST_F(VideoLayers, CommandsAndAttributesOfVideoLayers)
{
  pm_test::VideoFixtures files(dir_);
  files.make("h264.mp4");
  const std::string text = printed(R"(
OpenVideo(1, 'v.cdxl')
DisplayBrush(3, 0, 0)
InsertLayer(0, C('VIDEO'), 1, 2, 3)
DebugPrint('attrs', LA(2, 'NUMFRAMES'), LA(2, 'DURATION'), LA(2, 'FORMAT'), LA(2, 'CANSEEK'), LA(2, 'PLAYING'),
           LA(2, 'PAUSED'), LA(2, 'POSITION'), LA(2, 'WIDTH'), LA(2, 'HEIGHT'))
try('stop stopped', StopLayer, 2)
try('pause stopped', PauseLayer, 2)
try('resume stopped', ResumeLayer, 2)
try('seek range', SeekLayer, 2, 2115)
try('seek negative', SeekLayer, 2, -1)
try('brush layer', PlayLayer, 1)
try('out of range', PlayLayer, 3)
try('brush duration', GetAttribute, C('LAYER'), 1, C('ATTRDURATION'))
try('volume', SetLayerVolume, 2, '50%')
PlayLayer(2)
try('play playing', PlayLayer, 2)
try('resume playing', ResumeLayer, 2)
try('stop', StopLayer, 2)
DebugPrint('stopped', LA(2, 'PLAYING'))
OpenVideo(4, 'h264.mp4')
try('native insert', InsertLayer, 0, C('VIDEO'), 4, 0, 0)
try('native uselayer', PlayVideo, 4, 0, 0, {uselayer = 1})
try('native frame', DisplayVideoFrame, 4, 0, 0, 0)
DebugPrint('layers', GetAttribute(C('DISPLAY'), 2, C('ATTRLAYERS')))
)");
  has(text, "attrs 25 2115 CDXL 1 0 0 0 16 8");
  has(text, code("stop stopped", ERR_VIDSTOPPED));
  has(text, code("pause stopped", ERR_VIDNOTPLAYING));
  has(text, code("resume stopped", ERR_VIDNOTPAUSED));
  has(text, code("seek range", ERR_SEEKRANGE));
  has(text, code("seek negative", ERR_SEEKRANGE));
  has(text, code("brush layer", ERR_BADLAYERTYPE));
  has(text, code("out of range", ERR_LAYERRANGE));
  has(text, code("brush duration", ERR_BADLAYERTYPE));
  has(text, "volume 0");
  has(text, code("play playing", ERR_VIDPLAYING));
  has(text, code("resume playing", ERR_VIDNOTPAUSED));
  has(text, "stop 0");
  has(text, "stopped 0");
  has(text, code("native insert", ERR_VIDEOLAYERDRV));
  has(text, code("native uselayer", ERR_VIDEOLAYERDRV));
  has(text, code("native frame", ERR_VIDEOLAYERDRV));
  has(text, "layers 2");
  const std::string report = failure(std::string(kPrelude) + "OpenVideo(4, 'h264.mp4')\nExitOnError(1)\n"
                                     "InsertLayer(0, C('VIDEO'), 4, 0, 0)\n");
  EXPECT_NE(report.find("Video layers are only supported by Pantomime's platform independent video renderer!"),
            std::string::npos)
      << report;
}

// Each way a playing video layer can go stops the video (a layer made
// another kind too); a video closed while a layer shows it goes with its
// layer. ASan watches the frames the
// threads queued meanwhile.
TEST_F(VideoLayers, PlayingVideoLayersThatGo)
{
  const std::string text = printed(R"(
OpenVideo(1, 'v.cdxl')
PlayVideo(1, 0, 0, {uselayer = 1})
Wait(5)
try('remove', RemoveLayer, 1)
DebugPrint('removed', IsVideoPlaying(1), GetAttribute(C('DISPLAY'), 2, C('ATTRLAYERS')))
PlayVideo(1, 0, 0, {uselayer = 1})
Wait(5)
try('disable', DisableLayers)
DebugPrint('disabled', IsVideoPlaying(1))
EnableLayers()
RemoveLayer(1)
PlayVideo(1, 0, 0, {uselayer = 1})
CloseVideo(1)
DebugPrint('closed', GetAttribute(C('VIDEO'), 0, C('ATTRCOUNT')), LA(1, 'PLAYING'))
Wait(5)
RemoveLayer(1)
DebugPrint('purged', GetAttribute(C('VIDEO'), 0, C('ATTRCOUNT')))
OpenVideo(1, 'v.cdxl')
InsertLayer(0, C('VIDEO'), 1, 0, 0) SeekLayer(1, 500) RemoveLayer(1)
DebugPrint('seek then remove', GetAttribute(C('DISPLAY'), 2, C('ATTRLAYERS')))
PlayVideo(1, 0, 0, {uselayer = 1})
Wait(5)
try('made a brush', SetLayerStyle, 1, {type = C('BRUSH'), id = 3})
DebugPrint('brush', IsVideoPlaying(1), LA(1, 'TYPE'))
Wait(5)
PlayVideo(1, 0, 0, {uselayer = 1})
)");
  has(text, "remove 0");
  has(text, "removed false 0");
  has(text, "disable 0");
  has(text, "disabled false");
  has(text, "closed 1 1");
  has(text, "purged 0");
  has(text, "seek then remove 0");
  has(text, "made a brush 0");
  has(text, "brush false 3");  // OBJ_BRUSH
}

TEST_F(VideoLayers, LayerVolumeReachesTheDiskDriver)
{
  make("s.cdxl", "--frames 25 --width 16 --height 8 --planes 4 --chunk 13000 --sound 400");
  const std::string out = (dir_ / "out.raw").string();
  const auto peak_with = [&](const std::string& volume) {
    std::filesystem::remove(out);
    const std::string saved = env_;
    env_ += "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + pm_test::quote(out) + " ";
    printed("OpenVideo(1, 's.cdxl')\nInsertLayer(0, C('VIDEO'), 1, 0, 0)\n" + volume + "PlayLayer(1)\nto_end()\n");
    env_ = saved;
    const std::string raw = pm_test::slurp(out);
    std::vector<int16_t> s(raw.size() / 2);
    if (!s.empty()) std::memcpy(s.data(), raw.data(), s.size() * 2);
    int p = 0;
    for (int16_t v : s) p = std::max(p, std::abs(int(v)));
    return p;
  };
  const int full = peak_with("SetLayerVolume(1, 100)\n");
  ASSERT_GT(full, 10000);
  // "50%" is 32, as SetVideoVolume takes it.
  EXPECT_NEAR(double(peak_with("SetLayerVolume(1, '50%')\n")) / full, 0.450, 0.01);
  EXPECT_EQ(peak_with("SetLayerVolume(1, 0)\n"), 0);
}

// The fake display adapter prints every blit; a video it shows is drawn
// into its picture's sprite list, which the display's snapshot composes.
TEST_F(VideoLayers, UnderADisplayAdapterAVideoIsASpriteListEntry)
{
  const std::string applet = compile_tl(std::string(kPrelude) + R"(
OpenDisplay(2)
DisableLayers()
OpenVideo(1, 'v.cdxl')
DebugPrint('<<')
PlayVideo(1, 2, 3)
to_end()
snap('ended.png')
StopVideo(1)
snap('stopped.png')
DebugPrint('>>')
)");
  std::filesystem::remove(dir_ / "debug.txt");
  pm_test::RunResult r = run("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
                             "PM_FAKE_DISPLAY_ADAPTER=0 " + env_ +
                             pm_test::quote(pm_test::binary_dir() + "/pantomime_testplayer") + " " + device() +
                             " -QUIET " + pm_test::quote(applet));
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string text = debug_text();
  const std::string between = text.substr(text.find("<<"), text.find(">>") - text.find("<<"));
  int frames = 0;
  for (size_t at = 0; (at = between.find("BltBitMap(#2, 0,0 -> 2,3 16x8", at)) != std::string::npos; at++) frames++;
  EXPECT_GE(frames, 2) << between;
  EXPECT_LE(frames, 25) << between;
  const Argb last = frame(24);
  EXPECT_EQ(snapshot("ended.png"), model({{&last, 2, 3}}));
  EXPECT_EQ(snapshot("stopped.png"), model({}));
}

}  // namespace
