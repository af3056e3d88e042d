// Anim plug-ins (capability ANIM): the two records of their interface and
// the seam through which the plug-in host shows its ANIM loader list. The
// host installs the list's walk and its activation of the plug-ins a
// LoaderList names; the anim readers apply the loader-choice rule to each
// entry and call the entry points. Until a host installs them no plug-in is
// tried.
#pragma once

#include <cstddef>
#include <cstdint>

// Filled by OpenAnim; the host zeroes it before the call (40 bytes).
struct AnimPluginInfo {
  int32_t width;          // out
  int32_t height;         // out
  int32_t reserved;       // 0, not read back
  int32_t frame_count;    // out
  int32_t alpha;          // out: the frames carry an alpha channel
  int32_t pad0;
  const char* adapter;    // in: the "adapter" option, "" for none
  uint32_t flags;         // in: ANIMPLUGIN_LOADTRANSPARENCY
  int32_t pad1;
};
static_assert(sizeof(AnimPluginInfo) == 40 && offsetof(AnimPluginInfo, frame_count) == 12 &&
                  offsetof(AnimPluginInfo, alpha) == 16 && offsetof(AnimPluginInfo, adapter) == 24 &&
                  offsetof(AnimPluginInfo, flags) == 32,
              "the plug-in interface fixes this layout");

// Handed to LoadFrame; the host zeroes it (40 bytes).
struct AnimPluginFrame {
  uint8_t reserved[16];
  int32_t load_alpha;     // in: the caller wants the frame's alpha channel
  int32_t transparency;   // out: the pixels carry transparency in their alpha bytes
  uint8_t reserved2[8];
  uint32_t flags;         // in: ANIMPLUGIN_LOADTRANSPARENCY from the reader
  int32_t pad;
};
static_assert(sizeof(AnimPluginFrame) == 40 && offsetof(AnimPluginFrame, load_alpha) == 16 &&
                  offsetof(AnimPluginFrame, transparency) == 20 && offsetof(AnimPluginFrame, flags) == 32,
              "the plug-in interface fixes this layout");

constexpr uint32_t ANIMPLUGIN_LOADTRANSPARENCY = 1;  // the transparent pen becomes transparency

// One plug-in of the ANIM loader list as the host shows it.
struct AnimPluginEntry {
  const void* plugin;       // its PluginInfo: the loader of what it opens
  const char* module_name;
  int32_t disabled;
  int32_t keeps_out;        // extension flag bit 0: it keeps out of loader lists unless named
  int32_t named;            // a LoaderList pulled it in: it admits itself only when named
  int32_t foreign;          // of the foreign code kind: never called
  void* (*open_anim)(const char* file, AnimPluginInfo* info);
  uint32_t* (*load_frame)(void* handle, int32_t index, AnimPluginFrame* frame);
  void (*free_frame)(uint32_t* pixels);
  int32_t (*get_frame_delay)(void* handle, int32_t index);
  void (*close_anim)(void* handle);
};

// Returns non-zero to end the walk.
using AnimPluginVisitor = int (*)(const AnimPluginEntry* entry, void* context);
struct AnimPluginHost {
  // loaderlist_activate(loaders, PLUGINCAPS_ANIM): the plug-ins the list names join the ANIM list.
  void (*activate)(const char* loaders);
  // Visits the ANIM list in order until the visitor returns non-zero; that result, or 0.
  int (*walk)(AnimPluginVisitor visit, void* context);
};
// NULL removes the host.
void anim_set_plugin_host(const AnimPluginHost* host);

struct AnimReader;
struct AnimReaderInfo;
// Kind 5 of anim_reader_open: the first admitted plug-in whose OpenAnim
// takes the file fills the reader; 0 when none does.
int plugin_anim_open(AnimReader* reader, const char* file, const char* loaders, const char* adapter,
                     int load_transparency, AnimReaderInfo* info);
