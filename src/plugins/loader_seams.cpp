/*
 * Connects plug-ins to the sound, anim, saver and file layers through hooks that
 * loader_seams_install registers. Sound and anim walks build a short-lived table of entry points
 * for each candidate and hand it to a visitor, whose nonzero answer ends the walk. Savers are
 * found by scanning loaded plug-ins for a registered format id. File and directory adapters
 * differ: they are mirrored in g_adapters, in records that live from vfs_adapter_joined to
 * vfs_adapter_left and are refreshed from the plug-in's flags on activation.
 */
#include "plugins/loader_seams.h"

#include <list>
#include <vector>

#include "core/files/file_adapters.h"
#include "core/files/loader_list.h"
#include "media/anim/anim_plugins.h"
#include "media/anim/anim_savers.h"
#include "media/sound/sample_save.h"
#include "media/sound/sound_plugins.h"
#include "pixel/effects/quantize.h"
#include "pixel/formats/image_memory.h"
#include "pixel/formats/image_save.h"
#include "pixel/kernels/pixel_format.h"
#include "plugins/entry_points.h"
#include "plugins/loader_choice.h"
#include "plugins/loader_lists.h"
#include "plugins/plugin_list.h"

namespace {

template <class F>
F entry(const PluginInfo* info, PluginSlot slot)
{
  // A plug-in of the foreign code kind is never called: its entries are
  // missing to the floors below, which treat that as an answer of 0.
  return plugin_is_foreign(info) ? nullptr : plugin_entry<F>(info, slot);
}

// ---- Sound streams ----

int sound_walk(const char* loaders, SoundPluginVisitor visit, void* context)
{
  // The whole loader rule is applied already, so the visitor sees only admitted plug-ins.
  for (PluginInfo* info : loader_candidates(PLUGINCAPS_SOUND, loaders)) {
    SoundPluginEntries e{};
    e.plugin = info;
    e.open_stream = entry<decltype(e.open_stream)>(info, SLOT_OpenStream);
    e.stream_samples = entry<decltype(e.stream_samples)>(info, SLOT_StreamSamples);
    e.seek_stream = entry<decltype(e.seek_stream)>(info, SLOT_SeekStream);
    e.close_stream = entry<decltype(e.close_stream)>(info, SLOT_CloseStream);
    e.format_name = entry<decltype(e.format_name)>(info, SLOT_GetFormatName);
    if (int r = visit(&e, context)) return r;
  }
  return 0;
}

// ---- Anim readers ----

void anim_activate(const char* loaders) { loaderlist_activate(loaders, PLUGINCAPS_ANIM); }

// Shows every plug-in on the list, even disabled ones, and passes their state on in the entry. The
// list is copied first, so a visitor that adds or removes loaders does not disturb the walk. Names
// are not activated here; anim_activate does that separately.
int anim_walk(AnimPluginVisitor visit, void* context)
{
  std::vector<PluginInfo*> list;
  PluginLoaderNode** head = plugin_list_for_cap(PLUGINCAPS_ANIM);
  for (PluginLoaderNode* n = head ? *head : nullptr; n; n = n->next) list.push_back(n->info);
  for (PluginInfo* info : list) {
    AnimPluginEntry e{};
    e.plugin = info;
    e.module_name = info->modulename;
    // The reader applies the list's names; the rest of the rule is the host's.
    const bool held_back =
        (info->loaderflags[PLUGINLOADER_ANIM] & PLUGINLOADERFLAGS_ONLYREQUIRED) && !info->required;
    // Both reasons to skip share one field: a plug-in with the only-required flag counts as
    // disabled until required is set.
    e.disabled = info->disabled || held_back;
    e.named = info->named != 0;
    e.foreign = plugin_is_foreign(info);
    e.open_anim = entry<decltype(e.open_anim)>(info, SLOT_OpenAnim);
    e.load_frame = entry<decltype(e.load_frame)>(info, SLOT_LoadFrame);
    e.free_frame = entry<decltype(e.free_frame)>(info, SLOT_FreeFrame);
    e.get_frame_delay = entry<decltype(e.get_frame_delay)>(info, SLOT_GetFrameDelay);
    e.close_anim = entry<decltype(e.close_anim)>(info, SLOT_CloseAnim);
    if (int r = visit(&e, context)) return r;
  }
  return 0;
}

const AnimPluginHost kAnimHost{anim_activate, anim_walk};

// ---- Savers ----

// The loaded plug-ins of one capability in plug-in list order.
std::vector<PluginInfo*> plugins_with(uint32_t capability)
{
  // Takes disabled plug-ins too; saver_for skips them itself, while anim_saver_walk reports the
  // state to its visitor.
  std::vector<PluginInfo*> out;
  for (PluginListEntry* e = plugin_list_first(); e; e = e->next)
    if (e->loaded && (e->loaded->info->capabilities & capability)) out.push_back(e->loaded->info);
  return out;
}

void anim_saver_walk(AnimSaverVisitor visit, void* context)
{
  for (PluginInfo* info : plugins_with(PLUGINCAPS_SAVEANIM)) {
    AnimSaverPlugin s{};
    s.plugin = info;
    s.disabled = info->disabled != 0;
    s.foreign = plugin_is_foreign(info);
    // This slot holds a data pointer, not a function, so it is read directly and stays available
    // for a foreign plug-in too.
    s.formats = static_cast<const PluginSaverFormat*>(info->entrypoints[SLOT_AnimSaverFormats]);
    s.begin_stream = entry<decltype(s.begin_stream)>(info, SLOT_BeginAnimStream);
    s.write_frame = entry<decltype(s.write_frame)>(info, SLOT_WriteAnimFrame);
    s.finish_stream = entry<decltype(s.finish_stream)>(info, SLOT_FinishAnimStream);
    if (visit(&s, context)) return;
  }
}

const AnimSaverHost kAnimSaverHost{anim_saver_walk};

// The first enabled saver of a capability that registered the format, with
// that format's entry; NULL when none did.
PluginInfo* saver_for(uint32_t capability, PluginSlot list_slot, int32_t format, const PluginSaverFormat** entry)
{
  for (PluginInfo* info : plugins_with(capability)) {
    if (info->disabled) continue;
    // A format id of 0 ends the array, and a NULL array means nothing was registered. If two
    // plug-ins registered the same format, the earlier one in the plug-in list wins.
    for (auto* f = static_cast<const PluginSaverFormat*>(info->entrypoints[list_slot]); f && f->formatid; f++)
      if (static_cast<int32_t>(f->formatid) == format) {
        *entry = f;
        return info;
      }
  }
  return nullptr;
}

using SaveSampleFunc = int (*)(const char* file, const SampleSaverRecord* record);

int save_sample(const char* file, const SampleSaverRecord* record, ErrorCode* code)
{
  const PluginSaverFormat* entry = nullptr;
  PluginInfo* info = saver_for(PLUGINCAPS_SAVESAMPLE, SLOT_SampleSaverFormats, record->format, &entry);
  // 0 means no saver took the format; 1 means one was found, with success or failure told by code
  // alone.
  if (!info) return 0;
  *code = plugin_call<SaveSampleFunc>(info, SLOT_SaveSample, file, record) ? ERR_NONE : ERR_SAVESAMPLE;
  return 1;
}

// A format without true colour gets the pixels reduced to a palette first,
// the transparent colour becoming the transparent index.
int save_image(int format, const uint32_t* pixels, int width, int height, const char* file, int32_t transparent,
               int alpha, const ImageSaveOptions& options, ErrorCode* code)
{
  const PluginSaverFormat* entry = nullptr;
  PluginInfo* info = saver_for(PLUGINCAPS_SAVEIMAGE, SLOT_ImageSaverFormats, format, &entry);
  if (!info) return 0;
  PluginImageSaveInfo record{};
  record.width = width;
  record.height = height;
  record.quality = options.quality;
  record.formatid = format;
  MemBlock<uint8_t> indices;
  uint32_t palette[256] = {};
  int32_t key_index = -1;
  if (entry->flags & PLUGINSAVER_TRUECOLOUR) {
    record.pixels = pixels;
    record.bytesperrow = width * 4;
    if (alpha && (entry->flags & PLUGINSAVER_ALPHA)) record.flags |= PLUGINSAVE_ALPHA;
  } else {
    int32_t count = options.colours;
    // Drops the top byte of the colour, so 0xFF123456 becomes 0x123456. -1 is tested first and
    // stays -1, as masking would turn it into the colour 0xFFFFFF.
    const int key = transparent == -1 ? -1 : static_cast<int>(static_cast<uint32_t>(transparent) & 0xFFFFFFu);
    // palette has room for 256 entries, so the bound must hold before quantize_colors writes to
    // it. Returning 1 claims the format despite the error.
    if (count < 1 || count > 256) {
      *code = ERR_WRONGUSAGE;
      return 1;
    }
    // One byte per pixel; the product is formed in size_t so that a large picture does not
    // overflow int. The block must outlive the SaveImage call, since record points into it.
    indices = mem_block<uint8_t>(static_cast<size_t>(width) * height);
    if (!indices || !quantize_colors(pixels, PIXFMT_ARGB32, 4, width, height, width, indices.get(), palette, &count,
                                     key, 0, options.dither, &key_index)) {
      *code = ERR_MEM;
      return 1;
    }
    // Makes the used entries opaque. quantize_colors gets count by address, so the loop runs over
    // the value it left.
    for (int32_t i = 0; i < count; i++) palette[i] |= 0xFF000000u;
    record.pixels = indices.get();
    record.palette = palette;
    record.bytesperrow = width;
    record.indexed = 1;
    record.colours = count;
    if (key_index >= 0) {
      record.transparent = key_index;
      record.flags |= PLUGINSAVE_TRANSPARENT;
    }
  }
  *code = plugin_call<PluginSaveImageFunc>(info, SLOT_SaveImage, file, &record, key_index) ? ERR_NONE
                                                                                            : ERR_SAVEIMAGE;
  return 1;
}

// ---- The file layer ----

struct AdapterMirror {
  PluginInfo* info;
  // A plug-in that is both kinds of adapter has one mirror for each capability, so info alone does
  // not identify a mirror.
  uint32_t capability;
  VfsAdapter adapter;
};
std::list<AdapterMirror> g_adapters;  // stable addresses: the file layer keeps pointers

// The file layer reads the flags from its own record: they follow the
// plug-in's before every walk.
void refresh(AdapterMirror& m)
{
  const PluginInfo* i = m.info;
  m.adapter.name = i->modulename;
  m.adapter.disabled = i->disabled != 0;
  m.adapter.file_flags = i->loaderflags[PLUGINLOADER_FILEADAPTER];
  m.adapter.dir_flags = i->loaderflags[PLUGINLOADER_DIRADAPTER];
  m.adapter.added_by_name = i->named != 0;
  m.adapter.required = i->required != 0;
}

void vfs_activate(const char* loaders, uint32_t capability)
{
  loaderlist_activate(loaders, capability);
  // info->named is set only after the append that created a new mirror, so this refresh is what
  // carries it into added_by_name. It covers the mirrors of both capabilities.
  for (AdapterMirror& m : g_adapters) refresh(m);
}

const char* module_name_of(const void* loader) { return plugin_loader_module_name(loader); }

}  // namespace

