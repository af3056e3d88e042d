// Other programs (Execute, Run and the RunFinished notice), the process
// environment, virtual files, temporary file names and binary patches.
#include <cstring>
#include <string>

#include "core/args/command_args.h"
#include "core/error/error.h"
#include "core/events/event_commands.h"
#include "core/events/event_dispatcher.h"
#include "core/events/event_display.h"
#include "core/events/event_hooks.h"
#include "core/events/event_library.h"
#include "core/files/vfs.h"
#include "core/runtime/runtime_tags.h"
#include "base/mem.h"
#include "base/text_encoding.h"
#include "base/text_util.h"
#include "platform/fs_tree.h"
#include "platform/process.h"
#include "platform/system_text.h"
#include "platform/sound_events.h"
#include "platform/temp.h"
#include "stdlib/dos/dos_commands.h"
#include "stdlib/dos/dos_files.h"

namespace {

constexpr size_t kBlock = 16384;

// A temporary file of the library, deleted when it closes; linked programs
// remember the linked name they were extracted from.
struct TempNode {
  TempNode* next;
  std::string path;
  std::string linked_name;
};
TempNode* g_temps = nullptr;

// A program started by Run whose end is watched.
struct RunRecord {
  RunRecord* next;
  ProcessWatch* watch;
  std::string program;
  std::string arguments;
  RegistryRef userdata;
  bool notify;  // a RunFinished notice is posted at its end
};
RunRecord* g_runs = nullptr;
VmState* g_vm = nullptr;

ErrorCode named(const std::string& name, ErrorCode code) { return dos_error_naming(name.c_str(), code); }

void add_temp(const std::string& path, const std::string& linked)
{
  TempNode** tail = &g_temps;
  while (*tail) tail = &(*tail)->next;
  *tail = new TempNode{nullptr, path, linked};
}

// A new temporary file; with a linked name its inner name's extension.
ErrorCode temp_file_name(const char* linked, std::string* out)
{
  char extension[1024] = "";
  if (linked) {
    LinkedFileNameParts parts;
    if (parse_linked_file_name(linked, &parts, nullptr)) text_copy_bounded(extension, sizeof extension, parts.extension);
    if (std::strchr(extension, '/')) extension[0] = 0;
  }
  char path[4096];
  if (!temp_file_make(path, sizeof path, extension[0] ? extension : nullptr)) return ERR_MEM;
  *out = path;
  add_temp(*out, linked ? linked : "");
  return ERR_NONE;
}

// The linked program written to a temporary file (once per linked name).
ErrorCode extract_linked(const std::string& linked, std::string* out)
{
  for (TempNode* t = g_temps; t; t = t->next) {
    if (t->linked_name == linked) {
      *out = t->path;
      return ERR_NONE;
    }
  }
  std::string path;
  ErrorCode code = temp_file_name(linked.c_str(), &path);
  if (code) return code;
  FileHandle* dest = vfs_open(path.c_str(), VFS_WRITE, nullptr);
  if (!dest) return named(path, ERR_WRITEFILE);
  FileHandle* src = vfs_open(linked.c_str(), VFS_READ, nullptr);
  if (!src) {
    vfs_close(dest);
    return named(linked, ERR_READFILE);
  }
  char block[kBlock];
  size_t got;
  while (!code && (got = vfs_read(src, block, sizeof block)) > 0)
    if (vfs_write(dest, block, got) != got) code = ERR_WRITE;
  vfs_close(src);
  if (vfs_close(dest) == 0 && !code) code = ERR_WRITE;
  if (!code) make_owner_executable(path.c_str());
  *out = path;
  return code;
}

void run_ended(void* context)
{
  auto* r = static_cast<RunRecord*>(context);
  if (!r->notify) return;
  sound_event_post(SoundEvent{SOUND_EVENT_RUN_FINISHED, 0, r, 0, 0, r}, 1);
}

void run_free(void* payload)
{
  auto* r = static_cast<RunRecord*>(payload);
  for (RunRecord** p = &g_runs; *p; p = &(*p)->next) {
    if (*p == r) {
      *p = r->next;
      break;
    }
  }
  process_watch_stop(r->watch);
  sound_event_drop_payload(r);
  if (g_vm && r->userdata >= 0) vm_unref(g_vm, AUX_REGISTRY, r->userdata);
  delete r;
}

void run_describe(void* payload, const char** program, const char** args, int* has_userdata,
                  RegistryRef* userdata)
{
  auto* r = static_cast<RunRecord*>(payload);
  *program = r->program.c_str();
  *args = r->arguments.c_str();
  *has_userdata = r->userdata >= 0;
  *userdata = r->userdata;
}

int take_sound_event(int* kind, ObjectRef* object, double* time, int* starts, void** payload)
{
  SoundEvent e;
  if (!sound_event_take(&e)) return 0;
  *kind = e.kind;
  *object = ObjectRef{e.object_id, e.object_handle};
  *time = e.time;
  *starts = e.starts;
  *payload = e.payload;
  return 1;
}

// Converts a script text to UTF-8 for the system; ERR_TEXTCONVERT.
ErrorCode to_system_text(const char* text, std::string* out) { return text_to_system(text, out); }

// Execute and Run: the program name (quoted or up to the first blank) and
// the argument text behind it.
ErrorCode run_program(VmState* s, const char* line, bool async, int reset, int userdata_index)
{
  if (!*line) return ERR_WRONGUSAGE;
  std::string program, arguments;
  const char* p = line;
  if (*p == '"') {
    const char* close = std::strchr(p + 1, '"');
    if (!close) return ERR_WRONGUSAGE;
    program.assign(p + 1, static_cast<size_t>(close - p - 1));
    p = close + 1;
  } else {
    const char* blank = std::strchr(p, ' ');
    program = blank ? std::string(p, static_cast<size_t>(blank - p)) : std::string(p);
    p = blank ? blank : p + std::strlen(p);
  }
  while (*p == ' ') p++;
  arguments = p;
  std::string shown = program;
  std::string mapped = applet_find_linked_file(s, program.c_str(), 0, nullptr);
  if (is_linked_file_name(mapped.c_str())) {
    ErrorCode code = extract_linked(mapped, &program);
    if (code) return code;
  }
  char native[4096];
  native_path(program.c_str(), native, sizeof native, 1);
  std::string args;
  ErrorCode code = to_system_text(arguments.c_str(), &args);
  if (code) return code;
  if (!native[0]) return named(shown, ERR_EXECUTE);
  bool notify = async && handler_slot_set(event_global_slots()[GS_RUNFINISHED]);
  if (async) {
    auto* r = new RunRecord{nullptr, nullptr, shown, arguments, -1, notify};
    if (notify && userdata_index && !arg_is_absent(s, userdata_index)) {
      vm_push_value(s, userdata_index);
      r->userdata = vm_ref(s, AUX_REGISTRY);
    }
    r->watch = process_watch_start(native, args.c_str(), run_ended, r);
    if (!r->watch) {
      if (r->userdata >= 0) vm_unref(s, AUX_REGISTRY, r->userdata);
      delete r;
      return notify ? ERR_THREAD : named(shown, ERR_EXECUTE);
    }
    RunRecord** tail = &g_runs;
    while (*tail) tail = &(*tail)->next;
    *tail = r;
  } else {
    long pid = process_start(native, args.c_str());
    if (pid <= 0) return named(shown, ERR_EXECUTE);
    process_wait(pid);
  }
  if (reset) event_display_reset_input(event_display_current());
  return ERR_NONE;
}

void release_string(VirtualFile* record)
{
  auto* vm = static_cast<VmState*>(record->owner);
  if (vm && record->string_ref >= 0) vm_unref(vm, AUX_REGISTRY, record->string_ref);
  record->string_ref = -1;
}

ErrorCode call_progress(VmState* s, int callback, int percent)
{
  vm_push_value(s, callback);
  vm_new_table(s);
  table_set_int(s, "progress", percent);
  ErrorCode code = callback_pcall(s, 1, 0);
  return code;
}

}  // namespace

