// The life of display records over SDL's dummy video driver, with a client
// that records what the display floor asks of the layer system: FreeDisplay's
// checks in their order, the default drag and size regions, which displays
// start-up opens and which becomes current, a creation that fails, and the
// cut of long titles.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/error/error.h"
#include "base/mem.h"
#include "base/text_encoding.h"
#include "core/vm/vm.h"
#include "display/display_client.h"
#include "display/display_create.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/display_startup.h"
#include "display/display_title.h"
#include "display/display_window_life.h"
#include "display/output_state.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "platform/loop.h"
#include "platform/window.h"

namespace {

std::vector<std::string> g_calls;
std::vector<BgPicRecord*> g_pictures;
ErrorCode g_bgpic_failure = ERR_NONE;
const DisplayRecord* g_video_on = nullptr;

std::string size_of(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

ErrorCode bgpic_create(VmState*, ObjectRef, int w, int h, const FillStyle* fill, int, BgPicRecord** out)
{
  g_calls.push_back("bgpic " + size_of(w, h));
  if (g_bgpic_failure) return g_bgpic_failure;
  auto* p = static_cast<BgPicRecord*>(mem_alloc(sizeof(BgPicRecord), 1));
  p->cur_bitmap = bitmap_new(w, h, 0, nullptr);
  bitmap_fill_rect(p->cur_bitmap, 0, 0, w, h, fill->form_flags);
  p->cur_width = p->width = w;
  p->cur_height = p->height = h;
  g_pictures.push_back(p);
  *out = p;
  return ERR_NONE;
}

void picture_free(BgPicRecord* p)
{
  g_pictures.erase(std::find(g_pictures.begin(), g_pictures.end(), p));
  bitmap_free(p->cur_bitmap);
  mem_free(p);
}

void bgpic_free(VmState*, BgPicRecord* p)
{
  g_calls.push_back("free bgpic");
  picture_free(p);
}

// At shutdown the picture store frees what the displays leave.
void bgpics_free_all(VmState*)
{
  while (!g_pictures.empty()) picture_free(g_pictures.back());
}

ErrorCode buffers_alloc(VmState*, DisplayRecord* d)
{
  const BgPicRecord* p = d->output.bgpic;
  g_calls.push_back("buffers " + std::to_string(d->header.ref.id));
  bitmap_free(d->base_buffer);
  bitmap_free(d->work_buffer);
  d->base_buffer = bitmap_new(p->cur_width, p->cur_height, 0, nullptr);
  d->work_buffer = bitmap_new(p->cur_width, p->cur_height, 0, nullptr);
  return ERR_NONE;
}

ErrorCode compose(VmState*, DisplayRecord* d, int, int, int, int, int)
{
  g_calls.push_back("compose " + std::to_string(d->header.ref.id));
  return ERR_NONE;
}

ErrorCode realize(VmState*)
{
  g_calls.push_back("realize");
  return ERR_NONE;
}

ErrorCode brushes(VmState*, int)
{
  g_calls.push_back("brushes");
  return ERR_NONE;
}

int video_attached(DisplayRecord* d) { return d == g_video_on; }

class DisplayLife : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_EQ(platform_init(), ERR_NONE);
    window_layer_install();
    console_set_quiet(1);
    vm_ = vm_open();
    ASSERT_NE(vm_, nullptr);
    DisplayClient& c = display_client();
    saved_ = c;
    c = DisplayClient{};
    c.bgpic_create = bgpic_create;
    c.bgpic_free = bgpic_free;
    c.bgpics_free_all = bgpics_free_all;
    c.buffers_alloc = buffers_alloc;
    c.compose_rect = compose;
    c.realize_startup = realize;
    c.realize_brushes = brushes;
    c.video_attached = video_attached;
    g_calls.clear();
    g_bgpic_failure = ERR_NONE;
    g_video_on = nullptr;
  }
  void TearDown() override
  {
    for (DisplayRecord* d = display_first(); d; d = display_next(d)) d->hooks = nullptr;
    display_free_all(vm_);
    display_client() = saved_;
    console_set_quiet(0);
    vm_close(vm_);
    platform_shutdown();
  }
  DisplayRecord* create(int id, uint32_t style = 0)
  {
    DisplayRecord* d = nullptr;
    EXPECT_EQ(display_create(vm_, ObjectRef{id, nullptr}, 0, &d), ERR_NONE);
    if (d) d->style |= style;
    return d;
  }
  VmState* vm_ = nullptr;
  DisplayClient saved_{};
};

