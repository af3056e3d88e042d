#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/applet/applet_reader.h"
#include "core/applet/applet_state.h"
#include "core/applet/declared_objects.h"
#include "core/auxlib/auxlib.h"
#include "core/error/error.h"
#include "core/runtime/run_records.h"
#include "core/runtime/runtime_tags.h"
#include "base/mem.h"
#include "core/vm/vm.h"

namespace {

std::vector<std::string> g_calls;
ErrorCode g_fail = ERR_NONE;

std::string dump(VmState* vm, int index);

std::string dump_table(VmState* vm, int index)
{
  if (index < 0) index = vm_get_top(vm) + index + 1;
  std::vector<std::string> items;
  vm_push_nil(vm);
  while (vm_next(vm, index)) {
    items.push_back(dump(vm, -2) + "=" + dump(vm, -1));
    vm_set_top(vm, -2);
  }
  std::sort(items.begin(), items.end());
  std::string out = "{";
  for (size_t i = 0; i < items.size(); i++) out += (i ? "," : "") + items[i];
  return out + "}";
}

std::string dump(VmState* vm, int index)
{
  switch (vm_type(vm, index)) {
    case VM_TNUMBER: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.14g", vm_to_number(vm, index));
      return buf;
    }
    case VM_TSTRING: return std::string("'") + vm_to_string(vm, index) + "'";
    case VM_TTABLE: return dump_table(vm, index);
    default: return "?";
  }
}

template <const char* Name>
int fake(VmState* vm)
{
  std::string call = Name;
  call += "(";
  for (int i = 1; i <= vm_get_top(vm); i++) call += (i > 1 ? ", " : "") + dump(vm, i);
  g_calls.push_back(call + ")");
  return g_fail;
}
constexpr char kBrush[] = "LoadBrush", kBgpic[] = "LoadBGPic", kAnim[] = "LoadAnim",
               kSample[] = "LoadSample", kFile[] = "OpenFile", kFont[] = "OpenFont",
               kMenu[] = "CreateMenu", kButton[] = "CreateButton", kKey[] = "CreateKeyDown",
               kDisplay[] = "CreateDisplay", kSprite[] = "LoadSprite";
const CommandTable kFakes[] = {
    {kBrush, fake<kBrush>},   {kBgpic, fake<kBgpic>},   {kAnim, fake<kAnim>},
    {kSample, fake<kSample>}, {kFile, fake<kFile>},     {kFont, fake<kFont>},
    {kMenu, fake<kMenu>},     {kButton, fake<kButton>}, {kKey, fake<kKey>},
    {kDisplay, fake<kDisplay>}, {kSprite, fake<kSprite>}, {nullptr, nullptr},
};

class Preload : public ::testing::Test {
protected:
  void SetUp() override
  {
    startup_state_reset();
    g_calls.clear();
    g_fail = ERR_NONE;
    vm_ = vm_open();
    ASSERT_NE(vm_, nullptr);
    o_ = static_cast<RunOptions*>(mem_alloc(sizeof(RunOptions), 1));
    a_ = static_cast<AppletRecord*>(mem_alloc(sizeof(AppletRecord), 1));
    std::snprintf(o_->script_path, sizeof o_->script_path, "/apps/game.pma");
    a_->display_request.screen_width = a_->display_request.screen_height = -1;
    a_->display_request.screen_depth = -1;
    runtime_tags_reset();
    runtime_publish_records(vm_, o_, a_);
    vm_push_value(vm_, VM_GLOBALS_INDEX);
    register_commands(vm_, nullptr, kFakes, 0);
    vm_set_top(vm_, 0);
  }
  void TearDown() override
  {
    applet_record_free_contents(a_);
    vm_close(vm_);
    mem_free(o_);
    mem_free(a_);
  }
  DeclaredObject* add(uint32_t kind, int id, const std::string& file, uint32_t line)
  {
    auto* d = new DeclaredObject;
    d->kind = kind;
    d->id = id;
    d->file_name = file;
    d->line = line;
    backfill_reset(&d->display.backfill);
    DeclaredObject** tail = &a_->declared_objects;
    while (*tail) tail = &(*tail)->next;
    *tail = d;
    return d;
  }
  std::vector<std::string> displays() const
  {
    std::vector<std::string> v;
    for (const auto& c : g_calls)
      if (c.rfind("CreateDisplay", 0) == 0) v.push_back(c);
    return v;
  }
  VmState* vm_ = nullptr;
  RunOptions* o_ = nullptr;
  AppletRecord* a_ = nullptr;
};

