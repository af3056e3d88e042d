// The inbuilt vector engine on whatever records a path can hold: moves,
// lines, curves, sub-paths, closes, arcs, boxes and text in the built-in
// face, with any doubles (far, negative, not finite), any corners, sizes,
// widths, joins, caps and miter limits, through extents, the current
// point, translation and a 64 x 64 draw in both coverage modes and both
// passes. Every call returns (no hang: the tolerance search and the turns
// are bounded) and nothing is written outside the buffer (the sanitizers
// watch).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/mem.h"
#include "text/fonts/builtin_faces.h"
#include "vector/inbuilt/inbuilt_engine.h"
#include "vector/vector_path.h"
#include "fuzz_bytes.h"

namespace {

struct Input : fuzz::Bytes {
  // Mostly values near the buffer, sometimes any 64 bits.
  double number()
  {
    const uint8_t pick = take<uint8_t>();
    if (pick < 200) return double(int(pick) - 60) + take<uint8_t>() / 256.0;
    if (pick < 240) return double(take<int32_t>()) * (pick & 1 ? 1e6 : 1e-3);
    return take<double>();
  }
};

void* builtin_sans()
{
  static void* face = [] {
    const BuiltinFace* f = builtin_face(BUILTIN_FACE_SANS);
    return f ? vec_inbuilt_open_font(f->data, int(f->size)) : nullptr;
  }();
  return face;
}

constexpr int kOpcodes[] = {PATHCMD_MOVE,  PATHCMD_LINE, PATHCMD_CURVE, PATHCMD_NEWSUBPATH,
                            PATHCMD_CLOSE, PATHCMD_ARC,  PATHCMD_BOX,   PATHCMD_TEXT};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Input in{{data, size}};
  VectorPath path{};
  const int records = in.take<uint8_t>() % 40;
  char text[17];
  for (int r = 0; r < records; r++) {
    const int opcode = kOpcodes[in.take<uint8_t>() % 8];
    PathArg a[8] = {};
    const char* kinds = vec_record_kinds(opcode);
    for (int i = 0; kinds && kinds[i]; i++) {
      switch (kinds[i]) {
        case 'i': a[i].i = in.take<uint8_t>() < 200 ? in.take<uint8_t>() % 160 - 20 : in.take<int32_t>(); break;
        case 'd': a[i].d = in.number(); break;
        case 'p': a[i].p = builtin_sans(); break;
        default: {
          const size_t n = in.take<uint8_t>() % 17;
          for (size_t k = 0; k < n; k++) text[k] = char(in.take<uint8_t>() | 1);
          text[n] = 0;
          a[i].s = text;
        }
      }
    }
    // The size of a text record stays within what FreeType scales.
    if (opcode == PATHCMD_TEXT) a[1].i %= 200;
    if (vec_path_append(&path, opcode, a) != ERR_NONE) break;
  }
  if (!path.buffer) return 0;

  PathStyleParams style{};
  const uint8_t flags = in.take<uint8_t>();
  style.join = flags % 3, style.cap = (flags / 3) % 3, style.fillrule = (flags >> 4) & 1;
  style.miterlimit = in.number();
  const int32_t width = in.take<uint8_t>() < 220 ? in.take<uint8_t>() % 24 : in.take<int32_t>();
  double matrix[4] = {1, 0, 0, 1};
  if (flags & 0x20)
    for (double& m : matrix) m = in.number() / 16;

  for (int fill = 0; fill < 2; fill++) {
    PathExtentsRequest e{};
    e.stream = path.buffer, e.style = &style, e.fill = fill, e.strokewidth = width, e.matrix = matrix;
    e.dx = in.number(), e.dy = in.number();
    vec_inbuilt_get_extents(&e);
    for (int aa = 0; aa < 2; aa++) {
      style.antialias = aa;
      // Rows may be wider than the picture: their ends and the bytes after
      // the last row stay as they were.
      const int pad = flags >> 6, row = 64 + pad, w = 64 - pad;
      std::vector<uint8_t> buffer(size_t(row) * 64 + 7, 0xA5);
      DrawPathRequest d{};
      d.stream = path.buffer, d.style = &style, d.fill = fill, d.strokewidth = width, d.matrix = matrix;
      d.buffer = buffer.data(), d.bytesperrow = row, d.width = w, d.height = 64;
      d.offsetx = in.number(), d.offsety = in.number();
      vec_inbuilt_draw_path(&d);
      for (size_t i = 0; i < buffer.size(); i++)
        if (int(i % size_t(row)) >= w || i >= size_t(row) * 64)
          if (buffer[i] != 0xA5) std::abort();
    }
  }
  double x = 0, y = 0;
  vec_inbuilt_current_point(path.buffer, &style, &x, &y);
  TranslatePathRequest t{};
  t.stream = path.buffer, t.dx = in.number(), t.dy = in.number();
  vec_inbuilt_translate_path(&t);
  vec_inbuilt_current_point(path.buffer, &style, &x, &y);
  mem_free(path.buffer);
  return 0;
}
