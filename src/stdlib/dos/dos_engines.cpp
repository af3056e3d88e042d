// The three engines of the dos library: deleting, copying and moving files
// and whole trees while a script callback answers questions and follows the
// progress. They join paths instead of changing the current directory, and
// never descend through a symbolic link.
#include <cstring>
#include <string>
#include <vector>

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/error/error.h"
#include "core/files/vfs.h"
#include "core/runtime/runtime_tags.h"
#include "base/text_util.h"
#include "platform/fs_tree.h"
#include "platform/temp.h"
#include "stdlib/dos/dos_commands.h"
#include "stdlib/dos/dos_files.h"
#include "base/wildcard.h"

namespace {

// The action numbers a callback receives. They start again at 0 for each command, so code shared
// between commands picks the constant by Engine::move: 0 is a status report when deleting or
// copying, but the read-only question when moving.
enum : int {
  DELETEFILE_STATUS = 0, DELETEFILE_UNPROTECT = 1,
  COPYFILE_STATUS = 0, COPYFILE_OVERWRITE = 1, COPYFILE_UNPROTECT = 2,
  MOVEFILE_UNPROTECT = 0, MOVEFILE_COPY = 1, MOVEFILE_DELETE = 2,
};

// Bytes per read. It also sets how often a copy reports progress, because the status callback runs
// once after each block.
constexpr size_t kBlock = 16384;

ErrorCode named(const std::string& name, ErrorCode code) { return dos_error_naming(name.c_str(), code); }

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Falls back to the path as given when no absolute form is found, so callbacks and comparisons
// still have a name to work with.
std::string full_name(const std::string& path)
{
  std::string full = absolute_path_of(path.c_str());
  return full.empty() ? path : full;
}

// Whether inner is outer or lies inside it (both absolute).
bool inside(const std::string& inner, const std::string& outer)
{
  // The separator is added before comparing so that only whole path levels match: "/a/b" lies
  // inside "/a", but "/ab" does not. A root that already ends in '/' gets no second one. outer
  // must not be empty, since its last character is read.
  if (inner == outer) return true;
  std::string prefix = outer.back() == '/' ? outer : outer + "/";
  return inner.compare(0, prefix.size(), prefix) == 0;
}

// One directory entry as the listing reported it. The tree walkers also ask path_is_symlink,
// because is_directory alone does not rule out a link.
struct Entry {
  std::string name;
  bool is_directory;
};

// The entries of a directory, read before anything in it changes.
ErrorCode list_entries(const std::string& dir, uint32_t flags, std::vector<Entry>* out)
{
  // Reading the whole list first lets the callers delete, create and rename entries without
  // disturbing an open listing. The handle is closed on the error path as well, and out may then
  // be incomplete.
  DirHandle* h = vfs_opendir(dir.c_str(), flags, nullptr);
  if (!h) return named(dir, ERR_LOCK2);
  ErrorCode code = vfs_dir_check(h);
  const char* name = nullptr;
  int is_dir = 0;
  while (!code && vfs_dir_next(h, &name, &is_dir, nullptr)) out->push_back({name, is_dir != 0});
  vfs_closedir(h);
  return code;
}

// Carries the settings of one command through the recursion. The commands fill it from their
// arguments and then start one tree or single-file method. Each method returns the first error it
// meets and the callers pass it straight up, so one refusal or abort ends the whole walk. With
// move set, the copy methods also delete each source once its copy is complete.
struct Engine {
  explicit Engine(VmState* vm) : s(vm) {}
  VmState* s;
  // Stack indexes rather than values, so the command's arguments must stay where they are on the
  // stack while the engine runs.
  int callback = 0;  // stack index of the function, 0 for none
  int userdata = 0;  // stack index of the userdata, 0 for none
  bool move = false;
  std::string pattern;  // empty: none
  // When 0, subdirectories are entered whatever their names; otherwise a subdirectory must match
  // the pattern to be entered.
  int dir_filter = 1;

  bool has_pattern() const { return !pattern.empty(); }
  bool matches(const std::string& path) const
  {
    // Only the last part of the path is compared, so a pattern never sees directory names in front
    // of it.
    return !has_pattern() || wildcard_match_list(pattern.c_str(), file_part(path.c_str()));
  }

