// Display hooks against the display floor alone: removal while hooks run
// (from the callback and from another thread) frees nothing under the run,
// handles that no hook is are left alone, and the adapter's colour
// conversion on the fills hooks and adapter see.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "base/mem.h"
#include "core/vm/vm.h"
#include "display/display_client.h"
#include "display/display_create.h"
#include "display/display_dispatch.h"
#include "display/display_hooks.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "platform/platform.h"
#include "support/test_display_adapter.h"

namespace {

struct Seen {
  std::vector<int> events;
  DisplayHook* remove = nullptr;  // removed inside the first callback
  std::atomic<bool>* entered = nullptr;
  std::atomic<bool>* release = nullptr;
};

int record(DisplayHook*, int event, void*, void* user)
{
  auto* s = static_cast<Seen*>(user);
  s->events.push_back(event);
  if (s->remove) {
    display_hook_remove(s->remove);
    s->remove = nullptr;
  }
  if (s->entered) {
    s->entered->store(true);
    while (!s->release->load()) std::this_thread::yield();
  }
  return 0;
}

// The display's own picture: a record without pixels is all hooks need.
// The displays freed at the end leave their pictures to bgpics_free_all.
std::vector<BgPicRecord*> g_pictures;
ErrorCode picture_create(VmState*, ObjectRef, int w, int h, const FillStyle*, int, BgPicRecord** out)
{
  auto* p = static_cast<BgPicRecord*>(mem_alloc(sizeof(BgPicRecord), 1));
  if (!p) return ERR_MEM;
  p->cur_width = p->width = w;
  p->cur_height = p->height = h;
  p->transparent_color = NOTRANSPARENCY;
  g_pictures.push_back(p);
  *out = p;
  return ERR_NONE;
}
void picture_free(VmState*, BgPicRecord* p)
{
  std::erase(g_pictures, p);
  mem_free(p);
}
void pictures_free_all(VmState*)
{
  for (BgPicRecord* p : g_pictures) mem_free(p);
  g_pictures.clear();
}

std::vector<uint32_t> g_fills;
int fill(void*, int, int, int, int, uint32_t colour, uint32_t, void*)
{
  g_fills.push_back(colour);
  return 0;
}

class Hooks : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_EQ(platform_init(), ERR_NONE);
    vm_ = vm_open();
    ASSERT_NE(vm_, nullptr);
    DisplayClient& c = display_client();
    saved_ = c;
    c = DisplayClient{};
    c.bgpic_create = picture_create;
    c.bgpic_free = picture_free;
    c.bgpics_free_all = pictures_free_all;
    ASSERT_EQ(display_create(vm_, ObjectRef{1, nullptr}, 0, &d_), ERR_NONE);
    d_->ev.window_state = DISPSTATE_OPEN;
  }
  void TearDown() override
  {
    display_free_all(vm_);
    display_client() = saved_;
    vm_close(vm_);
    platform_shutdown();
  }
  DisplayHook* add(Seen* seen) { return display_hook_add(vm_, ObjectRef{1, nullptr}, record, seen, nullptr, 0); }
  void fill_once() { display_rect_fill(d_, 0, 0, 4, 4, 0x123456, 0); }

  VmState* vm_ = nullptr;
  DisplayRecord* d_ = nullptr;
  DisplayClient saved_{};
};

TEST_F(Hooks, AHookRemovedByAnotherHookDuringARunIsSkippedAndFreedAfterIt)
{
  Seen first, second;
  DisplayHook* a = add(&first);
  DisplayHook* b = add(&second);
  first.remove = b;
  fill_once();
  EXPECT_EQ(first.events, std::vector<int>{HOOK_RECT_FILL});
  EXPECT_TRUE(second.events.empty());
  EXPECT_EQ(d_->hooks, a);
  EXPECT_EQ(a->next, nullptr);
  display_hook_remove(b);  // no display holds it: nothing happens
  display_hook_remove(a);
  EXPECT_EQ(d_->hooks, nullptr);
}

TEST_F(Hooks, ARemovalFromAnotherThreadWaitsForTheRunningHook)
{
  std::atomic<bool> entered{false}, release{false};
  Seen seen;
  seen.entered = &entered;
  seen.release = &release;
  DisplayHook* h = add(&seen);
  std::thread drawer([&] { fill_once(); });
  while (!entered.load()) std::this_thread::yield();
  std::atomic<bool> removed{false};
  std::thread remover([&] {
    display_hook_remove(h);
    removed.store(true);
  });
  // The remover cannot take the hook away under the callback.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(removed.load());
  release.store(true);
  drawer.join();
  remover.join();
  EXPECT_EQ(d_->hooks, nullptr);
}

TEST_F(Hooks, HandlesThatAreNoHooksAreNeverFollowed)
{
  int not_a_hook[16] = {};
  auto* fake = reinterpret_cast<DisplayHook*>(not_a_hook);
  display_hook_remove(fake);
  EXPECT_EQ(display_hook_post_input(fake, 5, not_a_hook), ERR_NONE);
  EXPECT_EQ(display_hook_resize(vm_, fake, 10, 10), ERR_FINDDISPLAY);
  const PluginTagItem tags[] = {{HANDLETAG_IS_HOOK, 0, {1}}, {1, 0, {0}}, {0, 0, {0}}};
  EXPECT_EQ(display_query_by_handle(fake, tags), -1);
  EXPECT_EQ(display_refresh_by_handle(vm_, fake), ERR_FINDDISPLAY);
}

TEST_F(Hooks, InvertedAlphaReachesTheAdapterButNotTheHooks)
{
  DisplayAdapterOps ops{};
  ops.RectFill = fill;
  pm_test::ScopedDisplayAdapter adapter(vm_, ops, ADAPTER_INVERTED_ALPHA);
  Seen seen;
  add(&seen);
  g_fills.clear();
  for (uint32_t colour : {0xFFFF0000u, 0x0000FF00u, 0x80123456u}) display_rect_fill(d_, 0, 0, 1, 1, colour, 0);
  EXPECT_EQ(g_fills, (std::vector<uint32_t>{0x00FF0000u, 0xFF00FF00u, 0x7F123456u}));
  EXPECT_EQ(seen.events.size(), 3u);
}

}  // namespace
