// The entry-point slots of PluginInfo, the groups of names each capability
// promises, and the calls into a plug-in. A plug-in of the foreign code kind
// is never called: every call through plugin_call counts as returning 0.
#pragma once

#include <cstdint>
#include <type_traits>

#include "base/error_codes.h"
#include "pantomime/plugin.h"

// The slots in their binary order. E is an entry point looked up by its
// name; L a slot that holds the host's array of saver formats.
#define PLUGIN_ENTRY_SLOT_LIST(E, L)                                                                   \
  E(InitPlugin) E(ClosePlugin)                                                                         \
  E(IsImage) E(LoadImage) E(GetImage) E(FreeImage) E(TransformImage)                                   \
  E(OpenAnim) E(LoadFrame) E(FreeFrame) E(GetFrameDelay) E(CloseAnim)                                  \
  E(OpenStream) E(CloseStream) E(SeekStream) E(StreamSamples) E(GetFormatName)                         \
  E(GetPathExtents) E(DrawPath) E(TranslatePath) E(GetCurrentPoint) E(CreateVectorFont)                \
  E(FreeVectorFont) E(OpenFont) E(CloseFont)                                                           \
  E(OpenVideo) E(CloseVideo) E(NextPacket) E(FreePacket) E(DecodeVideoFrame) E(DecodeAudioFrame)       \
  E(SeekVideo) E(FlushAudio) E(FlushVideo) E(GetVideoFrames) E(GetVideoFormat)                         \
  E(GetBaseTable) E(GetCommands) E(GetConstants) E(InitLibrary) E(_FreeLibrary) E(GetLibraryCount)     \
  E(SetCurrentLibrary) E(GetHelpStrings) E(PushUpvalues)                                               \
  E(GetScript) E(FreeScript)                                                                           \
  E(RegisterImageSaver) E(SaveImage) L(ImageSaverFormats)                                              \
  E(RegisterAnimSaver) E(BeginAnimStream) E(WriteAnimFrame) E(FinishAnimStream) L(AnimSaverFormats)    \
  E(RegisterSampleSaver) E(SaveSample) L(SampleSaverFormats)                                           \
  E(RequirePlugin)                                                                                     \
  E(HandleEvents) E(WaitEvents) E(ForceEventLoopIteration) E(_Sleep) E(VWait) E(DetermineBorderSizes)  \
  E(OpenDisplay) E(CloseDisplay) E(ChangeBufferSize) E(ShowHideDisplay) E(SizeMoveDisplay)             \
  E(SetDisplayTitle) E(ActivateDisplay) E(SetDisplayAttributes) E(CreatePointer) E(FreePointer)        \
  E(SetPointer) E(ShowHidePointer) E(MovePointer) E(GetMousePos) E(GetQualifiers) E(BltBitMap)         \
  E(RectFill) E(WritePixel) E(Line) E(GetMonitorInfo) E(FreeMonitorInfo) E(GrabScreenPixels)          \
  E(FreeGrabScreenPixels) E(AdapterMainLoop) E(BeginDoubleBuffer) E(EndDoubleBuffer) E(Flip) E(Cls)    \
  E(AllocVideoBitMap) E(FreeVideoBitMap) E(ReadVideoPixels) E(FreeVideoPixels) E(DoVideoBitMapMethod)  \
  E(AllocBitMap) E(FreeBitMap) E(LockBitMap) E(UnLockBitMap) E(GetBitMapAttr)                          \
  E(RegisterTimer) E(FreeTimer)                                                                        \
  E(SystemRequest) E(FileRequest) E(PathRequest) E(StringRequest) E(ListRequest) E(FontRequest)        \
  E(ColorRequest) E(FreeRequest)                                                                       \
  E(FOpen) E(FClose) E(FRead) E(FGetC) E(FWrite) E(FPutC) E(FSeek) E(FFlush) E(FEof) E(FStat) E(Stat)  \
  E(OpenDir) E(CloseDir) E(NextDirEntry)                                                               \
  E(OpenAudio) E(CloseAudio) E(AllocAudioChannel) E(FreeAudioChannel) E(SetChannelAttributes)          \
  E(GetExtensions)

#define PLUGIN_SLOT_ENUM(name) SLOT_##name,
enum PluginSlot : int { PLUGIN_ENTRY_SLOT_LIST(PLUGIN_SLOT_ENUM, PLUGIN_SLOT_ENUM) SLOT_COUNT };
#undef PLUGIN_SLOT_ENUM
static_assert(SLOT_COUNT == PLUGIN_ENTRY_SLOTS, "every slot of PluginInfo has a name");
static_assert(SLOT_RequirePlugin == 58 && SLOT_RegisterTimer == 103 && SLOT_GetExtensions == 132,
              "slots keep their binary places");

// The name looked up for a slot; NULL for the three saver-format slots.
const char* plugin_slot_name(int slot);

// Resolves the entry points that info->capabilities promise, group by
// group in their fixed order, asking GetExtensions first when the plug-in
// declares it; each image, anim, sound and video loader joins its loader
// list unless its ExtensionFlags keep it off. The first missing name gives
// ERR_PLUGINSYMBOL with that name as message argument; no known capability
// gives ERR_PLUGINTYPE with the bits in hexadecimal.
ErrorCode plugin_resolve_entry_points(PluginInfo* info, void* library);

// 0 always: what every entry point of a foreign-kind plug-in yields.
uintptr_t plugin_foreign_call_stub(const void* entry, int count, ...);

inline bool plugin_is_foreign(const PluginInfo* info) { return info->codekind == PLUGINCODE_FOREIGN; }

// The entry point of a slot as the function type F.
template <class F>
F plugin_entry(const PluginInfo* info, PluginSlot slot)
{
  return reinterpret_cast<F>(info->entrypoints[slot]);
}

// Calls the slot's entry point with args; a missing entry or a plug-in of
// the foreign code kind yields the zero of the result (nothing for void).
template <class F, class... A>
auto plugin_call(const PluginInfo* info, PluginSlot slot, A... args)
{
  using R = decltype(std::declval<F>()(args...));
  F fn = plugin_entry<F>(info, slot);
  if (!fn || plugin_is_foreign(info)) {
    plugin_foreign_call_stub(reinterpret_cast<const void*>(fn), static_cast<int>(sizeof...(A)));
    if constexpr (std::is_void_v<R>) return;
    else return R{};
  } else {
    return fn(args...);
  }
}

// Whether the ExtensionFlags word of capability (a single bit) has flag.
bool plugin_extension_flag(const PluginInfo* info, uint32_t capability, uint32_t flag);