  // Calls the callback with {action, fields..., userdata}; *answer gets its
  // result as a number (non-numbers give *is_number false).
  ErrorCode call(int action, const char* const* names, const std::string* values, int count,
                 const double* numbers, const char* const* number_names, int number_count,
                 double* answer, bool* is_number)
  {
    // The function goes below its single table argument, the order the protected call expects. The
    // userdata field is left out when the script gave none.
    vm_push_value(s, callback);
    vm_new_table(s);
    table_set_int(s, "action", action);
    for (int i = 0; i < count; i++) table_set_string(s, names[i], values[i].c_str());
    for (int i = 0; i < number_count; i++) table_set_double(s, number_names[i], numbers[i]);
    if (userdata) {
      vm_push_string(s, "userdata");
      vm_push_value(s, userdata);
      vm_set_table(s, -3);
    }
    ErrorCode code = callback_pcall(s, 1, 1);
    if (code) return code;
    *is_number = vm_type(s, -1) == VM_TNUMBER;
    *answer = *is_number ? vm_to_number(s, -1) : 0;
    // Removes the result, so that repeated calls during a long copy do not fill the stack.
    vm_set_top(s, -2);
    // A quit request stops the engine and stays pending, so the script ends.
    return err_stop_flag() ? ERR_USERABORT : ERR_NONE;
  }

  // A question: 1 go ahead, 0 skip, or an error (ERR_USERABORT for -1).
  ErrorCode ask(int action, const char* const* names, const std::string* values, int count, int* go)
  {
    double answer = 0;
    bool number = false;
    ErrorCode code = call(action, names, values, count, nullptr, nullptr, 0, &answer, &number);
    if (code) return code;
    // Only -1 aborts. A result that is not a number arrives here as 0 and so means skip.
    if (answer == -1) return ERR_USERABORT;
    *go = answer != 0;
    return ERR_NONE;
  }

  ErrorCode status_delete(const std::string& file)
  {
    static const char* const names[] = {"file"};
    double answer = 0;
    bool number = false;
    ErrorCode code = call(move ? MOVEFILE_DELETE : DELETEFILE_STATUS, names, &file, 1, nullptr, nullptr,
                          0, &answer, &number);
    if (code) return code;
    // The result is optional here: only the number 1 aborts, and a callback that returns nothing
    // useful lets the deletion go on.
    return number && answer == 1 ? ERR_USERABORT : ERR_NONE;
  }

  ErrorCode status_copy(const std::string& source, const std::string& dest, double copied, double size)
  {
    static const char* const names[] = {"source", "destination"};
    static const char* const number_names[] = {"copied", "filesize"};
    const std::string values[] = {source, dest};
    const double numbers[] = {copied, size};
    double answer = 0;
    bool number = false;
    ErrorCode code = call(move ? MOVEFILE_COPY : COPYFILE_STATUS, names, values, 2, numbers, number_names,
                          2, &answer, &number);
    if (code) return code;
    // Unlike the delete report, the copy report insists on a number; anything else ends the copy
    // with ERR_NUMCALLBACK.
    if (!number) return ERR_NUMCALLBACK;
    return answer == 1 ? ERR_USERABORT : ERR_NONE;
  }

  // ---- Deleting ----
  ErrorCode delete_one(const std::string& path, bool apply_pattern)
  {
    if (apply_pattern && !matches(path)) return ERR_NONE;
    FileInfo info{};
    std::string full;
    // For a link, info stays zeroed, so the read-only question below is not asked for it.
    if (path_is_symlink(path.c_str())) {  // the link itself goes, whatever it points at
      full = full_name(path);
    } else {
      DirHandle* h = vfs_opendir(path.c_str(), VFS_DIR_SHARED, nullptr);
      if (!h) return ERR_DELETEFILE;
      vfs_dir_examine(h, &info);
      if (!vfs_dir_name(h, &full)) full = path;
      vfs_closedir(h);
    }
    if (info.flags & FILEATTR_READONLY) {
      // Without a callback there is nobody to ask, so a read-only entry is left alone and counted
      // as success. With one, a yes clears the protection before the removal is tried.
      if (!callback) return ERR_NONE;
      static const char* const names[] = {"file"};
      int go = 0;
      ErrorCode code = ask(move ? MOVEFILE_UNPROTECT : DELETEFILE_UNPROTECT, names, &full, 1, &go);
      if (code) return code;
      if (!go) return ERR_NONE;
      set_file_attributes(path.c_str(), FILEATTR_NORMAL);
    }
    if (callback) {
      // The report comes before the removal, so an abort from it still saves this entry.
      ErrorCode code = status_delete(full);
      if (code) return code;
    }
    return remove_path(path.c_str()) ? ERR_NONE : ERR_DELETEFILE;
  }

