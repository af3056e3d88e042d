// Anim plug-ins through a fake of the plug-in host's ANIM loader list: the
// records handed to the entry points byte by byte, the loader-choice rule,
// and what anims built on a plug-in's reader ask of it (FreeFrame for every
// frame, CloseAnim once).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/mem.h"
#include "core/files/loader_list.h"
#include "media/anim/anim_frames.h"
#include "media/anim/anim_load.h"
#include "media/anim/anim_plugins.h"
#include "media/anim/anim_reader.h"
#include "media/anim/anim_record.h"
#include "pixel/bitmap/bitmap_pixels.h"

namespace {

// One fake plug-in and what was done to it.
struct Fake {
  std::string name;
  int32_t frames = 2;  // what OpenAnim reports
  int32_t alpha = 0;
  int opened = 0, closed = 0, loaded = 0, freed = 0;
  std::string file, adapter;
  uint32_t open_flags = 0, frame_flags = 0;
  int32_t frame_load_alpha = -1;
  bool zero_bytes = true;  // every byte the host must clear was clear
};

std::vector<Fake>* g_fakes = nullptr;
std::vector<AnimPluginEntry>* g_entries = nullptr;
std::string g_activated;
int g_handles[8];

Fake& fake_of(void* handle) { return (*g_fakes)[static_cast<size_t>(static_cast<int*>(handle) - g_handles)]; }

bool all_zero(const void* p, size_t n)
{
  const auto* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; i++)
    if (b[i]) return false;
  return true;
}

template <int I>
void* open_anim(const char* file, AnimPluginInfo* info)
{
  Fake& f = (*g_fakes)[I];
  f.file = file;
  f.adapter = info->adapter;
  f.open_flags = info->flags;
  const auto* bytes = reinterpret_cast<const uint8_t*>(info);
  f.zero_bytes = all_zero(bytes, 24) && all_zero(bytes + 36, 4) && (info->flags & ~1u) == 0;
  if (f.frames < 0) return nullptr;  // does not take the file
  f.opened++;
  info->width = 3;
  info->height = 2;
  info->frame_count = f.frames;
  info->alpha = f.alpha;
  return &g_handles[I];
}

// Frame n is filled with 0x80 << 24 | n; frame 1 carries transparency.
uint32_t* load_frame(void* handle, int32_t index, AnimPluginFrame* frame)
{
  Fake& f = fake_of(handle);
  const auto* bytes = reinterpret_cast<const uint8_t*>(frame);
  if (!all_zero(bytes, 16) || frame->transparency || !all_zero(bytes + 24, 8) || !all_zero(bytes + 36, 4))
    f.zero_bytes = false;
  f.frame_flags = frame->flags;
  f.frame_load_alpha = frame->load_alpha;
  f.loaded++;
  frame->transparency = index == 1;
  auto* pixels = new uint32_t[6];
  for (int i = 0; i < 6; i++) pixels[i] = 0x80000000u | static_cast<uint32_t>(index);
  return pixels;
}

void free_frame(uint32_t* pixels)
{
  // Which plug-in's pixels they are does not matter to the counts here.
  (*g_fakes)[0].freed++;
  delete[] pixels;
}
int32_t frame_delay(void*, int32_t index) { return 10 * (index + 1); }
void close_anim(void* handle) { fake_of(handle).closed++; }

void activate(const char* loaders) { g_activated = loaders ? loaders : "(null)"; }
int walk(AnimPluginVisitor visit, void* context)
{
  for (const AnimPluginEntry& e : *g_entries)
    if (int r = visit(&e, context)) return r;
  return 0;
}
const AnimPluginHost kHost = {activate, walk};

template <int I>
AnimPluginEntry entry(const char* name)
{
  AnimPluginEntry e{};
  e.plugin = &(*g_fakes)[I];
  e.module_name = name;
  e.open_anim = open_anim<I>;
  e.load_frame = load_frame;
  e.free_frame = free_frame;
  e.get_frame_delay = frame_delay;
  e.close_anim = close_anim;
  return e;
}