const char* kDefaultDisplay =
    "CreateDisplay(1, {'backfill'={'hidetitlebar'=0},'color'=0,'desktop'=0,'fillstyle'=1,"
    "'height'=480,'mode'='windowed','orientation'=0,'scrdepth'=-1,'scrheight'=-1,"
    "'scrwidth'=-1,'title'='Pantomime','width'=640,'x'=-100000,'y'=-100000})";

TEST_F(Preload, WithoutDisplaysOneDefaultWindow)
{
  ASSERT_EQ(preload_declared_objects(vm_, o_, a_), ERR_NONE);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0], kDefaultDisplay);
  EXPECT_EQ(a_->declared_objects, nullptr);  // freed after preloading
  EXPECT_EQ(runtime_preloading(), 0);
}

TEST_F(Preload, OptionTablesOfEachKind)
{
  DeclaredObject* b = add(DECL_BRUSH, 2, "a.png", 3);
  b->value = 0xFF00FF;
  b->flags = 1;
  b->brush.width = 10;
  b->brush.global_alpha = 128;
  b->brush.display = 2;
  b->loader = "inbuilt";
  DeclaredObject* bg = add(DECL_BGPIC, 1, "bg.png", 4);
  bg->bgpic.fill_style = 3;
  bg->bgpic.texture_brush = 9;
  DeclaredObject* an = add(DECL_ANIM, 5, "x.gif", 5);
  an->anim.frames = 4;
  an->anim.fpr = 2;
  an->flags = 2;
  add(DECL_SAMPLE, 1, "s.wav", 6);
  add(DECL_FILE, 3, "data.txt", 7)->adapter = "zip";
  DeclaredObject* font = add(DECL_FONT, 1, "sans.ttf", 8);
  font->value = 24;
  font->flags = 0x20001;
  DeclaredObject* btn = add(DECL_BUTTON, 7, "", 9);
  btn->button[0] = 1, btn->button[1] = 2, btn->button[2] = 30, btn->button[3] = 40;
  add(DECL_KEY, 8, "ESC", 10);
  DeclaredObject* menu = add(DECL_MENU, 1, "", 11);
  MenuItemRecord file;
  file.label = "File";
  MenuItemRecord quit;
  quit.label = "Quit";
  quit.id = "quit";
  quit.flags = 4;
  file.submenu.push_back(quit);
  menu->menu.push_back(file);
  ASSERT_EQ(preload_declared_objects(vm_, o_, a_), ERR_NONE);
  std::vector<std::string> want = {
      "LoadBrush(2, 'a.png', {'display'=2,'globalalpha'=128,'hardware'=0,'height'=0,"
      "'loadalpha'=1,'loader'='inbuilt','scaleheight'=0,'scalewidth'=0,'smoothscale'=0,"
      "'transparency'=16711935,'width'=10,'x'=0,'y'=0})",
      "LoadBGPic(1, 'bg.png', {'fillstyle'=3,'scaleheight'=0,'scalewidth'=0,'smoothscale'=0,"
      "'texturebrush'=9,'texturex'=0,'texturey'=0})",
      "LoadAnim(5, 'x.gif', {'deinterlace'=0,'fpr'=2,'frames'=4,'fromdisk'=0,'height'=0,"
      "'loadtransparency'=1,'skiploopframes'=0,'width'=0,'x'=0,'y'=0})",
      "LoadSample(1, 's.wav')",
      "OpenFile(3, 'data.txt', 1005, {'adapter'='zip'})",
      "OpenFont(1, 'sans.ttf', 24, {'engine'=1,'usepoints'=1})",
      "CreateButton(7, 1, 2, 30, 40)",
      "CreateKeyDown(8, 'ESC')",
      "CreateMenu(1, {0={'flags'=0,'hotkey'='','id'='',0='File',"
      "1={0={'flags'=4,'hotkey'='','id'='quit',0='Quit'}}}})",
  };
  ASSERT_GE(g_calls.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) EXPECT_EQ(g_calls[i], want[i]);
  // Displays come last, and the background picture 1 becomes display 1's.
  ASSERT_EQ(displays().size(), 1u);
  EXPECT_NE(displays()[0].find("'bgpic'=1"), std::string::npos) << displays()[0];
}