  ErrorCode delete_tree(const std::string& dir, bool keep)
  {
    std::vector<Entry> entries;
    ErrorCode code = list_entries(dir, VFS_DIR_SHARED, &entries);
    if (code) return code;
    for (const Entry& e : entries) {
      std::string path = dos_join(dir, e.name);
      if (e.is_directory && !path_is_symlink(path.c_str())) {
        // A subdirectory that fails the filter is passed over with everything in it. A link to a
        // directory takes the other branch, where only the link is removed.
        if (!has_pattern() || dir_filter == 0 || wildcard_match_list(pattern.c_str(), e.name.c_str()))
          code = delete_tree(path, false);
      } else {
        code = delete_one(path, true);
      }
      if (code) return code;
    }
    // The directory goes last, once its entries have been handled. keep spares only the directory
    // the command was given, as the recursive calls pass false; the pattern applies to the
    // subdirectories themselves too.
    return keep ? ERR_NONE : delete_one(dir, true);
  }

  // ---- Copying ----
  // Copies source (or the open handle) into dest_dir under new_name (empty:
  // the source's file part).
  ErrorCode copy_one(FileHandle* given, const std::string& source, const std::string& dest_dir,
                     const std::string& new_name, bool apply_pattern)
  {
    if (apply_pattern && !matches(source)) return ERR_NONE;
    // With an empty new_name, "a/b.txt" copied to "/d" becomes "/d/b.txt".
    std::string dest = dos_join(dest_dir, new_name.empty() ? std::string(file_part(source.c_str())) : new_name);
    PathInfo existing;
    bool exists = vfs_examine_path(dest.c_str(), &existing, 0) != 0;
    if (exists) {
      if (existing.kind == 1) return named(dest, ERR_WRITEFILE);
      // Without a callback an existing file is replaced unasked, but a read-only one is skipped.
      // With a callback both questions can come up in turn, and a no to either skips this file
      // without an error.
      if (callback) {
        static const char* const names[] = {"source", "destination"};
        const std::string values[] = {full_name(source), full_name(dest)};
        int go = 0;
        ErrorCode code = ask(COPYFILE_OVERWRITE, names, values, 2, &go);
        if (code) return code;
        if (!go) return ERR_NONE;
      }
      if (existing.flags & FILEATTR_READONLY) {
        if (!callback) return ERR_NONE;
        static const char* const names[] = {"destination"};
        const std::string value = full_name(dest);
        int go = 0;
        ErrorCode code = ask(COPYFILE_UNPROTECT, names, &value, 1, &go);
        if (code) return code;
        if (!go) return ERR_NONE;
        set_file_attributes(dest.c_str(), FILEATTR_NORMAL);
      }
    }
    // The attributes and times are read before the copy and applied after it, because writing the
    // data changes the times of the new file.
    FileInfo info{};
    if (given) {
      vfs_examine(given, &info);
    } else {
      DirHandle* h = vfs_opendir(source.c_str(), VFS_DIR_SHARED | VFS_DIR_ADAPTERS, nullptr);
      if (!h) return named(source, ERR_LOCK2);
      vfs_dir_examine(h, &info);
      vfs_closedir(h);
    }
    FileHandle* in = given ? given : vfs_open(source.c_str(), VFS_READ | VFS_ADAPTERS, nullptr);
    if (!in) return named(source, ERR_READFILE);
    // Onto an existing file the copy goes to a temporary file beside it that
    // replaces the old one only when complete.
    std::string target = exists ? temporary_beside(dest) : dest;
    ErrorCode code = target.empty() ? named(dest, ERR_WRITEFILE) : copy_bytes(in, source, target, dest);
    // A handle passed in belongs to the caller and stays open; one opened here is closed before
    // the source may be deleted below.
    if (!given) vfs_close(in);
    if (code) {
      // A failed or aborted copy leaves no partial file. For an existing destination the target is
      // the temporary file, so the old contents survive.
      if (!target.empty()) remove_path(target.c_str());
      return code;
    }
    if (exists && !rename_path(target.c_str(), dest.c_str())) {
      remove_path(target.c_str());
      return named(dest, ERR_WRITEFILE);
    }
    set_file_times(dest.c_str(), info.times);
    if (info.flags & FILEATTR_READONLY) set_file_attributes(dest.c_str(), FILEATTR_READONLY);
    // The source goes only after the copy is complete and in place. The skips above return
    // earlier, so a skipped file keeps its source.
    if (move && !given) return delete_one(source, false);
    return ERR_NONE;
  }