void dos_programs_open()
{
  EventHooks& h = event_hooks();
  if (!h.sound_event_take) h.sound_event_take = take_sound_event;
  h.run_describe = run_describe;
  h.run_free = run_free;
}

void dos_programs_free_all(VmState* s)
{
  g_vm = s;
  while (g_runs) run_free(g_runs);
  while (g_temps) {
    TempNode* t = g_temps;
    g_temps = t->next;
    temp_path_remove(t->path.c_str());
    delete t;
  }
  virtual_files_undefine_all();
  EventHooks& h = event_hooks();
  if (h.sound_event_take == take_sound_event) h.sound_event_take = nullptr;
  if (h.run_free == run_free) h.run_free = nullptr;
  if (h.run_describe == run_describe) h.run_describe = nullptr;
}

int cmd_execute(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  g_vm = s;
  std::string line = arg_check_string(s, 1, nullptr);
  return run_program(s, line.c_str(), false, arg_opt_int(s, 2, 1), 0);
}

int cmd_run(VmState* s)
{
  arg_check_count(s, 1, 3, 0, 0);
  g_vm = s;
  std::string line = arg_check_string(s, 1, nullptr);
  return run_program(s, line.c_str(), true, arg_opt_int(s, 2, 1), 3);
}

int cmd_get_env(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  std::string name;
  ErrorCode code = to_system_text(arg_check_string(s, 1, nullptr), &name);
  if (code) return code;
  const char* value = env_get(name.c_str());
  if (!value) {
    vm_push_string(s, "");
    vm_push_number(s, 0);
    return 2;
  }
  if (text_mode() == TEXTMODE_UTF8) {
    vm_push_string(s, value);
  } else {
    char* latin1 = utf8_to_latin1_dup(value);
    if (!latin1) return ERR_MEM;
    vm_push_string(s, latin1);
    mem_free(latin1);
  }
  vm_push_number(s, 1);
  return 2;
}

