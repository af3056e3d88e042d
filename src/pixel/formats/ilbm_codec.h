// IFF ILBM pictures: reading 1-8 bit-planes with a colour map, Extra-Half-
// Brite, HAM6, HAM8 and 24-plane true colour (uncompressed or ByteRun1) into
// ARGB words, and writing ARGB words as 24-plane ByteRun1 files. Numbers in
// the format are big-endian.
//
// The body decoders and the plane converters take plain buffers: the IFF
// ANIM and CDXL readers use them too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/error_codes.h"

struct FileHandle;

// Bytes of one plane row: a whole number of 16-bit words.
inline size_t ilbm_row_bytes(int width) { return ((static_cast<size_t>(width) + 15) >> 3) & ~size_t(1); }

// Reads a picture (pixels 0x00RRGGBB, mem_alloc). key_mode_1 and key_mode_2
// tell whether the transparency mode is 1 or 2. palette (256 words at most,
// ended by 0xFFFFFFFF, or NULL) overrides the file's colours from entry 0.
// transparent_out receives -1 or the key colour; palette_out (may be NULL) a
// new 1024-byte copy of the palette of an indexed picture, else NULL.
// 0, ERR_MEM or ERR_LOADPICTURE2.
ErrorCode image_read_ilbm(FileHandle* file, int measure_only, const uint32_t* palette, int32_t pen_colour,
                          int key_mode_1, int key_mode_2, int32_t* transparent_out, int* width_out,
                          int* height_out, uint32_t** pixels_out, uint32_t** palette_out);

// Writes a 24-plane ByteRun1 picture. 0, ERR_MEM, ERR_WRITEFILE (name in
// ErrorArgs) or ERR_WRITE.
ErrorCode image_write_ilbm(const char* name, const uint32_t* pixels, int width, int height);

// Finds the four bytes id from the file's position (a second round starts at
// offset 12 when the first reached the end, or goes on behind BODY when the
// first stopped there). 1 with the file just behind the id, else 0.
int ilbm_find_chunk(FileHandle* file, const char* id);
// Reads the CMAP chunk into palette (256 words, entries past the chunk left
// as they are). 1 when the chunk was found.
int ilbm_read_cmap(FileHandle* file, uint32_t* palette);

// Body decoders: from the file's position into the cleared plane buffer,
// plane by plane for up to 8 planes (each plane height x row bytes), in file
// order (per row, each plane) for more. masking 1: a mask plane follows each
// row's planes and is dropped. 1, or 0 when the data ends early.
int ilbm_read_body_plain(FileHandle* file, uint8_t* planes, uint32_t body_size, int width, int height,
                         int nplanes, int masking);
int ilbm_unpack_rows(FileHandle* file, uint8_t* planes, uint32_t body_size, int width, int height, int nplanes,
                     int masking);
// ByteRun1 of 24 planes: each row of all planes is one packed stream.
int ilbm_unpack_rows24(FileHandle* file, uint8_t* planes, uint32_t body_size, int width, int height,
                       int masking);

// Up to 8 planes: ORs the plane bits into width x height index bytes (the
// output must be cleared). 24 planes: writes 32-bit words, row_stride bytes
// apart, whose bits 0-7 are red, 8-15 green and 16-23 blue.
void ilbm_planar_to_chunky(const uint8_t* planes, int width, int height, int nplanes, size_t row_bytes,
                           void* output, size_t row_stride);

void ilbm_decode_ham6(const uint8_t* codes, uint32_t* out, const uint32_t* palette, int width, int height);
void ilbm_decode_ham8(const uint8_t* codes, uint32_t* out, const uint32_t* palette, int width, int height);
void ilbm_map_indices(const uint8_t* indices, uint32_t* out, const uint32_t* palette, int width, int height);

// ByteRun1-packs count bytes into out (room for count + count / 128 + 1
// bytes); returns the packed size.
size_t ilbm_pack_row(const uint8_t* row, size_t count, uint8_t* out);