  std::string temporary_beside(const std::string& dest)
  {
    std::vector<char> name(dest.size() + 64);  // the name and a few letters more
    // An empty result means that no temporary file could be made; copy_one turns it into
    // ERR_WRITEFILE.
    return temp_file_make_beside(dest.c_str(), name.data(), name.size()) ? name.data() : std::string();
  }

  ErrorCode copy_bytes(FileHandle* in, const std::string& source, const std::string& target,
                       const std::string& shown_dest)
  {
    // A negative size means the length is not known, which changes the completeness check at the
    // end.
    int64_t size = vfs_size(in);
    FileHandle* out = vfs_open(target.c_str(), VFS_WRITE, nullptr);
    if (!out) return named(target, ERR_WRITEFILE);
    // The full names serve only the callback, so they are worked out once here and not at all
    // without one.
    std::string full_source = callback ? full_name(source) : std::string();
    std::string full_dest = callback ? full_name(shown_dest) : std::string();
    std::vector<char> block(kBlock);
    int64_t copied = 0;
    ErrorCode code = ERR_NONE;
    // A short block ends the loop. A file of 40000 bytes is read as 16384, 16384 and 7232, with
    // reports at 16384, 32768 and 40000; one of exactly 32768 bytes needs a third, empty read,
    // which is not reported.
    while (true) {
      size_t got = vfs_read(in, block.data(), block.size());
      if (got && vfs_write(out, block.data(), got) != got) {
        code = ERR_WRITE;
        break;
      }
      copied += static_cast<int64_t>(got);
      if (got && callback && (code = status_copy(full_source, full_dest, static_cast<double>(copied),
                                                 static_cast<double>(size))))
        break;
      if (got < block.size()) break;
    }
    // A short block can also come from a read failure. With a known size the byte count must
    // agree; with an unknown one the input must be at its end.
    if (!code && ((size >= 0 && copied != size) || (size < 0 && !vfs_eof(in)))) code = ERR_READ;
    // Closing can fail too, for instance when buffered data is written out, so it counts as a
    // write error unless an earlier error is already held.
    if (vfs_close(out) == 0 && !code) code = ERR_WRITE;
    return code;
  }