void vfs_adapter_joined(PluginInfo* info, uint32_t capability)
{
  if (capability != PLUGINCAPS_FILEADAPTER && capability != PLUGINCAPS_DIRADAPTER) return;
  // Placed in the list before it is filled, because the file layer is given the address of this
  // very element.
  AdapterMirror& m = g_adapters.emplace_back(AdapterMirror{info, capability, {}});
  VfsAdapter& a = m.adapter;
  a.foreign = plugin_is_foreign(info);
  a.FOpen = entry<decltype(a.FOpen)>(info, SLOT_FOpen);
  a.FClose = entry<decltype(a.FClose)>(info, SLOT_FClose);
  a.FRead = entry<decltype(a.FRead)>(info, SLOT_FRead);
  a.FGetC = entry<decltype(a.FGetC)>(info, SLOT_FGetC);
  a.FWrite = entry<decltype(a.FWrite)>(info, SLOT_FWrite);
  a.FPutC = entry<decltype(a.FPutC)>(info, SLOT_FPutC);
  a.FSeek = entry<decltype(a.FSeek)>(info, SLOT_FSeek);
  a.FFlush = entry<decltype(a.FFlush)>(info, SLOT_FFlush);
  a.FEof = entry<decltype(a.FEof)>(info, SLOT_FEof);
  a.FStat = entry<decltype(a.FStat)>(info, SLOT_FStat);
  a.Stat = entry<decltype(a.Stat)>(info, SLOT_Stat);
  a.OpenDir = entry<decltype(a.OpenDir)>(info, SLOT_OpenDir);
  a.CloseDir = entry<decltype(a.CloseDir)>(info, SLOT_CloseDir);
  a.NextDirEntry = entry<decltype(a.NextDirEntry)>(info, SLOT_NextDirEntry);
  // Name and flags are set before vfs_adapter_add hands the record to the file layer.
  refresh(m);
  vfs_adapter_add(capability, &a);
}

void vfs_adapter_left(PluginInfo* info, uint32_t capability)
{
  for (auto it = g_adapters.begin(); it != g_adapters.end();) {
    if (it->info == info && it->capability == capability) {
      // Unregistered before erase destroys the record, or the file layer would keep a dangling
      // pointer.
      vfs_adapter_remove(&it->adapter);
      it = g_adapters.erase(it);
    } else {
      ++it;
    }
  }
}

void vfs_adapters_forget()
{
  for (AdapterMirror& m : g_adapters) vfs_adapter_remove(&m.adapter);
  g_adapters.clear();
}

void loader_seams_install()
{
  sound_set_plugin_walk(sound_walk);
  sound_set_loader_namer(module_name_of);
  loader_name_set_lookup(module_name_of);
  // The two hosts are handed over by address, which stays valid because both are constants at
  // namespace scope.
  anim_set_plugin_host(&kAnimHost);
  anim_set_saver_host(&kAnimSaverHost);
  sample_set_saver_hook(save_sample);
  image_set_saver_hook(save_image);
  vfs_set_loader_hooks(VfsLoaderHooks{vfs_activate, loaderlist_match, loaderlist_match_explicit});
}
