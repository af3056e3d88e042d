// Loading a bitmap font: the ".font" contents file names one size file per
// height; the size file holds the font's hunk data, every pointer in it an
// offset from byte 32. Every table is checked to lie inside the file before
// anything is allocated, so a corrupt file is only "not a font".
#include <algorithm>
#include <cstring>
#include <string>

#include "base/mem.h"
#include "base/text_util.h"
#include "core/files/file_byte_source.h"
#include "core/files/file_handle.h"
#include "core/files/linked_names.h"
#include "core/runtime/runtime_tags.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "text/fonts/bitmap_font.h"
#include "text/fonts/font_files.h"
#include "text/fonts/font_handle.h"

namespace {

constexpr uint64_t kHunkBase = 32;  // size-file pointers count from here
constexpr int kMaxPlanes = 8;
constexpr int kMaxColours = 256;

struct OpenFile {
  FileHandle* h;
  explicit OpenFile(FileHandle* handle) : h(handle) {}
  ~OpenFile()
  {
    if (h) vfs_close(h);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
};

// The contents file's first entry for the size that is not "::incomplete".
bool find_size_entry(ByteReader& in, int size, std::string* out)
{
  const uint16_t id = in.u16();
  const int16_t count = in.i16();
  if (!in.ok() || (id != 0x0F00 && id != 0x0F02)) return false;
  for (int k = 0; k < count; k++) {  // a negative count holds no entry
    char name[256];
    in.read(name, sizeof name);
    name[255] = 0;
    const int y_size = in.u16();
    in.skip(2);  // style and flags of that size: not used
    if (!in.ok()) return false;
    if (y_size == size && std::strcmp(name, "::incomplete") != 0) {
      *out = name;
      return true;
    }
  }
  return false;
}

bool read_decimal(const char*& p, uint64_t* out)
{
  if (*p < '0' || *p > '9') return false;
  uint64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (v > (static_cast<uint64_t>(INT64_MAX) - static_cast<uint64_t>(*p - '0')) / 10) return false;
    v = v * 10 + static_cast<uint64_t>(*p - '0');
  }
  *out = v;
  return true;
}

// ":::chunk" or "::linkedfont" OFFSET SEP SIZE ... "*" INNER: a window of
// the container that holds the ".font" file itself.
bool window_size_file(const char* font_path, const std::string& entry, size_t prefix, char* out, size_t size)
{
  LinkedFileNameParts font;
  if (!parse_linked_file_name(font_path, &font, nullptr) || font.virtual_form) return false;
  const char* p = entry.c_str() + prefix;
  uint64_t offset = 0, length = 0;
  if (!read_decimal(p, &offset) || !*p++ || !read_decimal(p, &length)) return false;
  std::string inner;
  if (const char* star = std::strchr(p, '*')) inner = star + 1;
  if (prefix == 8) inner = inner.substr(0, inner.find('/'));
  return make_linked_file_name(inner.c_str(), out, size, static_cast<int64_t>(offset), length, 0, font.container);
}

// A size-file name from outside data may not leave the font's folder.
bool name_stays_inside(const char* name)
{
  if (name[0] == '/' || name[0] == '\\' || std::strchr(name, ':')) return false;
  for (const char* part = name; *part;) {
    const size_t n = std::strcspn(part, "/\\");
    if (n == 2 && part[0] == '.' && part[1] == '.') return false;
    part += n;
    if (*part) part++;
  }
  return true;
}

// The name of the size file an entry names.
bool size_file_name(const char* font_path, const std::string& entry, char* out, size_t size)
{
  if (entry.compare(0, 8, ":::chunk") == 0) return window_size_file(font_path, entry, 8, out, size);
  if (entry.compare(0, 12, "::linkedfont") == 0) return window_size_file(font_path, entry, 12, out, size);
  if (entry.empty() || !name_stays_inside(entry.c_str())) return false;
  // Joined to the folder of the ".font" file (of its container when linked).
  char folder[1024] = "";
  LinkedFileNameParts parts;
  const char* file = font_path;
  if (is_linked_file_name(font_path)) {
    if (!parse_linked_file_name(font_path, &parts, nullptr) || parts.virtual_form) return false;
    file = parts.container;
  }
  text_copy_bounded(folder, sizeof folder, file);
  folder[path_part_end(folder) - folder] = 0;
  if (std::strlen(folder) + entry.size() + 2 > size) return false;
  text_copy_bounded(out, size, folder);
  return path_add_part(out, entry.c_str(), size) != 0;
}

// The fields of a size file that the font is built from.
struct SizeHeader {
  uint16_t y_size, x_size, baseline, bold_smear, accessors, modulo;
  uint8_t style, flags, low_char, high_char;
  uint32_t char_data, location, spacing, kerning;
  uint8_t depth, plane_pick;
  uint32_t colour_record;
  uint32_t planes[kMaxPlanes];
};

bool read_header(ByteReader& in, SizeHeader* h)
{
  in.seek(50);
  if (in.u16() != 0x0F80) return false;
  in.seek(110);
  h->y_size = in.u16();
  h->style = in.u8();
  h->flags = in.u8();
  h->x_size = in.u16();
  h->baseline = in.u16();
  h->bold_smear = in.u16();
  h->accessors = in.u16();
  h->low_char = in.u8();
  h->high_char = in.u8();
  h->char_data = in.u32();
  h->modulo = in.u16();
  h->location = in.u32();
  h->spacing = in.u32();
  h->kerning = in.u32();
  if (h->style & BITMAPFONT_STYLE_COLOUR) {
    in.seek(144);
    h->depth = in.u8();
    in.skip(3);  // foreground colour, low and high: not used
    h->plane_pick = in.u8();
    in.skip(1);
    h->colour_record = in.u32();
    for (uint32_t& plane : h->planes) plane = in.u32();
  }
  return in.ok() && h->y_size > 0 && h->modulo > 0 && h->low_char <= h->high_char;
}

// True when count bytes at pointer lie inside the file.
bool inside(const ByteReader& in, uint32_t pointer, uint64_t count)
{
  const uint64_t size = in.source().size, at = pointer + kHunkBase;
  return at <= size && count <= size - at;
}

// Reads count bytes at pointer into a new block (none for count 0).
void* read_table(ByteReader& in, uint32_t pointer, uint64_t count)
{
  if (!inside(in, pointer, count) || count == 0) return nullptr;
  void* block = mem_alloc(static_cast<size_t>(count), 0);
  if (!block) return nullptr;
  in.seek(pointer + kHunkBase);
  if (!in.read(block, static_cast<size_t>(count))) {
    mem_free(block);
    return nullptr;
  }
  return block;
}

// An i16 table in host order, or none when the pointer is 0.
bool read_words(ByteReader& in, uint32_t pointer, int entries, int16_t** out)
{
  *out = nullptr;
  if (!pointer) return true;
  auto* raw = static_cast<uint8_t*>(read_table(in, pointer, static_cast<uint64_t>(entries) * 2));
  if (!raw) return false;
  auto* words = reinterpret_cast<int16_t*>(raw);
  for (int i = 0; i < entries; i++) words[i] = static_cast<int16_t>(raw[2 * i] << 8 | raw[2 * i + 1]);
  *out = words;
  return true;
}

// The location table; every glyph lies inside the strip.
bool read_locations(ByteReader& in, const SizeHeader& h, BitmapFontData* f)
{
  auto* raw = static_cast<uint8_t*>(read_table(in, h.location, static_cast<uint64_t>(f->entry_count) * 4));
  if (!raw) return false;
  f->location = reinterpret_cast<uint32_t*>(raw);
  const uint32_t strip_width = static_cast<uint32_t>(h.modulo) * 8;
  for (int i = 0; i < f->entry_count; i++) {
    const uint8_t* b = raw + 4 * i;
    const uint32_t entry = static_cast<uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
    if ((entry >> 16) + (entry & 0xFFFF) > strip_width) return false;
    f->location[i] = entry;
  }
  return true;
}

// The 0x0RGB colours of the colour record, widened; colour 0 and every index
// without an entry are the key colour, which the mask leaves transparent.
bool read_palette(ByteReader& in, const SizeHeader& h, uint32_t palette[kMaxColours])
{
  for (int i = 0; i < kMaxColours; i++) palette[i] = BITMAPFONT_KEY_COLOUR;
  if (!inside(in, h.colour_record, 8)) return false;
  in.seek(h.colour_record + kHunkBase);
  in.skip(2);
  const int count = std::min<int>(in.u16(), kMaxColours);
  const uint32_t table = in.u32();
  if (!in.ok() || !inside(in, table, static_cast<uint64_t>(count) * 2)) return false;
  in.seek(table + kHunkBase);
  for (int i = 0; i < count; i++) {
    const uint16_t c = in.u16();
    const uint32_t r = c >> 8 & 0xF, g = c >> 4 & 0xF, b = c & 0xF;
    palette[i] = (r * 0x11) << 16 | (g * 0x11) << 8 | b * 0x11;
  }
  palette[0] = BITMAPFONT_KEY_COLOUR;
  return in.ok();
}

// A colour font's strip as 0xRRGGBB pixels: plane i gives bit i of each
// pixel's colour index.
uint32_t* read_colour_strip(ByteReader& in, const SizeHeader& h)
{
  int planes = 0;
  for (int k = 0; k < kMaxPlanes; k++)
    if (k < h.depth && (h.plane_pick >> k & 1)) planes++;
  const size_t plane_bytes = static_cast<size_t>(h.y_size) * h.modulo;
  for (int i = 0; i < planes; i++)
    if (h.planes[i] && !inside(in, h.planes[i], plane_bytes)) return nullptr;
  uint32_t palette[kMaxColours];
  if (!read_palette(in, h, palette)) return nullptr;
  const size_t width = static_cast<size_t>(h.modulo) * 8;
  auto* index = static_cast<uint8_t*>(mem_alloc(width * h.y_size, 1));
  auto* bits = static_cast<uint8_t*>(mem_alloc(plane_bytes, 0));
  auto* pixels = index && bits ? static_cast<uint32_t*>(mem_alloc(width * h.y_size * 4, 0)) : nullptr;
  bool ok = pixels != nullptr;
  for (int i = 0; ok && i < planes; i++) {
    if (!h.planes[i]) continue;  // an empty plane
    in.seek(h.planes[i] + kHunkBase);
    ok = in.read(bits, plane_bytes);
    for (size_t p = 0; ok && p < width * h.y_size; p++) {
      const size_t row = p / width, column = p % width;
      if (bits[row * h.modulo + column / 8] >> (7 - column % 8) & 1) index[p] |= static_cast<uint8_t>(1u << i);
    }
  }
  if (ok)
    for (size_t p = 0; p < width * h.y_size; p++) pixels[p] = palette[index[p]];
  mem_free(index);
  mem_free(bits);
  if (!ok) {
    mem_free(pixels);
    return nullptr;
  }
  return pixels;
}

void data_free(BitmapFontData* f)
{
  if (!f) return;
  plane_free(f->strip);
  mem_free(f->char_data);
  mem_free(f->location);
  mem_free(f->spacing);
  mem_free(f->kerning);
  mem_free(f);
}

// Builds the engine data of the size file into the handle: 1 on success.
int load_size_file(const char* name, int size, FontHandle* font)
{
  OpenFile file(font_file_open(name));
  if (!file.h) return 0;
  ByteReader in(vfs_byte_source(file.h), 0);
  SizeHeader h{};
  if (!read_header(in, &h)) return 0;
  auto* f = static_cast<BitmapFontData*>(mem_alloc(sizeof(BitmapFontData), 1));
  if (!f) return 0;
  f->y_size = h.y_size;
  f->style = h.style;
  f->flags = h.flags;
  f->x_size = h.x_size;
  f->baseline = h.baseline > h.y_size ? h.y_size : h.baseline;
  f->bold_smear = h.bold_smear;
  f->accessors = h.accessors;
  f->low_char = h.low_char;
  f->high_char = h.high_char;
  f->modulo = h.modulo;
  f->entry_count = h.high_char - h.low_char + 2;
  const uint64_t strip_bytes = static_cast<uint64_t>(h.y_size) * h.modulo;
  const bool colour = (h.style & BITMAPFONT_STYLE_COLOUR) != 0;
  // Every table is checked against the file before the first allocation
  // (a colour font's strip too, which its planes replace): nothing larger
  // than the file is ever allocated.
  bool ok = inside(in, h.location, static_cast<uint64_t>(f->entry_count) * 4) &&
            (!h.spacing || inside(in, h.spacing, static_cast<uint64_t>(f->entry_count) * 2)) &&
            (!h.kerning || inside(in, h.kerning, static_cast<uint64_t>(f->entry_count) * 2)) &&
            inside(in, h.char_data, strip_bytes);
  ok = ok && read_locations(in, h, f) && read_words(in, h.spacing, f->entry_count, &f->spacing) &&
       read_words(in, h.kerning, f->entry_count, &f->kerning);
  uint32_t* pixels = nullptr;
  if (ok && colour) {
    ok = (pixels = read_colour_strip(in, h)) != nullptr;
  } else if (ok) {
    f->char_data = static_cast<uint8_t*>(read_table(in, h.char_data, strip_bytes));
    f->strip = f->char_data ? mask_new(nullptr, h.modulo * 8, h.y_size, 0, f->char_data, h.modulo) : nullptr;
    ok = f->strip != nullptr;
  }
  if (!ok) {
    data_free(f);
    return 0;
  }
  font->kind = colour ? FONTKIND_COLOUR_BITMAP : FONTKIND_BITMAP;
  font->engine_data = f;
  font->pending_pixels = pixels;
  font->pending_width = h.modulo * 8;
  font->pending_height = h.y_size;
  // While the applet's objects are preloaded there is no display format yet.
  if (colour && !runtime_preloading() && bitmap_font_convert_pending(font) != ERR_NONE) {
    bitmap_font_free(font);
    return 0;
  }
  font->size = size;
  font->height = font->unscaled_height = f->y_size;
  font->baseline = font->unscaled_baseline = f->baseline;
  font->antialias = 0;
  return 1;
}

}  // namespace

