// Entry-point resolution by capability.
#include "plugins/entry_points.h"

#include <cstdio>
#include <cstring>

#include "base/error_text.h"
#include "platform/dynlib.h"
#include "plugins/loader_lists.h"

namespace {

#define PLUGIN_SLOT_NAME(name) #name,
#define PLUGIN_SLOT_NONE(name) nullptr,
const char* const kSlotNames[SLOT_COUNT] = {PLUGIN_ENTRY_SLOT_LIST(PLUGIN_SLOT_NAME, PLUGIN_SLOT_NONE)};
#undef PLUGIN_SLOT_NAME
#undef PLUGIN_SLOT_NONE

// Names looked up only when the capability's ExtensionFlags word has a flag.
struct OptionalNames {
  uint32_t flag;
  const PluginSlot* slots;
};

// One capability's group: its names in lookup order, the extras its flags
// ask for, and whether a loader of it joins its loader list.
struct Group {
  uint32_t capability;
  const PluginSlot* slots;
  OptionalNames extras[3];
  bool loader;
};

constexpr PluginSlot E = SLOT_COUNT;

constexpr PluginSlot kExtensions[] = {SLOT_GetExtensions, E};
constexpr PluginSlot kVector[] = {SLOT_GetPathExtents, SLOT_DrawPath, SLOT_TranslatePath, SLOT_GetCurrentPoint,
                                  SLOT_CreateVectorFont, SLOT_FreeVectorFont, SLOT_OpenFont, SLOT_CloseFont, E};
constexpr PluginSlot kVideo[] = {SLOT_OpenVideo, SLOT_CloseVideo, SLOT_NextPacket, SLOT_FreePacket,
                                 SLOT_DecodeVideoFrame, SLOT_DecodeAudioFrame, SLOT_SeekVideo, SLOT_FlushAudio,
                                 SLOT_FlushVideo, SLOT_GetVideoFrames, SLOT_GetVideoFormat, E};
constexpr PluginSlot kLibrary[] = {SLOT_GetBaseTable, SLOT_GetCommands, SLOT_GetConstants, SLOT_InitLibrary,
                                   SLOT__FreeLibrary, E};
constexpr PluginSlot kLibraryMany[] = {SLOT_GetLibraryCount, SLOT_SetCurrentLibrary, E};
constexpr PluginSlot kLibraryHelp[] = {SLOT_GetHelpStrings, E};
constexpr PluginSlot kLibraryUpvalues[] = {SLOT_PushUpvalues, E};
constexpr PluginSlot kConvert[] = {SLOT_GetScript, SLOT_FreeScript, E};
constexpr PluginSlot kImage[] = {SLOT_IsImage, SLOT_LoadImage, SLOT_GetImage, SLOT_FreeImage, SLOT_TransformImage, E};
constexpr PluginSlot kAnim[] = {SLOT_OpenAnim, SLOT_LoadFrame, SLOT_FreeFrame, SLOT_GetFrameDelay, SLOT_CloseAnim, E};
constexpr PluginSlot kSound[] = {SLOT_OpenStream, SLOT_CloseStream, SLOT_SeekStream, SLOT_StreamSamples,
                                 SLOT_GetFormatName, E};
constexpr PluginSlot kSaveImage[] = {SLOT_RegisterImageSaver, SLOT_SaveImage, E};
constexpr PluginSlot kSaveAnim[] = {SLOT_RegisterAnimSaver, SLOT_BeginAnimStream, SLOT_WriteAnimFrame,
                                    SLOT_FinishAnimStream, E};
constexpr PluginSlot kSaveSample[] = {SLOT_RegisterSampleSaver, SLOT_SaveSample, E};
constexpr PluginSlot kRequire[] = {SLOT_RequirePlugin, E};
// Not in slot order: the names are asked for in this order.
constexpr PluginSlot kDisplay[] = {
    SLOT_HandleEvents, SLOT_WaitEvents, SLOT_ForceEventLoopIteration, SLOT_DetermineBorderSizes, SLOT_OpenDisplay,
    SLOT_CloseDisplay, SLOT_ChangeBufferSize, SLOT_ShowHideDisplay, SLOT_SizeMoveDisplay, SLOT_SetDisplayTitle,
    SLOT_ActivateDisplay, SLOT_SetDisplayAttributes, SLOT_CreatePointer, SLOT_FreePointer, SLOT_SetPointer,
    SLOT_ShowHidePointer, SLOT_MovePointer, SLOT_GetMousePos, SLOT_GetQualifiers, SLOT_BltBitMap, SLOT_RectFill,
    SLOT_WritePixel, SLOT_Line, SLOT_VWait, SLOT_GetMonitorInfo, SLOT_FreeMonitorInfo, SLOT_GrabScreenPixels,
    SLOT_FreeGrabScreenPixels, SLOT_AllocVideoBitMap, SLOT_FreeVideoBitMap, SLOT_ReadVideoPixels,
    SLOT_FreeVideoPixels, SLOT_DoVideoBitMapMethod, SLOT_BeginDoubleBuffer, SLOT_EndDoubleBuffer, SLOT_Flip,
    SLOT_Cls, SLOT_AllocBitMap, SLOT_FreeBitMap, SLOT_LockBitMap, SLOT_UnLockBitMap, SLOT_GetBitMapAttr,
    SLOT__Sleep, E};
constexpr PluginSlot kDisplayLoop[] = {SLOT_AdapterMainLoop, E};
constexpr PluginSlot kTimer[] = {SLOT_RegisterTimer, SLOT_FreeTimer, E};
constexpr PluginSlot kRequester[] = {SLOT_SystemRequest, SLOT_FileRequest, SLOT_PathRequest, SLOT_StringRequest,
                                     SLOT_ListRequest, SLOT_FontRequest, SLOT_ColorRequest, SLOT_FreeRequest, E};
constexpr PluginSlot kFile[] = {SLOT_FOpen, SLOT_FClose, SLOT_FRead, SLOT_FGetC, SLOT_FWrite, SLOT_FPutC,
                                SLOT_FSeek, SLOT_FFlush, SLOT_FEof, SLOT_FStat, SLOT_Stat, E};
constexpr PluginSlot kDir[] = {SLOT_OpenDir, SLOT_CloseDir, SLOT_NextDirEntry, E};
constexpr PluginSlot kAudio[] = {SLOT_OpenAudio, SLOT_CloseAudio, SLOT_AllocAudioChannel, SLOT_FreeAudioChannel,
                                 SLOT_SetChannelAttributes, E};

// The groups in the order they are resolved.
const Group kGroups[] = {
    {PLUGINCAPS_VECTOR, kVector, {}, false},
    {PLUGINCAPS_VIDEO, kVideo, {}, true},
    {PLUGINCAPS_LIBRARY,
     kLibrary,
     {{PLUGINEXT_LIBRARY_MULTIPLE, kLibraryMany},
      {PLUGINEXT_LIBRARY_HELPSTRINGS, kLibraryHelp},
      {PLUGINEXT_LIBRARY_UPVALUES, kLibraryUpvalues}},
     false},
    {PLUGINCAPS_CONVERT, kConvert, {}, false},
    {PLUGINCAPS_IMAGE, kImage, {}, true},
    {PLUGINCAPS_ANIM, kAnim, {}, true},
    {PLUGINCAPS_SOUND, kSound, {}, true},
    {PLUGINCAPS_SAVEIMAGE, kSaveImage, {}, false},
    {PLUGINCAPS_SAVEANIM, kSaveAnim, {}, false},
    {PLUGINCAPS_SAVESAMPLE, kSaveSample, {}, false},
    {PLUGINCAPS_REQUIRE, kRequire, {}, false},
    {PLUGINCAPS_DISPLAYADAPTER, kDisplay, {{PLUGINEXT_DISPLAY_MAINLOOP, kDisplayLoop}}, false},
    {PLUGINCAPS_TIMERADAPTER, kTimer, {}, false},
    {PLUGINCAPS_REQUESTERADAPTER, kRequester, {}, false},
    {PLUGINCAPS_FILEADAPTER, kFile, {}, false},
    {PLUGINCAPS_DIRADAPTER, kDir, {}, false},
    {PLUGINCAPS_AUDIOADAPTER, kAudio, {}, false},
};

int bit_index(uint32_t capability)
{
  for (int i = 0; i < 32; i++)
    if (capability == (1u << i)) return i;
  return -1;
}

// Looks every name of slots up; the first missing one is the error.
ErrorCode resolve(PluginInfo* info, void* library, const PluginSlot* slots)
{
  for (; *slots != E; slots++) {
    void* address = dynlib_symbol(library, kSlotNames[*slots]);
    if (!address) {
      set_error_arg_string(kSlotNames[*slots]);
      return ERR_PLUGINSYMBOL;
    }
    info->entrypoints[*slots] = address;
  }
  return ERR_NONE;
}

}  // namespace