TEST_F(DisplayLife, FreeDisplayChecksInTheirOrder)
{
  DisplayRecord* one = create(1);
  DisplayRecord* two = create(2);
  display_set_current(one);
  auto hooked = reinterpret_cast<DisplayHook*>(two);  // never called: only its presence counts
  struct Case {
    const char* name;
    int id;
    bool hooks, video;
    ErrorCode want;
  } cases[] = {
      {"missing", 7, false, false, ERR_FINDDISPLAY},
      {"current, with hooks and a video", 1, true, true, ERR_FREEADISPLAY},
      {"hooks before a video", 2, true, true, ERR_SATFREEDISP},
      {"a video", 2, false, true, ERR_VIDATTACHED},
  };
  for (const Case& c : cases) {
    DisplayRecord* d = c.id == 1 ? one : two;
    if (c.id != 7) d->hooks = c.hooks ? hooked : nullptr;
    g_video_on = c.video ? d : nullptr;
    EXPECT_EQ(display_free_when_idle(vm_, ObjectRef{c.id, nullptr}, 1), c.want) << c.name;
    one->hooks = two->hooks = nullptr;
  }
  EXPECT_EQ(display_free_when_idle(vm_, ObjectRef{7, nullptr}, 0), ERR_NONE) << "no report for a missing one";
  g_video_on = nullptr;
  g_calls.clear();
  EXPECT_EQ(display_free_when_idle(vm_, ObjectRef{2, nullptr}, 1), ERR_NONE);
  EXPECT_EQ(g_calls, std::vector<std::string>{"free bgpic"});
  DisplayRecord* found = nullptr;
  EXPECT_EQ(display_find(ObjectRef{2, nullptr}, &found), ERR_FINDDISPLAY);
  EXPECT_EQ(display_first(), one);
  EXPECT_EQ(display_next(one), nullptr);
}

TEST_F(DisplayLife, DefaultRegionsOfADisplay)
{
  struct Case {
    int w, h;
    bool drag_given;
    DisplayRegion drag, size;
  } cases[] = {
      {320, 200, false, {14, 0, 0, 320, 15}, {14, 310, 190, 10, 10}},
      {640, 480, true, {14, 600, 5, 40, 15}, {14, 630, 470, 10, 10}},  // the given bar stays
      {8, 8, false, {14, 0, 0, 8, 8}, {14, 0, 0, 8, 8}},               // kept inside the display
  };
  for (const Case& c : cases) {
    DisplayRecord* d = display_record_new();
    d->ev.width = c.w;
    d->ev.height = c.h;
    if (c.drag_given) {
      d->drag_regions[0] = DisplayRegion{14, 600, 5, 100, 15};  // reaches past the right edge
      d->drag_count = d->drag_given = 1;
    }
    display_default_regions(d);
    ASSERT_EQ(d->drag_count, 1);
    ASSERT_EQ(d->size_count, 1);
    const DisplayRegion& a = d->drag_regions[0];
    const DisplayRegion& b = d->size_regions[0];
    EXPECT_EQ((std::vector<int>{a.type, a.x, a.y, a.width, a.height}),
              (std::vector<int>{c.drag.type, c.drag.x, c.drag.y, c.drag.width, c.drag.height}))
        << size_of(c.w, c.h);
    EXPECT_EQ((std::vector<int>{b.type, b.x, b.y, b.width, b.height}),
              (std::vector<int>{c.size.type, c.size.x, c.size.y, c.size.width, c.size.height}))
        << size_of(c.w, c.h);
    mem_free(d);
  }
}

