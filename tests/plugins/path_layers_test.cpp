// Vector paths as layers through the real player, headless, with vecrec as
// the engine (coverage 255 over each buffer it is handed): what a path
// layer keeps, how transforms and the display's scale draw it again, the
// draw style's effects as the layer's, and the style keys of its kind. The
// pictures are SaveSnapshot's, read by PIL.
#include "plugins/vector_engine_support.h"

namespace {

using namespace vector_test;

constexpr const char* kDisplay = R"(
function attr(id, a) return GetAttribute(C('LAYER'), id, C('ATTR' .. a)) end
function snap(file) SaveSnapshot(file, C('SNAPDISPLAY'), C('IMGFMT_PNG')) end
CreateBGPic(5, 40, 30, 0)
CreateDisplay(2, {bgpic = 5, layers = 1, OPTIONS})
SelectDisplay(2)
SetFillStyle(1)
)";

class PathLayers : public VectorEngines {
 protected:
  // Runs source on a 40 x 30 black display with layers (display options
  // added) and returns the engine's DrawPath lines from "fill=" on.
  std::vector<std::string> draws(const std::string& source, const std::string& options = "",
                                 const std::string& variant = "vecrec")
  {
    std::string prelude = kDisplay;
    prelude.replace(prelude.find("OPTIONS"), 7, options);
    std::vector<std::string> out;
    for (const std::string& l : run_engine(prelude + source, variant, {"DrawPath"}))
      out.push_back(l.substr(l.find("fill=")));
    return out;
  }
  std::string last_stream() const
  {
    std::string last;
    for (const std::string& l : call_lines())
      if (l.rfind("GetPathExtents", 0) == 0) last = records(l);
    return last;
  }
};

TEST_F(PathLayers, ALayerKeepsItsOwnJob)
{
  const auto got = draws(R"(
StartPath(1) AddBoxToPath(1, 2, 1, 4, 2)
DrawPath(1, 10, 10, 0xFF0000)
DebugPrint(attr(1, 'TYPE'), attr(1, 'ID'), attr(1, 'XPOS'), attr(1, 'YPOS'), attr(1, 'WIDTH'), attr(1, 'HEIGHT'),
     attr(1, 'RAWXPOS'), attr(1, 'RAWYPOS'))
snap('drawn.png')
-- Later edits of the path and of the styles leave the layer alone.
ClearPath(1) AddBoxToPath(1, 0, 0, 9, 9)
SetLineJoin(C('JOINBEVEL')) SetFillStyle(C('FILLNONE'))
HideLayer(1) ShowLayer(1)
snap('kept.png')
-- A style key draws it again from its own records and style.
SetLayerStyle(1, {linecap = C('CAPROUND')})
snap('again.png')
)");
  EXPECT_EQ(printed(), "49 1 10 10 4 2 12 11\n");
  const std::string box = "........\n.RRRR...\n.RRRR...\n........\n";
  for (const char* file : {"drawn.png", "kept.png", "again.png"}) EXPECT_EQ(rows(file, 11, 10, 8, 4), box) << file;
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].substr(0, got[0].find(" row")), "fill=1 width=1 reserved=0 size=4x2");
  EXPECT_NE(got[1].find("style=0,1,0,0,0,0,10"), std::string::npos) << got[1];
  EXPECT_EQ(last_stream(), "box 2 1 4 2 0 0 0 0:52");
}

TEST_F(PathLayers, TextOfALayerOutlivesItsPath)
{
  // The layer's records hold the engine's vector font, not the path.
  const auto got = draws(R"(
SetFont(C('SANS'), 20)
StartPath(1) MoveTo(1, 0, 20) AddTextToPath(1, 'ab')
DrawPath(1, 10, 10, 0xFF0000)
FreePath(1)
RotateLayer(1, 45)
SetLayerStyle(1, {linejoin = C('JOINROUND')})
DebugPrint(attr(1, 'TYPE'))
)");
  EXPECT_EQ(printed(), "49\n");
  ASSERT_EQ(got.size(), 4u);
  EXPECT_NE(got[3].find("matrix=0.707107,-0.707107,0.707107,0.707107 style=1,"), std::string::npos) << got[3];
  EXPECT_EQ(count_of("CreateVectorFont"), 1);
}

