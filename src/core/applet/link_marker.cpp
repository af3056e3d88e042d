/*
 * Decodes the offset of an applet appended to the player and extracts the plug-ins stored ahead of
 * it. The offset sits in marker bytes within the program's own data, and link_marker_read puts it
 * into link_state(). unpack_linked_plugins starts at the offset its caller passes, writes each
 * plug-in into a temporary folder recorded in link_state(), and on success moves linked_offset
 * past the block.
 */
#include "core/applet/link_marker.h"

#include <cstring>
#include <string>

#include "core/applet/applet_state.h"
#include "core/applet/byte_reader.h"
#include "core/applet/pack.h"
#include "core/applet/temp_files.h"
#include "core/error/error.h"
#include "core/files/file_byte_source.h"
#include "core/files/file_handle.h"
#include "core/files/file_types.h"
#include "base/mem.h"
#include "platform/temp.h"

// Writable data the linking tool finds by its text; never const, so the
// compiler keeps the bytes and reads them at run time.
extern "C" {
// 21 bytes of text, 11 zeros, then the offset in bytes 32 to 35, high byte first. As built, those
// four bytes spell kLinkMarkerNone.
__attribute__((used)) unsigned char pantomime_link_marker[kLinkMarkerSize] = {
    'C', 'o', 'r', 'v', 'a', 'n', 'e', ' ', 'W', 'o', 'r', 'k', 's', ' ', 'S', 't', 'u', 'd',
    'i', 'o', 's', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xDE, 0xAD, 0xC0, 0xDE};
}

uint8_t* marker_copy()
{
  auto* copy = static_cast<uint8_t*>(mem_alloc(kLinkMarkerSize, 0));
  if (!copy) return nullptr;
  // The volatile pointer forces a real load of each byte; without it the optimiser could use the
  // initial values and miss a patched offset.
  const volatile unsigned char* src = pantomime_link_marker;
  for (int i = 0; i < kLinkMarkerSize; i++) copy[i] = src[i];
  return copy;
}

void link_marker_read()
{
  uint8_t* m = marker_copy();
  if (!m) return;  // counts as not linked
  // Bytes 00 01 20 00 give 0x12000 (73728) and set linked; DE AD C0 DE leaves the state untouched.
  uint32_t offset = static_cast<uint32_t>(m[32]) << 24 | static_cast<uint32_t>(m[33]) << 16 |
                    static_cast<uint32_t>(m[34]) << 8 | m[35];
  mem_free(m);
  if (offset != kLinkMarkerNone) {
    link_state().linked_offset = offset;
    link_state().linked = true;
  }
}

bool plugin_name_is_plain(const char* name)
{
  if (!name || !*name) return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  // The colon is refused too, since on Windows it can introduce a drive or a stream.
  for (const char* p = name; *p; p++)
    if (*p == '/' || *p == '\\' || *p == ':') return false;
  return true;
}

namespace {

struct Closer {
  FileHandle* h;
  ~Closer()
  {
    if (h) vfs_close(h);
  }
};

}  // namespace

ErrorCode unpack_linked_plugins(const char* program_path, RunOptions*, AppletRecord*,
                                uint32_t offset)
{
  Closer self{vfs_open(program_path, VFS_READ, nullptr)};
  if (!self.h) {
    set_error_arg_string(program_path);
    return ERR_READFILE;
  }
  ByteReader in(vfs_byte_source(self.h), offset);
  char magic[4];
  // Having no plug-in block is normal: this succeeds and linked_offset stays as it was.
  if (!in.read(magic, 4) || std::memcmp(magic, "PMP!", 4) != 0) return ERR_NONE;
  uint32_t flags = in.u32();
  uint8_t* buffer = static_cast<uint8_t*>(mem_alloc(PAK_BLOCK, 0));
  if (!buffer) return ERR_MEM;
  ErrorCode code = ERR_NONE;
  while (in.ok() && code == ERR_NONE) {
    std::string name = in.zstr(255);
    // An empty name ends the list; the reader's position after it becomes the new linked_offset.
    if (!in.ok() || name.empty()) break;
    uint32_t entry_size = in.u32();
    if (!in.ok()) break;
    // Both extraction branches move the file handle, so they seek to start first, and the reader
    // later resumes at start + entry_size.
    uint64_t start = in.pos();
    if (entry_size > in.left()) {
      in.fail(ERR_UNEXPECTEDEOF);
      break;
    }
    // Names come from the file: only plain file names may become targets.
    if (!plugin_name_is_plain(name.c_str())) {
      set_error_arg_string(name.c_str());
      code = ERR_LINKPLUGIN;
      break;
    }
    if (link_state().temp_plugin_folder.empty()) {
      char dir[1024];
      if (!temp_dir_make(dir, sizeof dir)) {
        code = temp_folder_failure();
        break;
      }
      link_state().temp_plugin_folder = dir;
    }
    std::string target = link_state().temp_plugin_folder + "/" + name + ".pmp";
    FileHandle* exists = vfs_open(target.c_str(), VFS_READ, nullptr);
    if (exists) {
      vfs_close(exists);  // the first file of a name stays, packed or plain
    } else if (flags & 1) {
      vfs_seek(self.h, static_cast<int64_t>(start), VFS_SEEK_BEGINNING);
      code = pak_unpack(PAK_MAGIC_PLUGIN, nullptr, target.c_str(), self.h, 0, nullptr, nullptr,
                        nullptr, 0);
    } else {
      Closer out{vfs_open(target.c_str(), VFS_WRITE, nullptr)};
      if (!out.h) {
        set_error_arg_string(target.c_str());
        code = ERR_WRITEFILE;
        break;
      }
      vfs_seek(self.h, static_cast<int64_t>(start), VFS_SEEK_BEGINNING);
      for (uint64_t left = entry_size; left > 0 && code == ERR_NONE;) {
        size_t n = left < PAK_BLOCK ? static_cast<size_t>(left) : PAK_BLOCK;
        if (vfs_read(self.h, buffer, n) != n) code = ERR_READ;
        else if (vfs_write(out.h, buffer, n) != n) code = ERR_WRITE;
        left -= n;
      }
    }
    in.seek(start + entry_size);
  }
  mem_free(buffer);
  // On failure linked_offset keeps its old value, while files already extracted and the recorded
  // folder remain.
  if (code) return code;
  if (!in.ok()) return in.error();
  link_state().linked_offset = static_cast<uint32_t>(in.pos());
  return ERR_NONE;
}