int cmd_set_env(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  std::string name, value;
  ErrorCode code = to_system_text(arg_check_string(s, 1, nullptr), &name);
  if (!code) code = to_system_text(arg_check_string(s, 2, nullptr), &value);
  if (code) return code;
  if (value.empty()) return env_unset(name.c_str()) ? ERR_NONE : ERR_SETENV;
  return env_set(name.c_str(), value.c_str()) ? ERR_NONE : ERR_SETENV;
}

int cmd_unset_env(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  std::string name;
  ErrorCode code = to_system_text(arg_check_string(s, 1, nullptr), &name);
  if (code) return code;
  return env_unset(name.c_str()) ? ERR_NONE : ERR_UNSETENV;
}

int cmd_define_virtual_file(VmState* s)
{
  arg_check_count(s, 4, 4, 0, 0);
  std::string file = arg_check_file_name(s, 1, 0, nullptr);
  double offset_arg = arg_check_number(s, 2);
  double size_arg = arg_check_number(s, 3);
  const char* name = arg_check_string(s, 4, nullptr);
  if (file.empty() || !(size_arg >= 1) || !(offset_arg >= 0) || size_arg > 9.0e15 || offset_arg > 9.0e15)
    return ERR_WRONGUSAGE;
  auto offset = static_cast<uint64_t>(offset_arg);
  auto size = static_cast<uint64_t>(size_arg);
  std::string container = file;
  if (is_linked_file_name(file.c_str())) {
    LinkedFileNameParts parts;
    if (!parse_linked_file_name(file.c_str(), &parts, nullptr) || parts.virtual_form) return ERR_WRONGUSAGE;
    if (offset + size > parts.size) return ERR_WRONGUSAGE;
    offset += parts.offset;
    container = parts.container;
  }
  char buffer[1024];
  if (!make_linked_file_name(name, buffer, sizeof buffer, static_cast<int64_t>(offset), size, 0, container.c_str()))
    return ERR_MEM;
  vm_push_string(s, buffer);
  return 1;
}