const char* plugin_slot_name(int slot) { return slot >= 0 && slot < SLOT_COUNT ? kSlotNames[slot] : nullptr; }

uintptr_t plugin_foreign_call_stub(const void*, int, ...) { return 0; }

bool plugin_extension_flag(const PluginInfo* info, uint32_t capability, uint32_t flag)
{
  int bit = bit_index(capability);
  return bit >= 0 && (info->extensionflags[bit] & flag) != 0;
}

ErrorCode plugin_resolve_entry_points(PluginInfo* info, void* library)
{
  const uint32_t caps = info->capabilities;
  ErrorCode code;
  if (caps & PLUGINCAPS_EXTENSIONS) {
    if ((code = resolve(info, library, kExtensions))) return code;
    for (int i = 0; i < 32; i++) {
      const uint32_t bit = 1u << i;
      if (bit == PLUGINCAPS_EXTENSIONS || !(caps & bit)) continue;
      info->extensionflags[i] = plugin_call<PluginGetExtensionsFunc>(info, SLOT_GetExtensions, bit, 0u);
    }
  }
  // The extension bit alone declares nothing a plug-in could be used for.
  bool known = false;
  for (const Group& g : kGroups) {
    if (!(caps & g.capability)) continue;
    known = true;
    if ((code = resolve(info, library, g.slots))) return code;
    for (const OptionalNames& extra : g.extras)
      if (extra.slots && plugin_extension_flag(info, g.capability, extra.flag) &&
          (code = resolve(info, library, extra.slots)))
        return code;
    if (g.loader && !plugin_extension_flag(info, g.capability, PLUGINEXT_NOLOADERLIST) &&
        (code = plugin_add_loader(info, g.capability)))
      return code;
  }
  if (!known) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", caps);
    set_error_arg_string(hex);
    return ERR_PLUGINTYPE;
  }
  return ERR_NONE;
}
