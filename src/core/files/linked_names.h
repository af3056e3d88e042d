// The textual name forms of linked and virtual files, their parser, the
// lookup of the running applet's linked files, and the path helpers.
//
// Plain form:   ":::chunk" offset ":" size "*" inner name "?" container
//               the window [offset, offset + size) of the container file.
// Virtual form: ":::chunkS" reference ":" 0 "*" inner name "?" any text
//               a VirtualFile, named by its reference.
#pragma once

#include <cstddef>
#include <cstdint>

struct VmState;
struct VirtualFile;

// True for any name that begins ":::chunk" (both forms).
int is_linked_file_name(const char* name);

// Writes the plain form with (offset + base, window size) when offset is not
// -1, else the virtual form with (reference = base, window size); then "*",
// the inner name, "?" and the container. 1 when the whole name fitted
// (otherwise the buffer holds no usable name).
int make_linked_file_name(const char* inner, char* buffer, size_t size, int64_t offset,
                          uint64_t window_size, int64_t base_or_reference, const char* container);

// The parts of a linked name. Each text part is at most 1023 characters.
struct LinkedFileNameParts {
  int virtual_form;      // 1 for ":::chunkS"
  uint64_t offset;       // 0 for the virtual form
  uint64_t size;         // the size in the name, or the record's (virtual form with a record)
  int32_t reference;     // virtual form: the reference; -1 otherwise
  char inner[1024];
  char container[1024];  // empty for the virtual form
  char extension[1024];  // from the inner name's last '.', dot included; may be empty
};

// 1 when name is a well-formed linked name (parts may be NULL). With
// record non-NULL the virtual form's reference must name a defined record,
// whose size then replaces the size of the name (reference -1 gives NULL);
// the record is borrowed, valid until it is undefined.
int parse_linked_file_name(const char* name, LinkedFileNameParts* parts, VirtualFile** record);

// The extension of a file name: from the last '.' of its file part, dot
// included; empty when there is none or the name ends in '.'.
void file_name_extension(const char* name, char* buffer, size_t size);

// The running applet's linked files, as the applet reader supplies them.
struct LinkedFileEntryView {
  const char* name;         // "::font:" and a key for fonts
  const char* container;    // empty: the applet file itself
  uint64_t offset;          // from the applet's start
  uint64_t size;
  const char* applet_path;  // the applet file
  uint64_t base_offset;     // the applet's offset in that file
};
// Calls visit for each entry in list order until visit returns non-zero.
using LinkedFileVisitor = int (*)(const LinkedFileEntryView* entry, void* context);
using LinkedFileWalker = void (*)(VmState* state, LinkedFileVisitor visit, void* context);
void vfs_set_linked_file_walker(LinkedFileWalker walker);

// The linked name of the applet's linked file called name (compared without
// regard to case, '\' and '/' alike), or name itself. Font lookups: a name
// ending in ".ttf" or ".otf" is looked up as a plain file, one ending in
// ".font" without that ending among the "::font:" entries, any other as it
// stands among them. The result may live in a per-thread buffer that the next
// call overwrites: copy it to keep two.
const char* applet_find_linked_file(VmState* state, const char* name, int font_lookup,
                                    int* found_as_font);

// The file part of a path (of the inner name for linked names); may live in
// a per-thread buffer like the lookup above.
const char* file_part(const char* path);
// Appends name to the path in buffer, with a '/' between unless the path is
// empty or ends in '/' or '\'. 0, with the buffer unchanged, when the whole
// name does not fit: a cut name could name another file.
int path_add_part(char* buffer, const char* name, size_t size);
// True when the path holds a ':'.
int has_volume_part(const char* path);
// A new temporary file (created empty) whose name carries the extension of
// name (of the inner name for linked names). 1 on success.
int temp_name_with_extension(char* buffer, size_t size, const char* name);
