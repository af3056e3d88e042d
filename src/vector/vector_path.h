// Vector paths: the VECTORPATH object and its list, the command stream it
// holds (the format every vector engine reads, pantomime/vector.h), the
// stroke style (PathStyle) with the library's current one, and the heap
// copies of styles that brushes and layers keep.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "core/objects/object_registry.h"
#include "display/records.h"
#include "pantomime/vector.h"

struct VmState;
struct VectorEngine;

struct PathStyle {
  int32_t join;  // PATH_JOIN*
  int32_t cap;   // PATH_CAP*
  double dash_offset;
  int32_t dash_count;  // 0: a solid line
  double* dashes;      // dash_count lengths (mem_alloc, owned)
  int32_t fill_rule;   // PATH_FILLRULE*
  double miter_limit;
  FillStyle fill;  // the draw library's style when the copy was taken
};

struct VectorPath {
  ObjectHeader header;  // OBJ_VECTORPATH; next links the path list
  uint8_t* buffer;      // the stream, NULL while the path is empty
  int32_t capacity;     // bytes of buffer
  int32_t used;         // offset of the terminating 0 opcode
  PathStyle* style;     // the snapshot taken at StartPath (owned)
  // The engine whose vector fonts the text records hold (borrowed).
  const VectorEngine* font_engine;
};

// ---- The list ---------------------------------------------------------------
extern ObjectHeader* vector_path_list;
// ERR_FINDPATH with the number, ERR_FINDARRAY for a handle.
ErrorCode vec_path_find(ObjectRef ref, VectorPath** out);
// Unlinks and frees the path: stream, snapshot, object data, record.
void vec_path_free(VmState* vm, VectorPath* path);
// A new empty path appended to the list under ref (an existing one of that
// number freed first), with the current style as its snapshot. ERR_MEM.
ErrorCode vec_path_new(VmState* vm, ObjectRef ref, bool automatic, VectorPath** out);
// Drops the stream (the snapshot stays).
void vec_path_clear(VectorPath* path);

// ---- The stream -------------------------------------------------------------
// One argument of a record: its kind follows the record table.
union PathArg {
  int32_t i;
  double d;
  const void* p;
  const char* s;
};
// The argument kinds of an opcode ('i' int32, 'd' double, 'p' pointer, 's'
// string), NULL for an opcode that is never written.
const char* vec_record_kinds(int opcode);
// Bytes of the record (opcode included), a string argument's text given.
int32_t vec_record_size(int opcode, const char* text);
// Appends one record; ERR_MEM when the buffer cannot grow (content unchanged).
ErrorCode vec_path_append(VectorPath* path, int opcode, const PathArg* args);
// Makes the free part hold at least need bytes; ERR_MEM.
ErrorCode vec_path_reserve(VectorPath* path, int64_t need);
// Reads the record at offset of a stream of used bytes: its opcode and up to
// 8 arguments; the offset of the next record, or -1 at the terminator (or
// past used).
struct PathRecord {
  int32_t opcode;
  PathArg args[8];
  int32_t text_offset;  // of a text record's font handle, for rebinding
};
int32_t vec_record_read(const uint8_t* stream, int32_t used, int32_t offset, PathRecord* out);

// ---- Styles -----------------------------------------------------------------
PathStyle* vec_current_style();
void vec_style_reset_current();
// A heap copy with its own dash array; NULL without memory.
PathStyle* vec_style_dup(const PathStyle* style);
// Gives copy its own copy of source's dash array; false without memory
// (copy then has none).
bool vec_style_copy_dash(PathStyle* copy, const PathStyle* source);
void vec_style_free_dash(PathStyle* style);
void vec_style_free(PathStyle* style);
// The engine's view of a style; anti-aliasing from the FillStyle's form bits.
PathStyleParams vec_style_params(const PathStyle& style, const FillStyle& fill);
