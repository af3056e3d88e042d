// The applet file: magic, tagged sections, the code chunk and its icon
// block, linked files and the source map. Every limit of the format is
// enforced while reading: a crafted file gives ERR_UNEXPECTEDEOF,
// ERR_UNKNOWNSEC or ERR_INTERNAL, never an overrun.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/applet/byte_reader.h"
#include "base/error_codes.h"
#include "core/runtime/run_records.h"

struct VmState;

inline constexpr int kAppletMajor = 7;
inline constexpr int kAppletMinor = 1;
inline constexpr int kLastSectionTag = 35;

// What the sections hand to the machine's registry.
struct AppletRegistryData {
  bool have_labels = false;
  std::vector<std::pair<std::string, int>> labels;  // names lower-cased
  struct Constant {
    std::string name;
    bool is_string;
    std::string text;
    double number;
  };
  std::vector<Constant> user_constants;
  bool code_read = false;
};

// Reads the sections after the magic (at in.pos()) up to and including the
// code section. container is the applet's path; linked_offset where the
// applet starts in it. The icon block is not read here.
ErrorCode read_applet_sections(ByteReader& in, RunOptions* options, AppletRecord* applet,
                               const char* container, uint64_t linked_offset,
                               AppletRegistryData* out);
// Reads the icon block that follows the code (or the packed stream).
ErrorCode read_icon_block(ByteReader& in, const char* container, uint64_t linked_offset);

ErrorCode read_applet_header(RunOptions* options, AppletRecord* applet);
ErrorCode open_applet(VmState* vm, RunOptions* options, AppletRecord* applet);
ErrorCode read_applet(VmState* vm, RunOptions* options, const ByteSource& src,
                      const char* container, uint64_t linked_offset, AppletRecord* applet);
// Puts labels and user constants into the machine's registry.
ErrorCode applet_registry_apply(VmState* vm, const AppletRegistryData& data);
ErrorCode load_applet_code(VmState* vm, RunOptions* options, AppletRecord* applet);
ErrorCode define_user_constants(VmState* vm, const char* list);
void switch_to_latin1(VmState* vm, RunOptions* options, AppletRecord* applet);
int require_version(int major, int minor);
// The applet's own structures (code, linked files, source map, declarations).
void applet_record_free_contents(AppletRecord* applet);
// Builds the plain LinkedFile name of a window of container.
std::string linked_file_name(const char* inner, uint64_t offset, uint64_t size,
                             const char* container);