TEST_F(PathLayers, TransformsAndTheDisplayScaleDrawThePathAgain)
{
  const std::string path = "StartPath(1) AddBoxToPath(1, 2, 1, 6, 2)\n";
  // Turned about its anchor, the box's corner (12, 11): drawn flat for the
  // layer's base, then through the matrix.
  // RotateLayer draws a path layer again the same way.
  auto got = draws(path + "DrawPath(1, 10, 10, 0xFF00, {rotate = 90})\nDrawPath(1, 25, 10, 0xFF00)\n"
                          "RotateLayer(2, 90)\nsnap('turned.png')\n");
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[3], got[1]);
  EXPECT_EQ(rows("turned.png", 25, 4, 5, 8), rows("turned.png", 10, 4, 5, 8));
  EXPECT_NE(got[0].find("size=6x2 row=8 dest=0,0 offset=2,1 matrix=1,0,0,1"), std::string::npos) << got[0];
  EXPECT_NE(got[1].find("size=2x6 row=4 dest=0,0 offset=2,1 matrix=-1.83697e-16,-1,1,-1.83697e-16"),
            std::string::npos)
      << got[1];
  EXPECT_EQ(rows("turned.png", 10, 4, 5, 8), ".....\n..GG.\n..GG.\n..GG.\n..GG.\n..GG.\n..GG.\n.....\n");

  // On a display that shows its 40 x 30 picture at 80 x 60 the layer is
  // drawn again at twice the size, its corner at (24, 22); the border
  // follows the scaled picture.
  got = draws(path + "DrawPath(1, 10, 10, 0xFF0000)\nSetLayerBorder(1, 1, 0x0000FF, 1)\nsnap('scaled.png')\n",
              "scalemode = C('SCALEMODE_LAYER'), scalewidth = 80, scaleheight = 60");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_NE(got[1].find("fill=1 width=1 reserved=0 size=12x4 row=12 dest=0,0 offset=2,1 matrix=2,0,0,2"),
            std::string::npos)
      << got[1];
  EXPECT_NE(got[2].find("fill=0 width=2 reserved=0 size=14x6"), std::string::npos) << got[2];
  EXPECT_EQ(rows("scaled.png", 22, 20, 16, 8),
            "................\n"
            ".BBBBBBBBBBBBBB.\n"
            ".BRRRRRRRRRRRRB.\n"
            ".BRRRRRRRRRRRRB.\n"
            ".BRRRRRRRRRRRRB.\n"
            ".BRRRRRRRRRRRRB.\n"
            ".BBBBBBBBBBBBBB.\n"
            "................\n");

  // An engine that leaves the matrix to the host gets the exact corner,
  // and its layer shows what the path drawn without layers shows.
  const std::string turned = "DrawPath(1, 10, 10, 0xFF00, {rotate = 90})\n";
  got = draws(path + turned + "snap('host.png')\nCreateBGPic(6, 40, 30, 0)\nCreateDisplay(3, {bgpic = 6})\n"
                     "SelectDisplay(3)\n" + turned + "snap('plain.png')\n",
              "", "vecrec_flags0");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_NE(got[1].find("size=2x6 row=4 dest=0,5 offset=2,1"), std::string::npos) << got[1];
  EXPECT_EQ(rows("host.png", 10, 4, 5, 9), rows("plain.png", 10, 4, 5, 9));
  EXPECT_EQ(rows("host.png", 10, 4, 5, 9), ".....\n.....\n..GG.\n..GG.\n..GG.\n..GG.\n..GG.\n..GG.\n.....\n");
}

TEST_F(PathLayers, TheDrawStylesEffectsBecomeTheLayers)
{
  const std::string path = "StartPath(1) AddBoxToPath(1, 0, 0, 4, 2)\n";
  const std::string style = "local t = GetLayerStyle(1)\n"
                            "DebugPrint(t.border, t.bordercolor, t.bordersize, t.shadow, t.transparency, t.formstyle)\n";
  // An edge: the layer's border, the path's stroke of twice its size.
  auto got = draws("SetFormStyle(C('EDGE'), 0x0000FF, 2)\n" + path + "DrawPath(1, 10, 10, 0xFF0000)\n" + style +
                   "snap('edge.png')\n");
  EXPECT_EQ(printed(), "1 255 2 0 0 1\n");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].substr(0, got[0].find(" reserved")), "fill=1 width=1");
  EXPECT_EQ(got[1].substr(0, got[1].find(" row")), "fill=0 width=4 reserved=0 size=8x6");
  EXPECT_EQ(rows("edge.png", 7, 7, 10, 8),
            "..........\n.BBBBBBBB.\n.BBBBBBBB.\n.BBRRRRBB.\n.BBRRRRBB.\n.BBBBBBBB.\n.BBBBBBBB.\n..........\n");

  // A thick outline: a one-pixel stroke whose border of the path's colour
  // is the whole picture; the colour's transparency is the layer's.
  got = draws("SetFillStyle(C('FILLNONE'), 5)\n" + path + "DrawPath(1, 10, 10, 0x80FF0000)\n" + style +
              "snap('outline.png')\n");
  EXPECT_EQ(printed(), "1 16711680 2 0 128 1\n");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].substr(0, got[0].find(" reserved")), "fill=0 width=1");
  EXPECT_EQ(got[1].substr(0, got[1].find(" row")), "fill=0 width=4 reserved=0 size=8x6");
  EXPECT_EQ(rows("outline.png", 7, 7, 10, 8),
            "..........\n.rrrrrrrr.\n.rrrrrrrr.\n.rrrrrrrr.\n.rrrrrrrr.\n.rrrrrrrr.\n.rrrrrrrr.\n..........\n");

  // A shadow is the layer's too; the picture is the fill alone.
  got = draws("SetFormStyle(C('SHADOW'), 0x00FF00, 3)\n" + path + "DrawPath(1, 10, 10, 0xFF0000)\n" + style);
  EXPECT_EQ(printed(), "0 0 2 1 0 1\n");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].substr(0, got[0].find(" row")), "fill=1 width=1 reserved=0 size=4x2");
}