int bitmap_font_load(const char* path, int size, FontHandle* font, const char* name)
{
  char file[1024];
  if (!text_copy_bounded(file, sizeof file, path)) return 0;
  if (!is_linked_file_name(path) && !font_name_has_extension(path) && !text_append_bounded(file, sizeof file, ".font"))
    return 0;
  std::string entry;
  {
    OpenFile contents(font_file_open(file));
    if (!contents.h) return 0;
    ByteReader in(vfs_byte_source(contents.h), 0);
    if (!find_size_entry(in, size, &entry)) return 0;
  }
  char size_file[1024];
  if (!size_file_name(file, entry, size_file, sizeof size_file) || !load_size_file(size_file, size, font)) return 0;
  text_copy_bounded(font->name, sizeof font->name, name);
  return 1;
}

ErrorCode bitmap_font_convert_pending(FontHandle* font)
{
  if (!font->pending_pixels) return ERR_NONE;
  BitmapHandle *bitmap = nullptr, *mask = nullptr;
  const int w = font->pending_width, h = font->pending_height;
  ErrorCode code = bitmap_from_pixels(font->pending_pixels, static_cast<int>(BITMAPFONT_KEY_COLOUR), w, h, w, 0, 0,
                                      nullptr, &bitmap, &mask, nullptr);
  if (code) return code;
  bitmap_free(font->colour_bitmap);
  plane_free(font->colour_mask);
  font->colour_bitmap = bitmap;
  font->colour_mask = mask;
  mem_free(font->pending_pixels);
  font->pending_pixels = nullptr;
  return ERR_NONE;
}

void bitmap_font_free(FontHandle* font)
{
  data_free(static_cast<BitmapFontData*>(font->engine_data));
  font->engine_data = nullptr;
  bitmap_free(font->colour_bitmap);
  plane_free(font->colour_mask);
  mem_free(font->pending_pixels);
  font->colour_bitmap = font->colour_mask = nullptr;
  font->pending_pixels = nullptr;
}