TEST_F(Preload, SharedLoadsOfTheSameFile)
{
  add(DECL_BRUSH, 1, "Same.PNG", 1);
  add(DECL_BRUSH, 2, "same.png", 2)->flags = 1;  // loads the alpha channel
  add(DECL_BRUSH, 3, "same.png", 3)->brush.scale_width = 5;  // other scaling: its own load
  ASSERT_EQ(preload_declared_objects(vm_, o_, a_), ERR_NONE);
  ASSERT_GE(g_calls.size(), 3u);
  EXPECT_NE(g_calls[0].find("'cache'='Same.PNG'"), std::string::npos) << g_calls[0];
  EXPECT_NE(g_calls[0].find("'cachealpha'=1"), std::string::npos) << g_calls[0];
  EXPECT_NE(g_calls[1].find("'cachedload'='same.png'"), std::string::npos) << g_calls[1];
  EXPECT_EQ(g_calls[2].find("cache"), std::string::npos) << g_calls[2];
}

TEST_F(Preload, LinkedDataBecomesALinkedFileName)
{
  DeclaredObject* b = add(DECL_BRUSH, 1, "pic.png", 1);
  b->data_offset = 100;
  b->data_size = 20;
  applet_source().applet_offset = 1000;
  ASSERT_EQ(preload_declared_objects(vm_, o_, a_), ERR_NONE);
  EXPECT_NE(g_calls[0].find("':::chunk1100:20*pic.png?/apps/game.pma'"), std::string::npos)
      << g_calls[0];
}

TEST_F(Preload, CommandLineDisplayRequestMerge)
{
  for (int all = 0; all < 2; all++) {
    TearDown();
    SetUp();
    add(DECL_DISPLAY, 1, "", 1);
    add(DECL_DISPLAY, 2, "", 2)->display.title = "Second";
    a_->display_request.display_mode = 2;
    a_->display_request.window_width = 800;
    a_->display_request.display_flags = 0x1;
    a_->display_request.monitor = 1;
    o_->all_displays = all;
    ASSERT_EQ(preload_declared_objects(vm_, o_, a_), ERR_NONE);
    auto d = displays();
    ASSERT_EQ(d.size(), 2u);
    for (int i = 0; i < 2; i++) {
      bool merged = i == 0 || all;
      EXPECT_EQ(d[i].find("'mode'='fullscreen'") != std::string::npos, merged) << d[i];
      EXPECT_EQ(d[i].find("'width'=800") != std::string::npos, merged) << d[i];
      EXPECT_EQ(d[i].find("'borderless'=1") != std::string::npos, merged) << d[i];
      EXPECT_EQ(d[i].find("'monitor'=2") != std::string::npos, merged) << d[i];
    }
  }
}

// The saved placement of a remembering display: its place, its window size
// as the restore size and the window layer's bytes; the fitting and the
// monitor give way. Asked only for a remembering, windowed declaration with
// the same scale modes and sizeability, and never with OVERRIDEPLACEMENT.
struct PlacementAsk {
  int id, autoscale, layerscale, sizeable;
};
std::vector<PlacementAsk> g_asked;
int saved_placement(VmState*, int id, int autoscale, int layerscale, int sizeable, SavedPlacement* out)
{
  g_asked.push_back({id, autoscale, layerscale, sizeable});
  out->x = 70;
  out->y = 80;
  out->width = 300;
  out->height = 200;
  out->scale_width = id == 3 ? 900 : 0;
  out->osdata = std::string("\x01\0\x02", 3);
  return id != 4;  // display 4 has nothing saved
}

TEST_F(Preload, ARememberingDisplayGetsItsSavedPlacement)
{
  g_asked.clear();
  preload_set_placement_reader(saved_placement);
  DeclaredObject* one = add(DECL_DISPLAY, 1, "", 1);
  one->display.flags = 0x8000000 | 0x10000 | 0x2;
  one->display.monitor = 2;
  add(DECL_DISPLAY, 2, "", 2);  // does not remember
  add(DECL_DISPLAY, 3, "", 3)->display.flags = 0x8000000 | 0x40;
  add(DECL_DISPLAY, 4, "", 4)->display.flags = 0x8000000;
  DeclaredObject* fake = add(DECL_DISPLAY, 5, "", 5);
  fake->display.flags = 0x8000000;
  fake->display.mode = 6;  // fake full screen keeps no placement
  ASSERT_EQ(preload_declared_objects(vm_, o_, a_), ERR_NONE);
  auto d = displays();
  ASSERT_EQ(d.size(), 5u);
  ASSERT_EQ(g_asked.size(), 3u);
  EXPECT_EQ(g_asked[0].id, 1);
  EXPECT_EQ(g_asked[0].sizeable, 1);
  EXPECT_EQ(g_asked[1].id, 3);
  EXPECT_EQ(g_asked[1].autoscale, 1);
  EXPECT_EQ(g_asked[2].id, 4);
  for (const char* part : {"'x'=70", "'y'=80", "'__restorewidth'=300", "'__restoreheight'=200", "'__placement'='"})
    EXPECT_NE(d[0].find(part), std::string::npos) << part << " in " << d[0];
  EXPECT_EQ(d[0].find("'fitscale'"), std::string::npos) << d[0];
  EXPECT_EQ(d[0].find("'monitor'"), std::string::npos) << d[0];
  EXPECT_EQ(d[1].find("__restore"), std::string::npos) << d[1];
  EXPECT_NE(d[2].find("'scalewidth'=900"), std::string::npos) << d[2];
  EXPECT_EQ(d[3].find("__restore"), std::string::npos) << d[3];
  EXPECT_NE(d[3].find("'x'=-100000"), std::string::npos) << d[3];
  // OVERRIDEPLACEMENT: nothing is asked.
  TearDown();
  SetUp();
  g_asked.clear();
  add(DECL_DISPLAY, 1, "", 1)->display.flags = 0x8000000;
  o_->override_placement = 1;
  ASSERT_EQ(preload_declared_objects(vm_, o_, a_), ERR_NONE);
  EXPECT_TRUE(g_asked.empty());
  preload_set_placement_reader(nullptr);
}

