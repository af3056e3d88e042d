// Finding, unpacking and reading the applet file, and loading its code.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/applet/applet_reader.h"
#include "core/applet/applet_state.h"
#include "core/applet/declared_objects.h"
#include "core/applet/pack.h"
#include "core/applet/parse_number.h"
#include "core/applet/temp_files.h"
#include "core/auxlib/auxlib.h"
#include "core/events/event_hooks.h"
#include "core/error/error.h"
#include "core/files/file_byte_source.h"
#include "core/files/file_handle.h"
#include "core/files/file_types.h"
#include "core/files/linked_names.h"
#include "core/runtime/runtime_tags.h"
#include "base/mem.h"
#include "base/text_encoding.h"
#include "base/text_util.h"
#include "core/vm/vm.h"
#include "platform/fs.h"
#include "platform/temp.h"

namespace {

// The zero byte belongs to the mark, so it is compared with memcmp over four bytes and not as a
// string.
constexpr char kMagicPlain[4] = {'P', 'M', 'A', '\0'};

// Owns one open file and closes it at the end of the scope. Copying is forbidden because two
// owners would close the same file twice. The member h may be replaced, but the old file must be
// closed first, as unpack_packed_applet does.
struct Handle {
  FileHandle* h = nullptr;
  explicit Handle(FileHandle* f) : h(f) {}
  ~Handle()
  {
    if (h) vfs_close(h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
};

bool magic_is(const char* m, const char* want) { return std::memcmp(m, want, 4) == 0; }

// The leading title sections of the first bytes of a plain applet.
void walk_header(const uint8_t* data, size_t size, AppletRecord* a)
{
  MemorySource mem{data, size};
  // Starts behind the four magic bytes, which the caller has already compared.
  ByteReader in(mem.source(), 4);
  // Holds for the texts that follow tag 35; texts before it are taken as Latin-1 and converted.
  bool utf8 = false;
  while (in.ok() && in.left() > 0) {
    uint8_t tag = in.u8();
    char* field = nullptr;
    switch (tag) {
      // The continue statements go on with the outer loop, so these tags skip the text reading
      // below.
      case 10: in.skip(2); continue;
      case 29: continue;
      case 35: utf8 = in.u8() != 0; continue;
      case 11: field = a->title; break;
      case 12: field = a->version; break;
      case 13: field = a->copyright; break;
      case 14: field = a->author; break;
      case 15: field = a->description; break;
      case 34: field = a->identifier; break;
      // The length of an unknown section cannot be told here, so the walk ends and the fields
      // found so far stay.
      default: return;
    }
    std::string s = in.zstr(255);
    if (!in.ok()) return;
    if (!utf8) {
      char* u = latin1_to_utf8_dup(s.c_str());
      if (u) {
        s = u;
        mem_free(u);
      }
    }
    // A Latin-1 text can double in length as UTF-8, so the copy is bounded again after the
    // conversion.
    text_copy_bounded(field, 256, s.c_str());
  }
}

bool ends_with_pma(const char* path)
{
  // The length test comes first, since path + n - 4 would point before the start of a shorter
  // name.
  size_t n = std::strlen(path);
  return n >= 4 && text_compare_nocase(path + n - 4, ".pma") == 0;
}

// The applet as the user named it (the script path may be a temporary file).
const char* user_path(const RunOptions* o)
{
  // Empty until spool_stream or unpack_packed_applet puts a temporary file in place of the applet;
  // until then script_path is the user's own name.
  const std::string& named = applet_source().user_path;
  return named.empty() ? o->script_path : named.c_str();
}

// The applet's file becomes path, whole (a cut one names another file).
ErrorCode take_script_path(RunOptions* o, const char* path)
{
  // A name as long as the field is refused too, because the terminator needs a byte.
  if (std::strlen(path) >= sizeof o->script_path) {
    set_error_arg_string(path);
    return ERR_FILEEXIST;
  }
  std::memcpy(o->script_path, path, std::strlen(path) + 1);
  return ERR_NONE;
}

// An applet given as a pipe or a device can be read only once: it is copied
// whole into a temporary file, which every later step reads instead.
ErrorCode spool_stream(RunOptions* o)
{
  AppletSource& src = applet_source();
  // Both read_applet_header and open_applet come through here. After the first copy from_stream is
  // set and script_path names the temporary file, so a second call does nothing and the stream is
  // not read again.
  if (src.from_stream || !path_is_stream(o->script_path)) return ERR_NONE;
  Handle in(vfs_open(o->script_path, VFS_READ, nullptr));
  if (!in.h) {
    set_error_arg_string(o->script_path);
    return ERR_FILEEXIST;
  }
  const char* tmp = temp_file_create();
  if (!tmp) return temp_folder_failure();
  Handle out(vfs_open(tmp, VFS_WRITE, nullptr));
  if (!out.h) {
    set_error_arg_string(tmp);
    return ERR_WRITEFILE;
  }
  char block[16384];
  for (size_t n; (n = vfs_read(in.h, block, sizeof block)) > 0;)
    if (vfs_write(out.h, block, n) != n) return ERR_WRITE;
  // Must be kept before take_script_path overwrites script_path, or messages would name the
  // temporary file.
  src.user_path = o->script_path;
  src.from_stream = true;
  return take_script_path(o, tmp);
}

void convert_string(std::string& text)
{
  // The text stays unconverted when no copy comes back.
  char* l = utf8_to_latin1_dup(text.c_str());
  if (!l) return;
  text = l;
  mem_free(l);
}

void convert_field(char* field, size_t size)
{
  char* l = utf8_to_latin1_dup(field);
  if (!l) return;
  text_copy_bounded(field, size, l);
  mem_free(l);
}

// The file layer finds the running applet's linked files through this walk.
void walk_linked_files(VmState* vm, LinkedFileVisitor visit, void* context)
{
  AppletRecord* a = get_applet_record(vm);
  RunOptions* o = get_clargs_record(vm);
  if (!a) return;
  for (const AppletLinkedFile* f = a->linked_files; f; f = f->next) {
    // The view lives on the stack for one visit and borrows the record's strings, so a visitor
    // must not keep its address. A nonzero result from the visitor ends the walk.
    LinkedFileEntryView view{f->name, f->container_path, f->offset, f->size,
                             o ? o->script_path : "", applet_source().applet_offset};
    if (visit(&view, context)) return;
  }
}

}  // namespace

// Checks the magic and, unless quiet, fills the title fields from the first 2048 bytes. The file
// is closed again on return; open_applet opens it anew for the real reading.
ErrorCode read_applet_header(RunOptions* o, AppletRecord* a)
{
  if (link_state().linked) return ERR_NONE;
  ErrorCode code = spool_stream(o);
  if (code) return code;
  Handle f(vfs_open(o->script_path, VFS_READ, nullptr));
  if (!f.h) {
    set_error_arg_string(o->script_path);
    return ERR_FILEEXIST;
  }
  char magic[4];
  if (vfs_read(f.h, magic, 4) != 4) return ERR_READ;
  bool packed = magic_is(magic, PAK_MAGIC_APPLET);
  if (!magic_is(magic, kMagicPlain) && !packed) {
    set_error_arg_string(user_path(o));
    return ERR_NOAPPLET;
  }
  if (o->quiet) return ERR_NONE;
  uint8_t head[2048];
  size_t got;
  if (packed) {
    uint64_t unpacked = 0;
    // A buffer that fills ends the unpacking with success: only the head is needed.
    code = pak_unpack(PAK_MAGIC_APPLET, o->script_path, nullptr, nullptr, 0, &unpacked, nullptr,
                      head, sizeof head);
    if (code) return code;
    got = static_cast<size_t>(unpacked);
  } else {
    vfs_seek(f.h, 0, VFS_SEEK_BEGINNING);
    got = vfs_read(f.h, head, sizeof head);
  }
  // Unpacked data must itself start with the plain magic. Otherwise the title fields stay
  // untouched, and the call still succeeds.
  if (got >= 4 && std::memcmp(head, kMagicPlain, 4) == 0) walk_header(head, got, a);
  return ERR_NONE;
}

namespace {

// Replaces a packed applet by its unpacked form in a temporary file. On
// return *offset is where the plain applet starts in *h.
ErrorCode unpack_packed_applet(Handle& f, RunOptions* o, uint64_t* offset)
{
  char magic[4];
  vfs_seek(f.h, static_cast<int64_t>(*offset), VFS_SEEK_BEGINNING);
  if (vfs_read(f.h, magic, 4) != 4) return ERR_READ;
  if (magic_is(magic, PAK_MAGIC_APPLET)) {
    const char* tmp = temp_file_create();
    if (!tmp) return temp_folder_failure();
    uint64_t consumed = 0;
    // Reading the magic moved the position by four bytes, and the unpacker is to start at the
    // magic itself.
    vfs_seek(f.h, static_cast<int64_t>(*offset), VFS_SEEK_BEGINNING);
    ErrorCode code = pak_unpack(PAK_MAGIC_APPLET, nullptr, tmp, f.h, 0, nullptr, &consumed,
                                nullptr, 0);
    if (code) return code;
    AppletSource& src = applet_source();
    // A spooled applet already has its user's name here; script_path would then be a temporary
    // file and must not replace it.
    if (src.user_path.empty()) src.user_path = o->script_path;
    src.packed_origin_path = o->script_path;
    // The position just behind the packed data in the original file, where read_applet looks for
    // the icons. With an offset of 1000 and 500 bytes consumed it is 1500. Both origin values are
    // stored before script_path changes.
    src.packed_origin_offset = *offset + consumed;
    if ((code = take_script_path(o, tmp)) != ERR_NONE) return code;
    // Closed by hand because f takes over the new file. If opening that fails, h is null and the
    // destructor has nothing to close.
    vfs_close(f.h);
    f.h = vfs_open(o->script_path, VFS_READ, nullptr);
    if (!f.h) {
      set_error_arg_string(o->script_path);
      return ERR_READFILE;
    }
    // Reads the magic of the unpacked file, so the test below judges the plain form whichever way
    // the applet came.
    if (vfs_read(f.h, magic, 4) != 4) return ERR_READ;
    *offset = 0;
  }
  o->applet_magic_seen = magic_is(magic, kMagicPlain) ? 1 : 0;
  vfs_seek(f.h, static_cast<int64_t>(*offset), VFS_SEEK_BEGINNING);
  return ERR_NONE;
}

}  // namespace

// Makes the applet readable step by step: spool a stream, fix the absolute name, enter its folder,
// unpack if needed, then read the sections. Each step may change script_path or the offset that
// later steps use, so the order matters.
ErrorCode open_applet(VmState* vm, RunOptions* o, AppletRecord* a)
{
  ErrorCode code;
  if (!link_state().linked && (code = spool_stream(o))) return code;
  // An absolute form too long for the record keeps the name as it was given.
  char abs[sizeof o->script_path];
  // Done before the folder changes, since a relative name would afterwards be looked up from the
  // wrong place. Both arrays have the same size, so the whole copy fits.
  if (absolute_path(o->script_path, abs, sizeof abs)) std::memcpy(o->script_path, abs, sizeof abs);
  {
    // A missing file is reported before the current folder changes or a status line appears.
    Handle probe(vfs_open(o->script_path, VFS_READ, nullptr));
    if (!probe.h) {
      set_error_arg_string(o->script_path);
      return ERR_FILEEXIST;
    }
  }
  // An applet read from a pipe has no folder of its own: relative names keep
  // meaning what they meant where the player was started.
  if (!o->no_chdir && !applet_source().from_stream) {
    std::string dir = o->script_path;
    size_t slash = dir.find_last_of('/');
    // "/x/a.pma" gives "/x", "/a.pma" gives "/" and a name without a slash gives ".".
    dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash ? slash : 1);
    char* previous = change_current_dir(dir.c_str());
    if (previous) {
      // load_applet_code returns to this folder when the applet's flags ask for it.
      applet_source().saved_current_dir = previous;
      applet_source().have_saved_dir = true;
      mem_free(previous);
    }
  }
  if (!o->quiet)
    console_status(message_text(ends_with_pma(user_path(o)) ? MSG_LOADING_APPLET : MSG_OPENING_SCRIPT),
                   user_path(o), 1);
  Handle f(vfs_open(o->script_path, VFS_READ, nullptr));
  if (!f.h) {
    set_error_arg_string(o->script_path);
    return ERR_READFILE;
  }
  int64_t size = vfs_size(f.h);
  uint64_t offset = link_state().linked_offset;
  // A file with nothing behind the four magic bytes is not looked into; applet_magic_seen then
  // keeps its earlier value, which decides below.
  if (size > 0 && static_cast<uint64_t>(size) > offset + 4) {
    if ((code = unpack_packed_applet(f, o, &offset))) return code;
  }
  if (!o->applet_magic_seen) {
    set_error_arg_string(path_file_part(user_path(o)));
    return ERR_NOAPPLET;
  }
  // Set only after the unpacking, which resets offset to 0 for a temporary file. walk_linked_files
  // passes this value on.
  applet_source().applet_offset = offset;
  // A failure prints nothing after the status line: the report follows.
  if ((code = read_applet(vm, o, vfs_byte_source(f.h), o->script_path, offset, a))) return code;
  if (!o->quiet) print_done();
  vfs_set_linked_file_walker(walk_linked_files);
  if (vm) vm_registry_set_string(vm, "script", ":none:");
  return ERR_NONE;
}

// Reads sections first and icons second, then gives the machine what belongs in its registry. Code
// already in the record means the applet was read before, and only the flags are set again.
ErrorCode read_applet(VmState* vm, RunOptions* o, const ByteSource& src, const char* container,
                      uint64_t linked_offset, AppletRecord* a)
{
  applet_source().applet_read = true;
  a->applet_read = 1;
  if (a->code) return ERR_NONE;
  ByteReader in(src, linked_offset + 4);
  AppletRegistryData data;
  ErrorCode code = read_applet_sections(in, o, a, container, linked_offset, &data);
  if (code) return code;
  // The icons of a packed applet follow its packed data in the original file, not in the temporary
  // one. For a plain applet the same reader simply goes on behind the sections.
  if (!applet_source().packed_origin_path.empty()) {
    Handle origin(vfs_open(applet_source().packed_origin_path.c_str(), VFS_READ, nullptr));
    // If the original can no longer be opened, the icons are left out and the applet still loads.
    if (origin.h) {
      ByteReader icons(vfs_byte_source(origin.h), applet_source().packed_origin_offset);
      code = read_icon_block(icons, applet_source().packed_origin_path.c_str(), 0);
    }
  } else {
    code = read_icon_block(in, container, linked_offset);
  }
  if (code) return code;
  // Without a machine the labels and constants just read are dropped.
  if (vm) return applet_registry_apply(vm, data);
  return ERR_NONE;
}

ErrorCode applet_registry_apply(VmState* vm, const AppletRegistryData& data)
{
  if (data.have_labels) {
    // The key goes on the stack before the table, so that the last vm_raw_set finds key and value
    // together and stores the filled table in the registry.
    vm_push_string(vm, "labels");
    vm_new_table(vm);
    for (const auto& l : data.labels) {
      vm_push_lstring(vm, l.first.data(), l.first.size());
      vm_push_number(vm, l.second);
      vm_raw_set(vm, -3);
    }
    vm_raw_set(vm, AUX_REGISTRY);
  }
  if (!data.user_constants.empty()) {
    std::vector<ConstantTable> table;
    // The entries point into data's strings, which must stay unchanged until register_constants
    // returns.
    for (const auto& c : data.user_constants)
      table.push_back({c.name.c_str(), c.is_string ? c.text.c_str() : nullptr, c.number});
    // An entry without a name ends the table.
    table.push_back({nullptr, nullptr, 0});
    register_constants(vm, table.data(), 1);
  }
  return ERR_NONE;
}

void switch_to_latin1(VmState* vm, RunOptions* o, AppletRecord* a)
{
  // A second run would take texts that are already Latin-1 for UTF-8 and convert them again.
  if (text_mode() == TEXTMODE_LATIN1) return;
  set_text_mode(TEXTMODE_LATIN1);
  if (vm) {
    const char* script = vm_registry_get_string(vm, "script");
    char* l = utf8_to_latin1_dup(script ? script : "");
    if (l) {
      vm_registry_set_string(vm, "script", l);
      mem_free(l);
    }
    vm_registry_set_number(vm, "beginline", 1);
  }
  // The temporary folder stays: the platform keeps it in the system's
  // encoding and converts the names it hands out.
  if (o) {
    convert_field(o->script_path, sizeof o->script_path);
    convert_field(o->script_argument, sizeof o->script_argument);
    convert_field(o->program_path, sizeof o->program_path);
  }
  if (a) {
    convert_field(a->display_request.backfill.brush_file, sizeof a->display_request.backfill.brush_file);
    for (AppletLinkedFile* f = a->linked_files; f; f = f->next) convert_field(f->name, sizeof f->name);
  }
  convert_string(kept_options().require_tags);
  for (std::string& icon : applet_source().icon_names) convert_string(icon);
  // Paths that files are opened by, or that messages name.
  convert_string(applet_source().user_path);
  convert_string(applet_source().packed_origin_path);
  // Plug-ins that keep texts of their own hear of the switch (kind-3 hooks);
  // before they are loaded the host tells them once they are.
  if (event_hooks().plugin_hooks_run) event_hooks().plugin_hooks_run(vm, 3, nullptr, TEXTMODE_LATIN1);
}

namespace {

// Hands the loader the whole code block on the first call and a null pointer with size 0 on the
// next, which ends the input. The block is not copied, so it must outlive the load.
struct BlockReader {
  const uint8_t* data;
  size_t size;
  bool given = false;
  static const char* read(VmState*, void* user, size_t* size)
  {
    auto* r = static_cast<BlockReader*>(user);
    if (r->given) {
      *size = 0;
      return nullptr;
    }
    r->given = true;
    *size = r->size;
    return reinterpret_cast<const char*>(r->data);
  }
};

}  // namespace

ErrorCode load_applet_code(VmState* vm, RunOptions* o, AppletRecord* a)
{
  ErrorCode code;
  const KeptOptions& kept = kept_options();
  if (kept.have_set_constants && (code = define_user_constants(vm, kept.set_constants.c_str())))
    return code;
  if (o->encoding_given && o->encoding == 0) switch_to_latin1(vm, o, a);
  // Set only around the load: success clears it below, while a failed load returns with it still
  // 1.
  runtime_set_attr(vm, RTTAG_POSITIONS_VALID, 1);
  BlockReader reader{a->code, a->code_length};
  code = vm_load(vm, BlockReader::read, &reader, nullptr);
  if (code) return code;
  // have_saved_dir is set only if open_applet really changed the folder. The name handed back here
  // is not needed and is freed at once.
  if ((a->applet_flags & 8) && !o->no_chdir && applet_source().have_saved_dir) {
    char* back = change_current_dir(applet_source().saved_current_dir.c_str());
    mem_free(back);
  }
  if (a->applet_flags & 16) o->no_debug = 1;
  runtime_set_attr(vm, RTTAG_POSITIONS_VALID, 0);
  return legacy_screen_apply(&applet_source().legacy_screen, a);
}

// Reads entries separated by '|', each a name with an optional number or bracketed text.
// "width=640|title=[a]]b]|debug" defines width as 640, title as "a]b" and debug as 1. Each entry
// is registered as soon as it is read, so those before a faulty one stay defined.
ErrorCode define_user_constants(VmState* vm, const char* list)
{
  const char* p = list;
  while (true) {
    while (*p == ' ' || *p == '\t') p++;
    bool start = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || *p == '_';
    // Also refuses an empty list and an empty entry between two '|'.
    if (!start) return ERR_ARGS;
    std::string name;
    while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
           *p == '_' || *p == '!' || *p == '$') {
      name.push_back(*p++);
    }
    if (name.size() > 63) return ERR_ARGS;
    // Lowered before the lookup, so "Width" and "width" count as the same constant. The length
    // stays the same, which makes changing the string's own buffer possible.
    lowercase_in_place(name.data());
    while (*p == ' ' || *p == '\t') p++;
    bool is_string = false;
    std::string text;
    double number = 1;
    if (*p == '=') {
      p++;
      while (*p == ' ' || *p == '\t') p++;
      if (*p == '[') {
        p++;
        is_string = true;
        while (true) {
          if (!*p) return ERR_ARGS;  // the list ended inside the brackets
          // Doubled brackets are tested before the single ']', which would otherwise end the text
          // at the first half of a pair. A lone '[' is taken as it stands.
          if (p[0] == '[' && p[1] == '[') {
            text.push_back('[');
            p += 2;
          } else if (p[0] == ']' && p[1] == ']') {
            text.push_back(']');
            p += 2;
          } else if (*p == ']') {
            p++;
            break;
          } else {
            text.push_back(*p++);
          }
        }
      } else {
        int used = 0, err = 0;
        number = parse_number(p, &used, &err);
        if (err) return err;
        p += used;
      }
      while (*p == ' ' || *p == '\t') p++;
    }
    const char* s = nullptr;
    double n = 0;
    // Finds names from earlier in the same list too: "a=1|a=2" fails at the second entry, with a
    // left as 1.
    if (constant_lookup(vm, name.c_str(), &s, &n)) {
      set_error_arg_string(name.c_str());
      return ERR_CSTDOUBLEDEF;
    }
    ConstantTable entry[2] = {{name.c_str(), is_string ? text.c_str() : nullptr, number},
                              {nullptr, nullptr, 0}};
    register_constants(vm, entry, 1);
    if (!*p) return ERR_NONE;
    if (*p != '|') return ERR_ARGS;
    p++;
    // A '|' must be followed by another entry, so "a=1|" is an error although a is already
    // defined.
    if (!*p) return ERR_ARGS;
  }
}
