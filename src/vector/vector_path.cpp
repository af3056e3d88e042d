/*
 * Stores each path as a flat stream of records, an opcode followed by its packed arguments, with a
 * zero opcode ending a non-empty stream. One table of argument kinds drives sizing, writing and
 * reading, so the three agree on the layout. Paths sit in a global list, and each owns its stream
 * and a deep copy of the current stroke style. Appending reserves room first and may move the
 * buffer, which invalidates pointers into it.
 */
#include "vector/vector_path.h"

#include <cstring>

#include "base/mem.h"
#include "core/objects/object_data.h"
#include "layers/draw_style.h"

ObjectHeader* vector_path_list = nullptr;

namespace {

PathStyle g_current;

// The record table: argument kinds by opcode. Opcode 4 is never written.
const char* const kKinds[] = {nullptr, "idd", "idd", "idddddd", nullptr, "", "", "ddddddi", "ddddiiii", "pis"};
constexpr int kOpcodeCount = sizeof kKinds / sizeof kKinds[0];

// Leaves at least one zero byte after the text and keeps the size a multiple of 4: length 2 takes
// 4 bytes, lengths 3 and 4 take 8.
int32_t string_bytes(size_t length) { return static_cast<int32_t>(((length + 1) & ~size_t{3}) + 4); }

int kind_bytes(char kind) { return kind == 'i' ? 4 : 8; }

}  // namespace

// The cast needs header to stay the first member of VectorPath.
ErrorCode vec_path_find(ObjectRef ref, VectorPath** out)
{
  *out = reinterpret_cast<VectorPath*>(object_list_find(vector_path_list, ref));
  return *out ? ERR_NONE : object_not_found(ref, ERR_FINDPATH);
}

void vec_path_clear(VectorPath* path)
{
  mem_free(path->buffer);
  path->buffer = nullptr;
  path->capacity = path->used = 0;
}

void vec_path_free(VmState* vm, VectorPath* path)
{
  object_list_unlink(&vector_path_list, &path->header);
  vec_path_clear(path);
  vec_style_free(path->style);
  objdata_free_all(vm, &path->header.data);
  mem_free(path);
}

ErrorCode vec_path_new(VmState* vm, ObjectRef ref, bool automatic, VectorPath** out)
{
  VectorPath* old = nullptr;
  // An existing path of that number is gone even if an allocation below fails.
  if (!automatic && vec_path_find(ref, &old) == ERR_NONE) vec_path_free(vm, old);
  auto* p = static_cast<VectorPath*>(mem_alloc(sizeof(VectorPath), 1));
  if (!p) return ERR_MEM;
  p->header.type = OBJ_VECTORPATH;
  // An automatic path is identified by its own address, with number 0.
  p->header.ref = automatic ? ObjectRef{0, p} : ref;
  object_list_append(&vector_path_list, &p->header);
  PathStyle snapshot = g_current;
  snapshot.fill = *draw_style_get();
  // The snapshot still borrows the current style's dash array; the duplicate gets its own. On
  // failure style is null and the path is already listed, so vec_path_free does the whole cleanup.
  if (!(p->style = vec_style_dup(&snapshot))) {
    vec_path_free(vm, p);
    return ERR_MEM;
  }
  *out = p;
  return ERR_NONE;
}

const char* vec_record_kinds(int opcode) { return opcode >= 0 && opcode < kOpcodeCount ? kKinds[opcode] : nullptr; }

int32_t vec_record_size(int opcode, const char* text)
{
  int32_t size = 4;
  // Opcode 9 with the text "abc" gives 4 + 8 + 4 + 8 = 24; an opcode without kinds counts as 4.
  for (const char* k = vec_record_kinds(opcode); k && *k; k++)
    size += *k == 's' ? string_bytes(std::strlen(text)) : kind_bytes(*k);
  return size;
}

ErrorCode vec_path_reserve(VectorPath* path, int64_t need)
{
  const int64_t free_bytes = int64_t{path->capacity} - path->used;
  if (path->buffer && free_bytes >= need) return ERR_NONE;
  // With capacity 1024 and 1000 used, a need of 128 exceeds the 24 free bytes and the capacity
  // becomes 2048.
  const int64_t growth = need > 1024 ? need : 1024;
  const int64_t capacity = int64_t{path->capacity} + growth;
  // The capacity is an i32 in the record: never past its range.
  if (capacity > INT32_MAX) return ERR_MEM;
  auto* grown = static_cast<uint8_t*>(mem_alloc(static_cast<size_t>(capacity), 1));
  if (!grown) return ERR_MEM;
  // The extra 4 bytes carry the terminator, which used does not count.
  if (path->buffer) std::memcpy(grown, path->buffer, static_cast<size_t>(path->used) + 4);
  mem_free(path->buffer);
  path->buffer = grown;
  path->capacity = static_cast<int32_t>(capacity);
  return ERR_NONE;
}