class AnimPlugins : public ::testing::Test {
 protected:
  void SetUp() override
  {
    fakes.assign(3, Fake{});
    fakes[0].name = "alphaanim";
    fakes[1].name = "betaanim";
    fakes[2].name = "gammaanim";
    g_fakes = &fakes;
    entries = {entry<0>("alphaanim"), entry<1>("betaanim"), entry<2>("gammaanim")};
    g_entries = &entries;
    anim_set_plugin_host(&kHost);
  }
  void TearDown() override
  {
    anim_shutdown(nullptr);
    anim_set_plugin_host(nullptr);
    g_fakes = nullptr;
    g_entries = nullptr;
  }
  // The index of the fake whose plug-in opened the file, or -1.
  int opener(const char* loaders, int load_transparency = 0)
  {
    AnimReader* r = nullptr;
    AnimReaderInfo info{};
    if (anim_reader_open("movie.fake", loaders, "myadapter", 0, load_transparency, &r, &info) != ERR_NONE) return -1;
    int who = -1;
    for (size_t i = 0; i < fakes.size(); i++)
      if (info.loader == &fakes[i]) who = static_cast<int>(i);
    anim_reader_close(r);
    return who;
  }
  std::vector<Fake> fakes;
  std::vector<AnimPluginEntry> entries;
};

TEST_F(AnimPlugins, RecordsAndEntryPoints)
{
  AnimReader* r = nullptr;
  AnimReaderInfo info{};
  fakes[0].alpha = 1;
  ASSERT_EQ(anim_reader_open("movie.fake", "alphaanim", "myadapter", 0, 1, &r, &info), ERR_NONE);
  EXPECT_EQ(g_activated, "alphaanim");
  EXPECT_EQ(fakes[0].file, "movie.fake");
  EXPECT_EQ(fakes[0].adapter, "myadapter");
  EXPECT_EQ(fakes[0].open_flags, ANIMPLUGIN_LOADTRANSPARENCY);
  EXPECT_EQ(info.width, 3);
  EXPECT_EQ(info.height, 2);
  EXPECT_EQ(info.frame_count, 2);
  EXPECT_EQ(info.alpha, 1);
  EXPECT_EQ(info.loader, &fakes[0]);
  EXPECT_FALSE(anim_reader_is_iff(r));
  int t = -1;
  uint32_t* pixels = anim_reader_load_frame(r, 1, 1, &t);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels[5], 0x80000001u);
  EXPECT_EQ(t, 1);
  EXPECT_EQ(fakes[0].frame_load_alpha, 1);
  EXPECT_EQ(fakes[0].frame_flags, 0u);  // the reader's own load-transparency field stays 0
  anim_reader_free_frame(r, pixels);
  EXPECT_EQ(fakes[0].freed, 1);
  EXPECT_EQ(anim_reader_load_frame(r, 2, 0, &t), nullptr);  // past the end is never asked
  EXPECT_EQ(t, 0);
  EXPECT_EQ(anim_reader_frame_delay(r, 1), 20);
  EXPECT_EQ(anim_reader_frame_delay(r, 2), 0);
  anim_reader_close(r);
  EXPECT_EQ(fakes[0].closed, 1);
  EXPECT_EQ(fakes[0].loaded, 1);
  EXPECT_TRUE(fakes[0].zero_bytes);
  // Without load transparency flag bit 0 stays clear.
  ASSERT_EQ(anim_reader_open("movie.fake", nullptr, nullptr, 0, 0, &r, &info), ERR_NONE);
  EXPECT_EQ(fakes[0].open_flags, 0u);
  EXPECT_EQ(fakes[0].adapter, "");
  anim_reader_close(r);
}