TEST_F(Preload, AppletCanForbidTheDisplayRequest)
{
  applet_source().no_display_request = true;
  a_->display_request.display_mode = 2;
  ASSERT_EQ(preload_declared_objects(vm_, o_, a_), ERR_NONE);
  EXPECT_EQ(g_calls[0], kDefaultDisplay);
}

TEST_F(Preload, WarningsPrintAndCreateNothing)
{
  add(DECL_WARNING, 0, "old syntax", 4);
  testing::internal::CaptureStdout();
  ASSERT_EQ(preload_declared_objects(vm_, o_, a_), ERR_NONE);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("*** WARNING old syntax ***\n"), std::string::npos) << out;
  EXPECT_EQ(g_calls.size(), 1u);  // only the default display
  TearDown();
  SetUp();
  o_->no_debug = 1;
  add(DECL_WARNING, 0, "quiet", 4);
  testing::internal::CaptureStdout();
  ASSERT_EQ(preload_declared_objects(vm_, o_, a_), ERR_NONE);
  EXPECT_EQ(testing::internal::GetCapturedStdout().find("WARNING"), std::string::npos);
}

TEST_F(Preload, FailuresAreCaughtAndNameTheDeclaration)
{
  add(DECL_SAMPLE, 1, "a.wav", 1);
  add(DECL_BRUSH, 1, "b.png", 17);
  g_fail = ERR_LOADPICTURE;
  ASSERT_EQ(preload_declared_objects(vm_, o_, a_), ERR_LOADPICTURE);
  EXPECT_EQ(err_raw_line(), 1);  // the first declaration failed
  EXPECT_STREQ(err_command_name(), "LoadSample");
  EXPECT_EQ(runtime_positions_valid(), 1);  // the report names file and line
}

TEST_F(Preload, KindWithoutItsLibraryFailsLikeAMissingCommand)
{
  add(DECL_VIDEO, 1, "clip.avi", 3);  // no OpenVideo registered
  ErrorCode code = preload_declared_objects(vm_, o_, a_);
  EXPECT_NE(code, ERR_NONE);
  // The same code a script gets for calling a command that does not exist.
  vm_set_top(vm_, 0);
  vm_push_string(vm_, "openvideo");
  vm_get_table(vm_, VM_GLOBALS_INDEX);
  EXPECT_EQ(vm_pcall(vm_, 0, 0, 0), code);
}

TEST_F(Preload, RequiredPluginsFailWithoutAPluginHost)
{
  kept_options().require_plugins = "fancy";
  EXPECT_EQ(preload_declared_objects(vm_, o_, a_), ERR_REQUIREPLUGIN);
  TearDown();
  SetUp();
  kept_options().require_plugins = "fancy";
  kept_options().require_tags = "fancy[broken";
  EXPECT_EQ(preload_declared_objects(vm_, o_, a_), ERR_REQUIRETAGFMT);
}

// What the plug-in host was asked for, and the answers it gives.
std::vector<std::string> g_required;
ErrorCode fake_require(VmState*, const char* name, int version, int revision, const std::vector<RequireTag>& tags,
                       uint32_t* result)
{
  std::string call = std::string(name) + " " + std::to_string(version) + "." + std::to_string(revision);
  for (const RequireTag& t : tags) {
    char number[32];
    std::snprintf(number, sizeof number, "%g", t.number);
    call += " " + t.name + "=" + (t.kind ? "'" + t.string + "'" : std::string(number));
  }
  g_required.push_back(call);
  if (std::string(name) == "beta") *result = 1;  // asks for hidden displays
  return std::string(name) == "broken" ? ERR_REQUIREPLUGIN : ERR_NONE;
}