TEST_F(PathLayers, StyleKeysOfPathLayers)
{
  auto got = draws(R"(
SetLineJoin(C('JOINROUND')) SetFillRule(C('FILLRULEEVENODD')) SetDash(1.5, 2, 3) SetMiterLimit(4)
StartPath(1) AddBoxToPath(1, 0, 0, 4, 2)
StartPath(3) AddBoxToPath(3, 1, 1, 2, 1)
DrawPath(1, 10, 10, 0xFF0000)
local t = GetLayerStyle(1)
DebugPrint(t.type, t.id, t.color, t.linejoin, t.linecap, t.fillrule, t.dashoffset, t.miterlimit, t.vectorengine,
     t.dashes[0], t.dashes[1], t.fillstyle)
-- Its own table changes nothing; the same engine by another name neither.
SetLayerStyle(1, t)
SetLayerStyle(1, {vectorengine = 'VECREC'})
SetLayerStyle(1, {linejoin = C('JOINBEVEL'), dashes = {}})
SetLayerStyle(1, {miterlimit = 6, dashoffset = 1, dashes = {4}, color = 0xFF00})
SetLayerStyle(1, {id = 3})
ExitOnError(False)
local function try(name, table, layer) SetLayerStyle(layer or 1, table) DebugPrint(name, GetLastError()) end
try('engine', {vectorengine = 'nosuch'})
DebugPrint(GetErrorName(1531))
try('dash type', {dashes = 5})
try('dash entry', {dashes = {1, 'x'}})
try('infinite', {miterlimit = 1e308 * 10})
try('path', {id = 7})
ExitOnError(True)
local u = GetLayerStyle(1)
DebugPrint(u.id, u.color, u.linejoin, u.dashoffset, u.miterlimit, u.dashes[0])
-- Another kind's layer becomes a path layer with the path and its style.
SetFillStyle(C('FILLNONE'))
Box(20, 20, 5, 5, 0x0000FF)
ExitOnError(False)
try('no id', {type = C('VECTORPATH')}, 2)
ExitOnError(True)
SetLayerStyle(2, {type = C('VECTORPATH'), id = 1})
DebugPrint(attr(2, 'TYPE'), attr(2, 'ID'), GetLayerStyle(2).color, GetLayerStyle(2).linejoin)
snap('keys.png')
-- And back: the path layer's states go as a path layer's.
SetLayerStyle(1, {type = C('BOX'), sizex = 3, sizey = 3})
DebugPrint(attr(1, 'TYPE'), attr(1, 'WIDTH'))
)");
  EXPECT_EQ(printed(),
            "49 1 16711680 1 0 1 1.5 4 vecrec.pmp 2 3 1\n"
            "engine 1531\n"
            "Cannot find plugin nosuch.pmp!\n"
            "dash type 1446\n"
            "dash entry 1189\n"
            "infinite 1055\n"
            "path 1393\n"
            "3 65280 2 1 6 4\n"
            "no id 1014\n"
            "49 1 255 0\n"
            "14 3\n");
  // The first drawing, then the three tables that change what it shows.
  ASSERT_EQ(got.size(), 5u);
  const char* const styles[] = {"style=1,0,1,0,1.5,2,4,2,3", "style=2,0,1,0,0,0,4", "style=2,0,1,0,1,1,6,4",
                                "style=2,0,1,0,1,1,6,4", "style=0,0,0,0,0,0,10"};
  for (size_t i = 0; i < got.size(); i++) EXPECT_NE(got[i].find(styles[i]), std::string::npos) << got[i];
  EXPECT_NE(got[3].find("size=2x1"), std::string::npos) << got[3];
  // The converted layer strokes the box in the box layer's colour.
  EXPECT_EQ(got[4].substr(0, got[4].find(" reserved")), "fill=0 width=1");
  EXPECT_EQ(rows("keys.png", 10, 10, 6, 3), "......\n.GG...\n......\n");
  // A stroke of width 1 reaches half a pixel out: 6 x 4 from (19, 19); the
  // box's own outline is gone.
  EXPECT_EQ(rows("keys.png", 18, 18, 8, 8),
            "........\n.BBBBBB.\n.BBBBBB.\n.BBBBBB.\n.BBBBBB.\n........\n........\n........\n");
  EXPECT_NE(printed().find("engine 1531"), std::string::npos);
}

TEST_F(PathLayers, ShapesThroughPathsBecomePathLayers)
{
  const auto got = draws(R"(
ForcePathUse(1)
Box(10, 10, 4, 2, 0xFF0000)
DebugPrint(attr(1, 'TYPE'), attr(1, 'ID'), GetAttribute(C('VECTORPATH'), 0, C('ATTRCOUNT')))
snap('box.png')
)");
  EXPECT_EQ(printed(), "49 0 0\n");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(rows("box.png", 9, 9, 6, 4), "......\n.RRRR.\n.RRRR.\n......\n");
}

}  // namespace
