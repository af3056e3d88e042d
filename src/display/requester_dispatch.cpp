/*
 * Routes each requester either to an installed plug-in adapter or to the built-in requester_ops,
 * decided per kind by a bit in the adapter's flags. The req_ functions translate arguments into
 * adapter flags and a tag list, call the entry point, copy the result into the caller's objects
 * and hand the adapter's memory back. Script commands arrive through kCommandRequesters with the
 * current display as parent, and the error report arrives through error_requester without one. The
 * adapter state is global and changes only in set_requester_adapter and requester_adapter_remove.
 */
#include "display/requester_dispatch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/error_text.h"
#include "base/text_encoding.h"
#include "core/error/error.h"
#include "core/runtime/run_records.h"
#include "core/runtime/runtime_tags.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "stdlib/system/system_hooks.h"

namespace {

bool g_installed = false;
RequesterPlugin g_adapter{};
uint32_t g_flags = 0;

// The adapter's entry points when it takes this kind, else NULL.
const RequesterAdapterEntries* adapter_for(uint32_t kind_bit)
{
  // The flag test is per kind, so an adapter that takes only file requesters leaves the rest to
  // requester_ops.
  return g_installed && (g_flags & kind_bit) ? &g_adapter.entries : nullptr;
}

// An entry point of a foreign plug-in is never called: it answers 0 and
// leaves its results as they were.
template <class Fn, class... Args>
int call(Fn fn, Args... args)
{
  // A missing entry point is treated like a foreign one. Callers therefore set their results to
  // "nothing chosen" beforehand, and a 0 from here reads as a cancelled requester.
  if (g_adapter.foreign || !fn) return 0;
  return fn(args...);
}

void give_back(int kind, void* result)
{
  // Memory the adapter allocated goes back through the adapter's own FreeRequest, with the kind
  // telling it what the block is.
  if (result && !g_adapter.foreign && g_adapter.entries.FreeRequest) g_adapter.entries.FreeRequest(kind, result);
}

void* window_of(DisplayRecord* d) { return d ? d->ev.window : nullptr; }

// The tag carries the address, not a copy, so the text has to outlive the adapter call.
uint64_t text_tag(const char* text) { return reinterpret_cast<uintptr_t>(text); }

// Tag 1 first, tag 0 last; no kind sends more than three of its own.
struct TagList {
  // Five slots: the from_script tag, up to three of the kind's own, and the terminator. add does
  // no bounds check, so a kind that sends a fourth needs a larger array.
  RequesterTag tags[5];
  int count = 0;
  explicit TagList(int from_script) { add(1, from_script ? 1 : 0); }
  void add(uint32_t tag, uint64_t value) { tags[count++] = {tag, value}; }
  const RequesterTag* end()
  {
    // The terminator is written without raising count. The result points into this object, so the
    // TagList must live until the call returns.
    tags[count] = {0, 0};
    return tags;
  }
};

// A NULL second text, as message_text may give, counts as no match.
bool same_nocase(const char* a, const char* b) { return b && text_compare_nocase(a, b) == 0; }

// A standard button set also under its catalog texts.
bool joined_catalog_texts(const char* buttons, const int* ids, int count)
{
  char joined[1024] = "";
  for (int i = 0; i < count; i++) {
    const char* t = message_text(ids[i]);
    if (!t) return false;
    // The limit is the space left less one for the ending zero, so long texts are cut rather than
    // overrun. Texts "Ja" and "Nein" join to "Ja|Nein".
    if (i) std::strncat(joined, "|", sizeof joined - std::strlen(joined) - 1);
    std::strncat(joined, t, sizeof joined - std::strlen(joined) - 1);
  }
  return same_nocase(buttons, joined);
}

// Maps the button text to one style bit: 1, 2, 4 or 8 for the standard sets, in English or in
// catalog wording, and 16 for anything else. On 16, req_system passes the text itself along as tag
// 2.
uint32_t button_style(const char* buttons)
{
  static const int kYesNo[] = {MSG_YES, MSG_NO};
  static const int kYesNoCancel[] = {MSG_YES, MSG_NO, MSG_CANCEL};
  if (!buttons || !*buttons || same_nocase(buttons, "OK")) return 1;
  // The catalog holds this pair as a single text, so it is compared directly; the Yes and No sets
  // are joined from single words.
  if (same_nocase(buttons, "OK|Cancel") || same_nocase(buttons, message_text(MSG_OK_CANCEL))) return 2;
  if (same_nocase(buttons, "Yes|No") || joined_catalog_texts(buttons, kYesNo, 2)) return 4;
  if (same_nocase(buttons, "Yes|No|Cancel") || joined_catalog_texts(buttons, kYesNoCancel, 3)) return 8;
  return 16;
}

uint32_t icon_style(int icon)
{
  static const uint32_t kIcons[] = {0x20, 0x40, 0x80, 0x100, 0x200};
  // Icon 0 gives 0x20 and icon 4 gives 0x200; other numbers give no icon bit. The values start
  // above the button styles, so the two can be combined with a bitwise or.
  return icon >= 0 && icon <= 4 ? kIcons[icon] : 0;
}

// The adapter's text as ours; false when the copy cannot be had.
bool copy_text(const char* text, std::string* out)
{
  // Catches the allocation failure here so that callers can still give the adapter's text back and
  // report ERR_MEM.
  try {
    out->assign(text);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The folder part of a path and its name ("" and the path without a '/').
void split_path(const char* path, std::string* folder, std::string* name)
{
  const char* slash = std::strrchr(path, '/');
  if (!slash) {
    folder->clear();
    name->assign(path);
    return;
  }
  // The slash is dropped from the folder except for the root: "docs/a.txt" gives "docs" and
  // "a.txt", while "/a.txt" gives "/" and "a.txt".
  folder->assign(path, slash == path ? 1 : static_cast<size_t>(slash - path));
  name->assign(slash + 1);
}

// The folder of the (first) path and the name of each: several paths come
// one after another, each ended by a zero byte, with an empty one last.
void split_paths(const char* paths, bool several, std::string* folder, std::vector<std::string>* names)
{
  std::string dir, name;
  for (const char* p = paths; *p; p += std::strlen(p) + 1) {
    split_path(p, &dir, &name);
    // The folder is taken only while names is empty, so the caller must pass an empty vector.
    // "d/a", "d/b" and the closing empty text give folder "d" and names "a" and "b".
    if (names->empty()) *folder = dir;
    names->push_back(name);
    // Leaves before stepping on, since a single path need not be followed by an empty one.
    if (!several) break;
  }
}

// The weight of the lowest weight bit of the flags; -1 for none.
int font_weight(uint32_t flags)
{
  static const int kWeights[] = {0, 40, 50, 75, 80, 100, 180, 200, 205, 210, 215};
  // Lower bits win: flags 0x0C have bits 2 and 3 set and give 50, not 75.
  for (int bit = 0; bit < 11; bit++)
    if (flags & (1u << bit)) return kWeights[bit];
  return -1;
}

// "name|size|colour": the name cut to 255 bytes between characters; a part
// that is missing leaves its field as it is.
void read_font_text(const char* text, FontChoice* c)
{
  const char* bar = std::strchr(text, '|');
  size_t length = bar ? static_cast<size_t>(bar - text) : std::strlen(text);
  // "Sans|12|255" gives family "Sans", size 12 and colour 255. The family is assigned first, and
  // that assignment may throw bad_alloc, which req_font catches.
  c->family.assign(text, text_cut_length(text, length, 255));
  if (!bar) return;
  // atoi stops at the second bar, so the number needs no cutting out.
  c->size = std::atoi(bar + 1);
  const char* second = std::strchr(bar + 1, '|');
  if (second) c->color = static_cast<int>(std::strtoul(second + 1, nullptr, 10));
}

void read_font_flags(uint32_t flags, FontChoice* c)
{
  int weight = font_weight(flags);
  // Weight and slant keep the caller's values when no bit of theirs is set, whereas the four
  // switches below are overwritten every time.
  if (weight >= 0) c->weight = weight;
  if (flags & 0x800) c->slant = 0;
  else if (flags & 0x1000) c->slant = 100;
  else if (flags & 0x2000) c->slant = 110;
  c->underline = (flags & 0x4000) != 0;
  c->strikeout = (flags & 0x8000) != 0;
  c->bold = (flags & 0x10000) != 0;
  c->italic = (flags & 0x20000) != 0;
}

// ---- What the requester commands and the error report use ---------------------------

ErrorCode command_system(const char* title, const char* body, const char* buttons, int icon, int* choice)
{
  return req_system(display_current(), title, body, buttons, icon, 1, choice);
}
ErrorCode command_file(const char* title, const char* pattern, int mode, const char* folder, const char* file,
                       std::string* chosen_folder, std::vector<std::string>* names)
{
  return req_file(display_current(), title, pattern, mode, folder, file, 1, chosen_folder, names);
}
ErrorCode command_path(const char* title, int mode, const char* start, std::string* out, int* chosen)
{
  return req_path(display_current(), title, mode, start, 1, out, chosen);
}
ErrorCode command_string(const char* title, const char* body, const char* start, int type, int maxlen, int password,
                         std::string* out, int* entered)
{
  return req_string(display_current(), title, body, start, type, maxlen, password, 1, out, entered);
}
ErrorCode command_list(const char* title, const char* body, const std::vector<std::string>& items, int active,
                       int* chosen)
{
  return req_list(display_current(), title, body, items, active, 1, chosen);
}
ErrorCode command_font(const char* title, FontChoice* choice) { return req_font(display_current(), title, 1, choice); }
ErrorCode command_color(const char* title, int start, int* out)
{
  return req_color(display_current(), title, start, 1, out);
}

// The initialisers go by position, so their order has to follow the members of RequesterOps.
const RequesterOps kCommandRequesters = {command_system, command_file, command_path, command_string,
                                         command_list,   command_font, command_color};

void requester_open(VmState*, int on)
{
  // Marks the current display while a requester is up; without a display there is nothing to mark.
  if (DisplayRecord* d = display_current()) d->requester_open = on;
}

int error_requester(const char* title, const char* text, int icon)
{
  int choice = 0;
  // NULL buttons end up as a plain OK requester, and from_script is 0 because the program itself
  // asks. The result tells whether the requester ran without error, not what was chosen.
  return req_system(nullptr, title, text, nullptr, icon, 0, &choice) == ERR_NONE;
}

}  // namespace

ErrorCode set_requester_adapter(VmState* vm, const RequesterPlugin* plugin, uint32_t flags)
{
  if (!runtime_require_version(vm, 6, 0)) return ERR_OLDAPPLET;
  if (!plugin || !(plugin->capabilities & PLUGINCAPS_REQUESTERADAPTER)) return ERR_WRONGUSAGE;
  // Installing works only in the plug-in initialisation phase. A later adapter replaces an earlier
  // one unless that one was installed with REQFLAG_EXCLUSIVE.
  if (!plugin_init_phase() || (g_installed && (g_flags & REQFLAG_EXCLUSIVE))) return ERR_SETADAPTER;
  // The whole record is copied, so the caller's RequesterPlugin need not outlive this call.
  g_adapter = *plugin;
  g_flags = flags;
  g_installed = true;
  return ERR_NONE;
}

void requester_adapter_remove()
{
  g_installed = false;
  g_adapter = RequesterPlugin{};
  g_flags = 0;
}

ErrorCode req_system(DisplayRecord* display, const char* title, const char* body, const char* buttons, int icon,
                     int from_script, int* choice)
{
  const RequesterAdapterEntries* a = adapter_for(REQFLAG_SYSTEM);
  // The built-in path gets neither the display nor from_script, and empty or NULL buttons are
  // replaced by "OK" for it.
  if (!a) return requester_ops().system(title, body, buttons && *buttons ? buttons : "OK", icon, choice);
  TagList tags(from_script);
  uint32_t style = button_style(buttons);
  if (style == 16) tags.add(2, text_tag(buttons));
  *choice = 0;
  // "Yes|No" with icon 1 sends 4 | 0x40, that is 0x44.
  return call(a->SystemRequest, window_of(display), title, body, style | icon_style(icon), choice, tags.end());
}

ErrorCode req_file(DisplayRecord* display, const char* title, const char* pattern, int mode, const char* folder,
                   const char* file, int from_script, std::string* chosen_folder, std::vector<std::string>* names)
{
  const RequesterAdapterEntries* a = adapter_for(REQFLAG_FILE);
  if (!a) return requester_ops().file(title, pattern, mode, folder, file, chosen_folder, names);
  chosen_folder->clear();
  names->clear();
  TagList tags(from_script);
  // Patterns that let every file through are not sent, so no tag 2 means no filter.
  if (*pattern && std::strcmp(pattern, "*") != 0 && std::strcmp(pattern, "#?") != 0) tags.add(2, text_tag(pattern));
  tags.add(3, text_tag(folder));
  tags.add(4, text_tag(file));
  char* paths = nullptr;
  int code = call(a->FileRequest, window_of(display), title, mode == 1 ? 1 : mode == 2 ? 2 : 0, &paths, tags.end());
  // No error and no paths means cancelled: the cleared folder and names are the answer, with
  // ERR_NONE.
  if (code || !paths) return code;
  try {
    split_paths(paths, mode == 1, chosen_folder, names);
  } catch (const std::bad_alloc&) {
    // Running out of memory halfway may leave some names copied, so both results are emptied
    // rather than returned in part.
    chosen_folder->clear();
    names->clear();
    code = ERR_MEM;
  }
  // Reached after a failed copy as well, so the adapter's block is given back either way.
  give_back(FREEREQ_FILE, paths);
  return code;
}

ErrorCode req_path(DisplayRecord* display, const char* title, int mode, const char* start, int from_script,
                   std::string* out, int* chosen)
{
  const RequesterAdapterEntries* a = adapter_for(REQFLAG_PATH);
  if (!a) return requester_ops().path(title, mode, start, out, chosen);
  out->clear();
  *chosen = 0;
  TagList tags(from_script);
  tags.add(2, text_tag(start));
  char* path = nullptr;
  int code = call(a->PathRequest, window_of(display), title, mode == 2 ? 1 : 0, &path, tags.end());
  if (code || !path) return code;
  // chosen is set only once the text is really in out, so a caller never sees a choice without its
  // path.
  if (copy_text(path, out)) *chosen = 1;
  else code = ERR_MEM;
  give_back(FREEREQ_PATH, path);
  return code;
}

ErrorCode req_string(DisplayRecord* display, const char* title, const char* body, const char* start, int type,
                     int maxlen, int password, int from_script, std::string* out, int* entered)
{
  const RequesterAdapterEntries* a = adapter_for(REQFLAG_STRING);
  if (!a) return requester_ops().string(title, body, start, type, maxlen, password, out, entered);
  out->clear();
  *entered = 0;
  TagList tags(from_script);
  tags.add(2, text_tag(start));
  tags.add(3, static_cast<uint64_t>(maxlen));
  // Types 1 to 4 become bits 1, 2, 4 and 8, and password adds 0x10: type 3 with password sends
  // 0x14. Other types send no type bit.
  uint32_t flags = (type >= 1 && type <= 4 ? 1u << (type - 1) : 0u) | (password ? 0x10u : 0u);
  char* text = nullptr;
  int code = call(a->StringRequest, window_of(display), title, body, flags, &text, tags.end());
  if (code || !text) return code;
  if (copy_text(text, out)) *entered = 1;
  else code = ERR_MEM;
  give_back(FREEREQ_STRING, text);
  return code;
}

ErrorCode req_list(DisplayRecord* display, const char* title, const char* body, const std::vector<std::string>& items,
                   int active, int from_script, int* chosen)
{
  const RequesterAdapterEntries* a = adapter_for(REQFLAG_LIST);
  if (!a) return requester_ops().list(title, body, items, active, chosen);
  std::string choices;
  try {
    // Each item is appended with its ending zero, and c_str() adds one more that closes the list:
    // "One" and "Two" become One, zero, Two, zero, zero.
    for (const std::string& item : items) choices.append(item.c_str(), std::strlen(item.c_str()) + 1);
  } catch (const std::bad_alloc&) {
    return ERR_MEM;
  }
  TagList tags(from_script);
  // Widened through a signed type, so a negative number keeps its value in the 64-bit tag; -1
  // means no active entry and sends no tag.
  if (active != -1) tags.add(2, static_cast<uint64_t>(static_cast<int64_t>(active)));
  *chosen = -1;
  return call(a->ListRequest, window_of(display), title, body, choices.c_str(), 0, chosen, tags.end());
}

ErrorCode req_font(DisplayRecord* display, const char* title, int from_script, FontChoice* choice)
{
  const RequesterAdapterEntries* a = adapter_for(REQFLAG_FONT);
  if (!a) return requester_ops().font(title, choice);
  TagList tags(from_script);
  // The tag points into choice->family, which must stay unchanged until the adapter has returned.
  if (!choice->family.empty()) tags.add(2, text_tag(choice->family.c_str()));
  if (choice->size) tags.add(3, static_cast<uint64_t>(static_cast<int64_t>(choice->size)));
  char* text = nullptr;
  uint32_t flags = 0;
  int code = call(a->FontRequest, window_of(display), title, 0, &text, &flags, tags.end());
  if (code || !text) {
    // An empty family is how a cancel is told to the caller; after an error the choice is left as
    // it was passed in.
    if (!code) choice->family.clear();
    return code;
  }
  // Cleared first because read_font_text skips missing parts: an answer of just "Sans" must give
  // size 0 and colour 0, not the starting values.
  choice->size = 0;
  choice->color = 0;
  try {
    read_font_text(text, choice);
    read_font_flags(flags, choice);
  } catch (const std::bad_alloc&) {
    choice->family.clear();
    code = ERR_MEM;
  }
  give_back(FREEREQ_FONT, text);
  return code;
}

ErrorCode req_color(DisplayRecord* display, const char* title, int start, int from_script, int* out)
{
  const RequesterAdapterEntries* a = adapter_for(REQFLAG_COLOR);
  if (!a) return requester_ops().color(title, start, out);
  TagList tags(from_script);
  // Goes through uint32_t, so a colour with its top bit set isn't sign-extended in the tag, unlike
  // the numbers of the list and font requesters.
  if (start != -1) tags.add(2, static_cast<uint64_t>(static_cast<uint32_t>(start)));
  *out = -1;
  return call(a->ColorRequest, window_of(display), title, 0, out, tags.end());
}

void requester_dispatch_install()
{
  SystemHooks& h = system_hooks();
  h.requesters = &kCommandRequesters;
  h.requester_active = requester_open;
  // The error hooks are read, changed in one field and set again, which keeps the others; the
  // system hooks above are changed in place through a reference.
  ErrorHooks e = error_hooks();
  e.system_requester = error_requester;
  set_error_hooks(e);
}