int cmd_define_virtual_file_from_string(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  size_t length = 0;
  const char* data = arg_check_string(s, 1, &length);
  const char* name = arg_check_string(s, 2, nullptr);
  int writable = arg_opt_int(s, 3, 0);
  if (!*name) return ERR_WRONGUSAGE;
  VirtualFile* record = virtual_file_new(name, data, static_cast<int64_t>(length), writable);
  if (!record) return ERR_MEM;
  record->owner = s;
  record->on_free = release_string;
  if (!writable) {
    vm_push_value(s, 1);
    record->string_ref = vm_ref(s, AUX_REGISTRY);
  }
  vm_push_light_userdata(s, record);
  record->own_ref = vm_ref(s, AUX_REGISTRY);
  virtual_file_add(record);
  char buffer[1024];
  if (!make_linked_file_name(name, buffer, sizeof buffer, -1, 0, record->own_ref, "unused")) {
    vm_unref(s, AUX_REGISTRY, record->own_ref);
    virtual_file_undefine(record);
    return ERR_MEM;
  }
  vm_push_string(s, buffer);
  return 1;
}

int cmd_undefine_virtual_string_file(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  const char* name = arg_check_string(s, 1, nullptr);
  LinkedFileNameParts parts;
  VirtualFile* record = nullptr;
  if (!parse_linked_file_name(name, &parts, &record) || !parts.virtual_form || !record) return ERR_WRONGUSAGE;
  int32_t own = record->own_ref;
  virtual_file_undefine(record);
  vm_unref(s, AUX_REGISTRY, own);
  return 0;
}

int cmd_get_temp_file_name(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  std::string path;
  ErrorCode code = temp_file_name(nullptr, &path);
  if (code) return code;
  vm_push_string(s, path.c_str());
  return 1;
}

int cmd_apply_patch(VmState* s)
{
  arg_check_count(s, 3, 4, 0, 0);
  DosFile *src, *patch, *dest;
  ErrorCode code;
  if ((code = dos_file_arg(s, 1, &src)) || (code = dos_file_arg(s, 2, &patch)) ||
      (code = dos_file_arg(s, 3, &dest)))
    return code;
  int callback = arg_opt_function(s, 4);
  int64_t n = vfs_size(src->file), m = vfs_size(patch->file);
  int last_percent = 0;
  for (int64_t i = 0; i < n; i++) {
    int b = vfs_getc(src->file);
    if (b < 0) return ERR_READ;
    int out = ~b;
    if (i < m) {
      int p = vfs_getc(patch->file);
      if (p < 0) return ERR_READ;
      out = b ^ p;
    }
    if (vfs_putc(dest->file, out & 0xFF) != 1) return ERR_WRITE;
    int percent = static_cast<int>((i + 1) * 100 / n);
    if (percent != last_percent) {
      last_percent = percent;
      if (callback) {
        if ((code = call_progress(s, callback, percent))) return code;
        // The callback may have closed any of the three files.
        if ((code = dos_file_arg(s, 1, &src)) || (code = dos_file_arg(s, 2, &patch)) ||
            (code = dos_file_arg(s, 3, &dest)))
          return code;
      }
    }
    // Keeps the windows current; a quit request ends the patch.
    if ((i & 255) == 255 || i + 1 == n) {
      ErrorCode stop = 0;
      if (poll_system_events(s, 0, &stop)) return stop ? stop : ERR_USERABORT;
    }
  }
  return 0;
}