TEST_F(Preload, RequirementsGoToThePluginHostBeforeAnyObject)
{
  g_required.clear();
  preload_set_plugin_require(fake_require);
  kept_options().require_plugins = "alpha||beta";
  kept_options().require_tags = "beta[on=true] alpha [x=$10, t='a b', w=word,off=false]";
  DeclaredObject* d = add(DECL_REQUIRE, 0, "gamma", 4);
  d->value = 2;
  d->flags = 3;
  d->require.push_back(RequireTag{"k", 1, "v", 0});
  add(DECL_BRUSH, 1, "b.png", 5);
  EXPECT_EQ(preload_declared_objects(vm_, o_, a_), ERR_NONE);
  EXPECT_EQ(g_required, (std::vector<std::string>{"alpha 0.0 x=16 t='a b' w='word' off=0", "beta 0.0 on=1", "gamma 2.3 k='v'"}));
  ASSERT_EQ(displays().size(), 1u);
  EXPECT_NE(displays()[0].find("'hidden'=1"), std::string::npos) << displays()[0];

  g_required.clear();
  g_calls.clear();
  kept_options().require_plugins = "broken|alpha";
  EXPECT_EQ(preload_declared_objects(vm_, o_, a_), ERR_REQUIREPLUGIN);
  EXPECT_EQ(g_required.size(), 1u);
  EXPECT_TRUE(g_calls.empty());
  preload_set_plugin_require(nullptr);
}

TEST(RequireTags, GroupsOfThePluginOrMalformed)
{
  struct Case {
    const char* text;
    const char* plugin;
    ErrorCode code;
    size_t count;
  } cases[] = {
      {"", "foo", ERR_NONE, 0},
      {"foo[a=1]", "FOO", ERR_NONE, 1},
      {"fo o [a=1, b='x,y]']", "foo.pmp", ERR_NONE, 2},  // the group's name over its own length
      {"bar[a=1] foo[]", "foo", ERR_NONE, 0},
      {"foo[a=1] foo[b=2,c=3]", "foo", ERR_NONE, 1},  // the first group counts
      {"[a=1]", "foo", ERR_NONE, 0},
      {"foo[a=1", "foo", ERR_REQUIRETAGFMT, 0},
      {"foo", "foo", ERR_REQUIRETAGFMT, 0},
      {"foo[1=2]", "foo", ERR_REQUIRETAGFMT, 0},
      {"foo[a]", "foo", ERR_REQUIRETAGFMT, 0},
      {"foo[a='open]", "foo", ERR_REQUIRETAGFMT, 0},
      {"foo[a=1] bar[=2]", "foo", ERR_REQUIRETAGFMT, 0},  // any malformed group
  };
  for (const Case& c : cases) {
    std::vector<RequireTag> tags;
    EXPECT_EQ(require_tags_for(c.text, c.plugin, &tags), c.code) << c.text;
    if (c.code == ERR_NONE) {
      EXPECT_EQ(tags.size(), c.count) << c.text;
    }
  }
  std::vector<RequireTag> tags;
  ASSERT_EQ(require_tags_for("p[q='5', n=-3, h=0x1F, s=5x]", "p", &tags), ERR_NONE);
  ASSERT_EQ(tags.size(), 4u);
  EXPECT_EQ(tags[0].kind, 1);
  EXPECT_EQ(tags[0].string, "5");
  EXPECT_EQ(tags[1].number, -3);
  EXPECT_EQ(tags[2].number, 31);
  EXPECT_EQ(tags[3].kind, 1);
  EXPECT_EQ(tags[3].string, "5x");
}

TEST_F(Preload, LegacyScreenGoesToDisplayOne)
{
  LegacyScreenRecord l;
  legacy_screen_reset(&l);
  ASSERT_EQ(legacy_screen_apply(&l, a_), ERR_NONE);
  EXPECT_EQ(a_->declared_objects, nullptr);  // an empty record changes nothing
  l.display_mode = 2;
  l.screen_width = 800;
  l.hide_title_bar = 1;
  ASSERT_EQ(legacy_screen_apply(&l, a_), ERR_NONE);
  DeclaredObject* d = display_declaration_find(a_, 1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->display.mode, 2);
  EXPECT_EQ(d->display.screen_width, 800);
  EXPECT_EQ(d->display.hide_title_bar, 1);
}

}  // namespace