TEST_F(AnimPlugins, TheLoaderChoiceRule)
{
  EXPECT_EQ(opener(nullptr), 0);
  EXPECT_EQ(opener("beta"), 1);
  EXPECT_EQ(opener("gammaanim|betaanim"), 1);  // list order is the host's, not the LoaderList's
  EXPECT_EQ(opener("plugin"), 0);
  EXPECT_EQ(opener("inbuilt"), -1);
  fakes[0].frames = -1;  // does not take the file
  EXPECT_EQ(opener(nullptr), 1);
  fakes[1].frames = 0;  // takes it but has no frame: closed again, the next one asked
  const int closed = fakes[1].closed;
  EXPECT_EQ(opener(nullptr), 2);
  EXPECT_EQ(fakes[1].closed, closed + 1);
  fakes[0].frames = fakes[1].frames = 2;
  struct {
    const char* what;
    int32_t AnimPluginEntry::*flag;
    const char* loaders;
    int want;
  } cases[] = {
      {"disabled", &AnimPluginEntry::disabled, nullptr, 1},
      {"disabled, named", &AnimPluginEntry::disabled, "alphaanim", -1},
      {"foreign", &AnimPluginEntry::foreign, "alphaanim", -1},
      {"keeps out", &AnimPluginEntry::keeps_out, nullptr, 1},
      {"keeps out, wildcard", &AnimPluginEntry::keeps_out, "plugin", 1},
      {"keeps out, named", &AnimPluginEntry::keeps_out, "alpha", 0},
      {"named", &AnimPluginEntry::named, "default", 1},
      {"named, wildcard", &AnimPluginEntry::named, "plugin", 1},
      {"named, named", &AnimPluginEntry::named, "alphaanim|inbuilt", 0},
  };
  for (const auto& c : cases) {
    entries[0].*c.flag = 1;
    EXPECT_EQ(opener(c.loaders), c.want) << c.what;
    entries[0].*c.flag = 0;
  }
  EXPECT_EQ(fakes[0].opened + fakes[1].opened, fakes[0].closed + fakes[1].closed);
}

TEST_F(AnimPlugins, AnimsOnAPluginReader)
{
  fakes[0].alpha = 1;
  AnimLoadOptions o;
  o.load_alpha = 1;
  ObjectRef ref{1, nullptr};
  AnimRecord* a = nullptr;
  ASSERT_EQ(load_anim_file(nullptr, OBJ_ANIM, &ref, "movie.fake", o, &a), ERR_NONE);
  // A memory anim: every frame decoded and given back, the reader closed,
  // the delays taken from it at once.
  EXPECT_EQ(fakes[0].loaded, 2);
  EXPECT_EQ(fakes[0].freed, 2);
  EXPECT_EQ(fakes[0].closed, 1);
  EXPECT_EQ(a->frame_count, 2);
  EXPECT_EQ(anim_frame_delay(a, 0), 10);
  EXPECT_EQ(anim_frame_delay(a, 1), 20);
  ASSERT_NE(a->alphas[0], nullptr);
  uint32_t* argb = bitmap_read_argb(a->bitmaps[1], 0, 0, 3, 2, 1);
  ASSERT_NE(argb, nullptr);
  EXPECT_EQ(argb[0] & 0xFFFFFF, 1u);
  mem_free(argb);

  // A disk anim decodes a frame at every access and gives it back at once.
  o.from_disk = 1;
  ObjectRef disk{2, nullptr};
  ASSERT_EQ(load_anim_file(nullptr, OBJ_ANIM, &disk, "movie.fake", o, &a), ERR_NONE);
  EXPECT_EQ(fakes[0].loaded, 2);
  for (int i = 0; i < 3; i++) {
    BitmapHandle *b = nullptr, *m = nullptr, *al = nullptr;
    ASSERT_EQ(get_anim_frame(a, 1, 0, 0, &b, &m, &al), ERR_NONE);
    EXPECT_NE(al, nullptr);
    bitmap_free(b);
    plane_free(m);
    plane_free(al);
  }
  EXPECT_EQ(fakes[0].loaded, 5);
  EXPECT_EQ(fakes[0].freed, 5);
  EXPECT_EQ(anim_frame_delay(a, 1), 20);
  // Its copy reads through a reader of its own, opened by the loader's name.
  loader_name_set_lookup([](const void* loader) { return static_cast<const Fake*>(loader)->name.c_str(); });
  ObjectRef copy{3, nullptr};
  ASSERT_EQ(anim_copy(nullptr, a, &copy, nullptr), ERR_NONE);
  loader_name_set_lookup(nullptr);
  EXPECT_EQ(fakes[0].opened, 3);
  EXPECT_EQ(g_activated, "alphaanim");
  EXPECT_EQ(anim_free(nullptr, disk, 1), ERR_NONE);
  EXPECT_EQ(anim_free(nullptr, copy, 1), ERR_NONE);
  EXPECT_EQ(fakes[0].closed, 3);
  // Load alpha from a plug-in that has none.
  fakes[0].alpha = 0;
  o.from_disk = 0;
  ObjectRef none{4, nullptr};
  EXPECT_EQ(load_anim_file(nullptr, OBJ_ANIM, &none, "movie.fake", o, &a), ERR_NOALPHA);
  EXPECT_EQ(fakes[0].opened, fakes[0].closed);
}

}  // namespace
