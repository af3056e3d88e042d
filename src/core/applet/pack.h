// The pack format: a four-byte magic, four reserved bytes and one zlib
// stream. It carries packed applets ("PMZ\0"), linked plug-ins ("PLPK") and
// files that scripts compress ("PMPK").
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/error_codes.h"

inline constexpr char PAK_MAGIC_APPLET[4] = {'P', 'M', 'Z', '\0'};
inline constexpr char PAK_MAGIC_PLUGIN[4] = {'P', 'L', 'P', 'K'};
inline constexpr char PAK_MAGIC_FILE[4] = {'P', 'M', 'P', 'K'};
inline constexpr size_t PAK_HEADER_SIZE = 8;
inline constexpr size_t PAK_BLOCK = 0x4000;

// Sequential input: returns the bytes read, 0 at the end; *at_end (may be
// NULL-checked by the codec) tells a short read at the end from a failure.
struct PakInput {
  void* ctx;
  size_t (*read)(void* ctx, void* buf, size_t n);
  int (*at_end)(void* ctx);
};
// Sequential output: returns the bytes written.
struct PakOutput {
  void* ctx;
  size_t (*write)(void* ctx, const void* buf, size_t n);
};

// zlib result -> ErrorCode.
ErrorCode zlib_error_code(int zlib_result);

// Writes magic, four zero bytes and the deflated input. *packed_size (may be
// NULL) receives the bytes written, header included.
ErrorCode pak_pack_stream(const char magic[4], const PakInput& in, const PakOutput& out,
                          uint64_t* packed_size);

// Checks the magic, skips the reserved bytes and inflates. The output goes to
// mem (cut to mem_size; a buffer that becomes full ends the unpacking with
// success) when mem is given, else to out when given, else nowhere.
// *consumed receives the stream's input bytes + 8, *unpacked the bytes
// delivered. ERR_PAKFORMAT for another magic, ERR_ZLIBDATA for a stream that
// ends early or is corrupt.
ErrorCode pak_unpack_stream(const char magic[4], const PakInput& in, const PakOutput* out,
                            void* mem, size_t mem_size, uint64_t* unpacked, uint64_t* consumed);

// Whole-buffer helpers over the stream functions.
ErrorCode pak_pack_buffer(const char magic[4], const void* data, size_t size, void** packed,
                          size_t* packed_size);
ErrorCode pak_unpack_buffer(const char magic[4], const void* data, size_t size, void** unpacked,
                            size_t* unpacked_size, uint64_t* consumed);

// ---- Over the file layer ------------------------------------------------------
struct FileHandle;

// Packs the file source (opened read, adapters first) into dest_handle at its
// position, or into the file dest (opened for writing, adapters first).
ErrorCode pak_pack(const char magic[4], const char* source, const char* dest,
                   FileHandle* dest_handle, uint64_t* packed_size);
// Unpacks from the file source at offset, or from src_handle at its position
// (left open), into mem, else the file dest, else nowhere.
ErrorCode pak_unpack(const char magic[4], const char* source, const char* dest,
                     FileHandle* src_handle, uint64_t offset, uint64_t* unpacked_size,
                     uint64_t* consumed, void* mem, size_t mem_size);