  ErrorCode copy_tree(const std::string& source, std::string dest, bool into)
  {
    // With into the entries land directly in dest; without it a level named after the source is
    // added. The commands pass true for the top directory and the recursion passes false, so
    // "src/sub" copied to "/d" becomes "/d/sub".
    if (!into) dest = dos_join(dest, file_part(source.c_str()));
    std::vector<Entry> entries;
    ErrorCode code = list_entries(source, VFS_DIR_SHARED | VFS_DIR_ADAPTERS, &entries);
    if (code) return code;
    if ((code = make_directory_path(dest.c_str()))) return code;
    FileInfo info{};
    if (DirHandle* h = vfs_opendir(source.c_str(), VFS_DIR_SHARED, nullptr)) {
      vfs_dir_examine(h, &info);
      vfs_closedir(h);
    }
    for (const Entry& e : entries) {
      std::string path = dos_join(source, e.name);
      // Tested before is_directory, so a link to a directory is recreated as a link and its target
      // is not walked.
      if (path_is_symlink(path.c_str())) {
        if (!matches(path)) continue;
        std::string link = dos_join(dest, e.name);
        if (!symlink_copy(path.c_str(), link.c_str())) return named(link, ERR_WRITEFILE);
        if (move && (code = delete_one(path, false))) return code;
      } else if (e.is_directory) {
        if (!has_pattern() || dir_filter == 0 || wildcard_match_list(pattern.c_str(), e.name.c_str()))
          code = copy_tree(path, dest, false);
      } else {
        code = copy_one(nullptr, path, dest, "", true);
      }
      if (code) return code;
    }
    // Set after the entries are in place, since creating files in a directory changes its
    // modification time.
    set_file_times(dest.c_str(), info.times);
    // The entries were moved out one by one above, so by now the source directory should be empty
    // and can be removed.
    if (move) return delete_one(source, false);
    return ERR_NONE;
  }
};

// Reads the optional callback and userdata arguments at index and index + 1.
void engine_callback_args(VmState* s, Engine* e, int index)
{
  e->callback = arg_opt_function(s, index);
  // An explicit nil counts as no userdata, so the callback's table then has no such field.
  if (!arg_is_absent(s, index + 1) && vm_type(s, index + 1) != VM_TNIL) e->userdata = index + 1;
}

// Aborts asked for by the script are no failure of the command.
int finish(ErrorCode code) { return code == ERR_USERABORT ? 0 : code; }

// A lone separator is kept, so the root stays "/" and does not become an empty path.
std::string strip_separator(std::string p)
{
  while (p.size() > 1 && is_separator(p.back())) p.pop_back();
  return p;
}

bool path_exists(const std::string& p)
{
  PathInfo info;
  // The second test makes a link count even when its target cannot be examined, so a dangling link
  // can still be deleted or moved.
  return vfs_examine_path(p.c_str(), &info, 0) || path_is_symlink(p.c_str());
}

}  // namespace

int cmd_delete_file(VmState* s)
{
  arg_check_count(s, 1, 5, 0, 0);
  std::string path = arg_check_string(s, 1, nullptr);
  Engine e(s);
  engine_callback_args(s, &e, 2);
  if (!arg_is_absent(s, 4)) e.pattern = arg_check_string(s, 4, nullptr);
  e.dir_filter = arg_opt_int(s, 5, 1);
  if (path.empty() || is_linked_file_name(path.c_str())) return ERR_WRONGUSAGE;
  // Must be decided before the separators are stripped: "dir/" empties the directory and keeps it,
  // while "dir" removes it as well. A pattern keeps it in either case.
  bool keep = is_separator(path.back()) || e.has_pattern();
  path = strip_separator(path);
  // Deleting something that does not exist succeeds.
  if (!path_exists(path)) return 0;
  PathInfo info;
  bool is_dir = !path_is_symlink(path.c_str()) && vfs_examine_path(path.c_str(), &info, 0) && info.kind == 1;
  if (is_dir) return finish(e.delete_tree(path, keep));
  // A pattern only makes sense for the contents of a directory, so a file or a link is refused
  // with one.
  if (e.has_pattern()) return ERR_NODIRPATTERN;
  return finish(e.delete_one(path, false));
}