TEST_F(DisplayLife, StartUpOpensTheVisibleDisplaysAndPicksTheCurrentOne)
{
  struct Case {
    const char* name;
    std::vector<std::pair<int, uint32_t>> displays;  // id and style
    int current;
  } cases[] = {
      {"a hidden active display stays closed and not current", {{1, 0}, {2, DSTYLE_HIDDEN | DSTYLE_ACTIVE}}, 1},
      {"the first visible active display", {{1, 0}, {2, DSTYLE_ACTIVE}, {3, DSTYLE_ACTIVE}}, 2},
      {"display 1 without an active one", {{4, 0}, {1, 0}}, 1},
      {"else the first display", {{4, 0}, {5, 0}}, 4},
  };
  for (const Case& c : cases) {
    for (const auto& [id, style] : c.displays) create(id, style);
    g_calls.clear();
    ASSERT_EQ(displays_open_at_startup(vm_, 1), ERR_NONE) << c.name;
    for (DisplayRecord* d = display_first(); d; d = display_next(d)) {
      const bool hidden = (d->style & DSTYLE_HIDDEN) != 0;
      EXPECT_EQ(d->ev.window_state, hidden ? DISPSTATE_CLOSED : DISPSTATE_OPEN) << c.name << " " << d->header.ref.id;
    }
    ASSERT_NE(display_current(), nullptr) << c.name;
    EXPECT_EQ(display_current()->header.ref.id, c.current) << c.name;
    EXPECT_EQ(output_current(), &display_current()->output) << c.name;
    // The start-up objects are realized before the first window shows its
    // picture, and the deferred brushes once every window is open.
    ASSERT_GE(g_calls.size(), 3u) << c.name;
    EXPECT_EQ(g_calls.front(), "realize") << c.name;
    EXPECT_EQ(g_calls.back(), "brushes") << c.name;
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "realize"), 1) << c.name;
    display_free_all(vm_);
    EXPECT_EQ(display_current(), nullptr);
  }
}

TEST_F(DisplayLife, AFailedCreationLeavesNothing)
{
  g_bgpic_failure = ERR_BITMAP;
  DisplayRecord* d = reinterpret_cast<DisplayRecord*>(1);
  EXPECT_EQ(display_create(vm_, ObjectRef{3, nullptr}, 0, &d), ERR_BITMAP);
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(display_first(), nullptr);
  EXPECT_EQ(g_calls, std::vector<std::string>{"bgpic 640x480"});
}

TEST(DisplayTitle, CutAt255BytesWithoutSplittingACharacter)
{
  struct Case {
    int mode;
    std::string in;
    size_t want;
  } cases[] = {
      {TEXTMODE_UTF8, std::string(254, 'a') + "\xC3\xA9x", 254},   // the cut would split e-acute
      {TEXTMODE_UTF8, std::string(253, 'a') + "\xC3\xA9x", 255},   // it ends right after it
      {TEXTMODE_UTF8, std::string(253, 'a') + "\xE2\x82\xAC", 253},  // a three-byte euro
      {TEXTMODE_UTF8, std::string(255, 'a'), 255},
      {TEXTMODE_LATIN1, std::string(254, 'a') + "\xC3\xA9x", 255},  // bytes are characters there
      {TEXTMODE_UTF8, "Gr\xC3\xBC\xC3\x9F" "e", 7},
  };
  const int saved = text_mode();
  for (const Case& c : cases) {
    set_text_mode(c.mode);
    char out[256];
    display_title_copy(out, c.in.data(), c.in.size());
    EXPECT_EQ(std::string(out), c.in.substr(0, c.want)) << c.in.size() << " bytes, mode " << c.mode;
  }
  set_text_mode(saved);
}

}  // namespace