ErrorCode vec_path_append(VectorPath* path, int opcode, const PathArg* args)
{
  const char* kinds = vec_record_kinds(opcode);
  if (!kinds) return ERR_WRONGUSAGE;
  const char* text = nullptr;
  for (int i = 0; kinds[i]; i++)
    if (kinds[i] == 's') text = args[i].s;
  const int64_t text_bytes = text ? string_bytes(std::strlen(text)) : 0;
  // The largest fixed record takes 56 bytes (opcodes 3 and 7) and the terminator 4, so 128 covers
  // both; text is added on top.
  if (ErrorCode code = vec_path_reserve(path, 128 + text_bytes)) return code;
  uint8_t* at = path->buffer + path->used;
  int32_t op = opcode;
  // Fields are packed in 4-byte steps, so a double may lie off an 8-byte boundary; memcpy avoids a
  // misaligned access.
  std::memcpy(at, &op, 4);
  at += 4;
  for (int i = 0; kinds[i]; i++) {
    switch (kinds[i]) {
      case 'i': std::memcpy(at, &args[i].i, 4); break;
      case 'd': std::memcpy(at, &args[i].d, 8); break;
      case 'p': std::memcpy(at, &args[i].p, 8); break;
      default: {
        const int32_t n = string_bytes(std::strlen(args[i].s));
        std::memset(at, 0, static_cast<size_t>(n));
        std::memcpy(at, args[i].s, std::strlen(args[i].s));
        at += n;
        // The cursor has already passed the padded text, so the fixed-size step below the switch
        // must be skipped.
        continue;
      }
    }
    at += kind_bytes(kinds[i]);
  }
  // used will point at this terminator, so the next append overwrites it.
  std::memset(at, 0, 4);
  path->used = static_cast<int32_t>(at - path->buffer);
  return ERR_NONE;
}

int32_t vec_record_read(const uint8_t* stream, int32_t used, int32_t offset, PathRecord* out)
{
  if (!stream || offset < 0 || offset >= used) return -1;
  std::memcpy(&out->opcode, stream + offset, 4);
  const char* kinds = vec_record_kinds(out->opcode);
  // Kinds are null for 0 and 4 alike, but only 0 ends the stream, hence this test comes first.
  if (out->opcode == 0) return -1;
  int32_t at = offset + 4;
  if (!kinds) return at;  // opcode 4: no arguments
  for (int i = 0; kinds[i]; i++) {
    switch (kinds[i]) {
      case 'i': std::memcpy(&out->args[i].i, stream + at, 4); break;
      case 'd': std::memcpy(&out->args[i].d, stream + at, 8); break;
      case 'p':
        out->text_offset = at;
        std::memcpy(&out->args[i].p, stream + at, 8);
        break;
      default: {
        // Points into the stream itself, so it is valid only while that buffer lives.
        out->args[i].s = reinterpret_cast<const char*>(stream + at);
        at += string_bytes(std::strlen(out->args[i].s));
        continue;
      }
    }
    at += kind_bytes(kinds[i]);
  }
  return at;
}

PathStyle* vec_current_style() { return &g_current; }

void vec_style_reset_current()
{
  // Must precede the assignment, which would otherwise lose the owned dash array.
  vec_style_free_dash(&g_current);
  g_current = PathStyle{};
  g_current.miter_limit = 10.0;
}

bool vec_style_copy_dash(PathStyle* copy, const PathStyle* source)
{
  // Not freed first: after a plain struct copy this pointer is still the source's array.
  copy->dashes = nullptr;
  if (source->dash_count <= 0 || !source->dashes) return true;
  const size_t bytes = sizeof(double) * static_cast<size_t>(source->dash_count);
  if (!(copy->dashes = static_cast<double*>(mem_alloc(bytes, 0)))) {
    copy->dash_count = 0;
    return false;
  }
  std::memcpy(copy->dashes, source->dashes, bytes);
  return true;
}

PathStyle* vec_style_dup(const PathStyle* style)
{
  auto* copy = static_cast<PathStyle*>(mem_alloc(sizeof(PathStyle), 0));
  if (!copy) return nullptr;
  *copy = *style;
  if (!vec_style_copy_dash(copy, style)) {
    mem_free(copy);
    return nullptr;
  }
  return copy;
}

void vec_style_free_dash(PathStyle* style)
{
  mem_free(style->dashes);
  style->dashes = nullptr;
  style->dash_count = 0;
}

void vec_style_free(PathStyle* style)
{
  if (!style) return;
  vec_style_free_dash(style);
  mem_free(style);
}

// The result borrows the dash array, so it must not outlive style. Anti-aliasing comes from the
// separate fill argument; style.fill is not read.
PathStyleParams vec_style_params(const PathStyle& style, const FillStyle& fill)
{
  PathStyleParams p{};
  p.join = style.join;
  p.cap = style.cap;
  p.fillrule = style.fill_rule;
  p.antialias = (fill.form_flags & FORM_ANTIALIAS) ? 1 : 0;
  p.dashoffset = style.dash_offset;
  p.dashes = style.dashes;
  p.dashcount = style.dash_count;
  p.miterlimit = style.miter_limit;
  return p;
}