int cmd_copy_file(VmState* s)
{
  arg_check_count(s, 2, 7, 0, 0);
  std::string source = arg_check_string(s, 1, nullptr);
  std::string dest = arg_check_string(s, 2, nullptr);
  std::string new_name = arg_is_absent(s, 3) ? "" : arg_check_string(s, 3, nullptr);
  Engine e(s);
  engine_callback_args(s, &e, 4);
  if (!arg_is_absent(s, 6)) e.pattern = arg_check_string(s, 6, nullptr);
  e.dir_filter = arg_opt_int(s, 7, 1);
  if (source.empty() && dest.empty()) return ERR_WRONGUSAGE;
  if (e.has_pattern()) source = strip_separator(source);
  // A tree copied into itself is refused before anything is made.
  PathInfo source_info;
  // Copying "/a" to "/a/b" would otherwise make the walk meet its own output. The same test
  // refuses a directory copied onto itself.
  if (vfs_examine_path(source.c_str(), &source_info, 0) && source_info.kind == 1 &&
      inside(full_name(dest), full_name(source)))
    return ERR_WRONGUSAGE;
  if (!dest.empty()) {
    ErrorCode code = make_directory_path(dest.c_str());
    if (code) return code;
  }
  FileHandle* opened = nullptr;
  bool is_dir = false;
  if (DirHandle* h = vfs_opendir(source.c_str(), VFS_DIR_SHARED | VFS_DIR_ADAPTERS, nullptr)) {
    FileInfo info{};
    vfs_dir_examine(h, &info);
    is_dir = info.is_directory != 0;
    vfs_closedir(h);
  } else {
    // Reached when the source cannot be examined through a directory handle. The stream opened
    // here is the one copy_one reads, and this function closes it after the copy, whatever the
    // result.
    opened = vfs_open(source.c_str(), VFS_READ | VFS_ADAPTERS, nullptr);
    if (!opened) return named(source, ERR_READFILE);
  }
  ErrorCode code = ERR_NONE;
  if (is_dir && !new_name.empty()) code = ERR_WRONGUSAGE;
  else if (!is_dir && e.has_pattern()) code = ERR_NODIRPATTERN;
  std::string full_dest;
  if (!code) {
    DirHandle* h = vfs_opendir(dest.c_str(), VFS_DIR_SHARED | VFS_DIR_ADAPTERS, nullptr);
    // Resolves the destination to a full name, which the engine then joins with the entry names.
    if (!h || !vfs_dir_name(h, &full_dest)) code = named(dest, ERR_LOCK2);
    if (h) vfs_closedir(h);
  }
  if (!code) code = is_dir ? e.copy_tree(source, full_dest, true) : e.copy_one(opened, source, full_dest, new_name, false);
  if (opened) vfs_close(opened);
  return finish(code);
}

int cmd_move_file(VmState* s)
{
  arg_check_count(s, 2, 4, 0, 0);
  std::string source = strip_separator(arg_check_string(s, 1, nullptr));
  std::string dest = strip_separator(arg_check_string(s, 2, nullptr));
  Engine e(s);
  e.move = true;
  engine_callback_args(s, &e, 3);
  // A move never replaces anything: an existing destination, even a link, is refused.
  if (source.empty() || dest.empty() || path_exists(dest)) return ERR_WRONGUSAGE;
  if (!path_exists(source)) return named(source, ERR_READFILE);
  if (path_is_mount_point(source.c_str())) return ERR_WRONGUSAGE;
  // Splits the destination into parent and new name. The parent must already exist, because unlike
  // copying, a move creates no missing levels above the target.
  const char* end = path_part_end(dest.c_str());
  std::string dir(dest.c_str(), static_cast<size_t>(end - dest.c_str()));
  std::string name = file_part(dest.c_str());
  std::string full_dir;
  DirHandle* h = vfs_opendir(dir.c_str(), VFS_DIR_SHARED, nullptr);
  bool ok = h && vfs_dir_name(h, &full_dir);
  if (h) vfs_closedir(h);
  if (!ok) return named(dir.empty() ? "." : dir, ERR_LOCK2);
  std::string target = dos_join(full_dir, name);
  PathInfo info;
  bool is_dir = !path_is_symlink(source.c_str()) && vfs_examine_path(source.c_str(), &info, 0) && info.kind == 1;
  if (is_dir && inside(full_name(target), full_name(source))) return ERR_WRONGUSAGE;
  ErrorCode code = move_same_volume(source.c_str(), target.c_str());
  // ERR_WRONGUSAGE from move_same_volume is the signal to go on with a copy; any other code,
  // success included, is final. The callback is therefore not called when that direct move settles
  // the matter.
  if (code != ERR_WRONGUSAGE) return code;
  // Another file system: copy, then delete what was copied.
  code = is_dir ? e.copy_tree(source, target, true) : e.copy_one(nullptr, source, full_dir, name, false);
  // In this fallback each source is deleted right after its own copy, so an abort halfway through
  // a tree leaves the finished files at the target and the rest at the source.
  return finish(code);
}
