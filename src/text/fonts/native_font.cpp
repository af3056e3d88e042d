// Opening a kind-3 font: the system's face of a family (fontconfig's match,
// never a substitute) or a face linked into the applet, in four styles, each
// sized as the system sizes its fonts; freeing it.
#include "text/fonts/native_font.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <ft2build.h>
#include FT_TRUETYPE_TABLES_H

#include "base/mem.h"
#include "base/text_encoding.h"
#include "base/text_util.h"
#include "core/files/file_handle.h"
#include "core/files/linked_names.h"
#include "platform/fonts/font_match.h"
#include "platform/screen.h"
#include "text/fonts/font_files.h"
#include "text/fonts/font_registry.h"
#include "text/fonts/freetype_library.h"
#include "text/fonts/native_font_data.h"
#include "text/text_style.h"

NativeFaceBytes::~NativeFaceBytes() { mem_free(bytes); }

NativeFont::~NativeFont()
{
  for (NativeStyleFont& s : styles)
    if (s.face) FT_Done_Face(s.face);
  mem_free(glyph_buffer);
}

namespace {

// The faces fonts linked into the applet add for the process, as the
// system's private fonts; each goes when the font that added it is freed.
struct PrivateFace {
  std::string family;
  int weight;
  bool italic;
  std::shared_ptr<NativeFaceBytes> bytes;
  const NativeFont* owner;
};
std::vector<PrivateFace> g_private_faces;

// The weight and slant a face claims: OS/2's weight class, else its style flags.
void face_style(FT_Face face, int* weight, bool* italic)
{
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->usWeightClass)
    *weight = os2->usWeightClass;
  else
    *weight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? NATIVE_WEIGHT_BOLD : NATIVE_WEIGHT_NORMAL;
  *italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
}

// Reads a linked TrueType file whole and adds it as a private face; its
// face name is the family, a blank and the style.
bool add_linked_face(const char* name, const NativeFont* owner, std::string* face_name)
{
  FileHandle* file = font_file_open(name);
  if (!file) return false;
  char family[256], style[256];
  auto bytes = std::make_shared<NativeFaceBytes>();
  const int64_t size = vfs_size(file);
  bool ok = sfnt_read_family_style(file, family, style, 0) && size > 0 && vfs_seek(file, 0, VFS_SEEK_BEGINNING) >= 0;
  if (ok) bytes->bytes = static_cast<uint8_t*>(mem_alloc(static_cast<size_t>(size), 0));
  ok = ok && bytes->bytes && vfs_read(file, bytes->bytes, static_cast<size_t>(size)) == static_cast<size_t>(size);
  vfs_close(file);
  if (!ok) return false;
  bytes->size = static_cast<size_t>(size);
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(freetype_library(), bytes->bytes, static_cast<FT_Long>(bytes->size), 0, &face) != 0)
    return false;
  PrivateFace p{family, NATIVE_WEIGHT_NORMAL, false, bytes, owner};
  face_style(face, &p.weight, &p.italic);
  FT_Done_Face(face);
  g_private_faces.push_back(std::move(p));
  *face_name = style[0] ? std::string(family) + " " + style : std::string(family);
  return true;
}

void withdraw_private_faces(const NativeFont* owner)
{
  std::erase_if(g_private_faces, [owner](const PrivateFace& p) { return p.owner == owner; });
}

// The private face of the family nearest to the style, as the system's
// mapper picks among the faces of a family: the slant first, then the
// nearest weight.
const PrivateFace* private_face(const std::string& family, int weight, bool italic)
{
  const PrivateFace* best = nullptr;
  auto cost = [&](const PrivateFace& p) { return (p.italic != italic ? 10000 : 0) + std::abs(p.weight - weight); };
  for (const PrivateFace& p : g_private_faces)
    if (text_compare_nocase(p.family.c_str(), family.c_str()) == 0 && (!best || cost(p) < cost(*best))) best = &p;
  return best;
}

// The face the system selects for a style, or false. Sized as the system
// sizes a font of that height; a face lighter than a bold weight asked for
// is emboldened, an upright one asked for italic slanted.
bool gdi_font_create(const std::string& face_name, int size, int weight, bool italic, int usepoints,
                     NativeStyleFont* out)
{
  if (face_name.empty() || face_name.size() > 255) return false;
  FT_Face face = nullptr;
  int actual_weight = NATIVE_WEIGHT_NORMAL;
  bool actual_italic = false;
  if (const PrivateFace* p = private_face(face_name, weight, italic)) {
    if (FT_New_Memory_Face(freetype_library(), p->bytes->bytes, static_cast<FT_Long>(p->bytes->size), 0, &face) != 0)
      return false;
    out->bytes = p->bytes;
    actual_weight = p->weight;
    actual_italic = p->italic;
  } else {
    SystemFontFace m;
    if (!system_font_match(face_name.c_str(), weight, italic, &m) ||
        FT_New_Face(freetype_library(), m.file.c_str(), m.index, &face) != 0)
      return false;
    actual_weight = m.weight;
    actual_italic = m.italic;
  }
  out->face = face;  // freed with the record from here on
  int dpi_x = 96, dpi_y = 96;
  if (usepoints) screen_dpi(&dpi_x, &dpi_y);
  NativeSizing sizing{};
  if (!FT_IS_SCALABLE(face) || !native_font_sizing(size, usepoints, dpi_y, native_face_metrics(face), &sizing) ||
      FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(sizing.ppem), static_cast<FT_UInt>(sizing.ppem)) != 0)
    return false;
  out->ppem = sizing.ppem;
  out->ascent = sizing.ascent;
  out->descent = sizing.descent;
  constexpr int kSemibold = 600;
  out->embolden = weight >= kSemibold && actual_weight < kSemibold;
  out->oblique = italic && !actual_italic;
  return true;
}

// The regular style of a name: its tries in order, the first face the
// system has; the try that opened it.
bool gdi_font_open_by_name(const char* name, int size, int usepoints, NativeStyleFont* out, NativeFaceTry* opened)
{
  for (const NativeFaceTry& t : native_face_tries(name)) {
    if (gdi_font_create(t.face, size, t.weight, t.italic, usepoints, out)) {
      *opened = t;
      return true;
    }
    if (out->face) FT_Done_Face(out->face);
    *out = NativeStyleFont{};
  }
  return false;
}

void measure_space(NativeStyleFont* s)
{
  const FT_UInt index = FT_Get_Char_Index(s->face, ' ');
  for (int antialias = 0; antialias < 2; antialias++) {
    NativeGlyph g{};
    if (native_glyph_load(*s, index, antialias != 0, 1.0, 1.0, &g)) s->space_width[antialias] = g.a + g.b + g.c;
  }
}

struct Release {
  void operator()(NativeFont* nf) const
  {
    withdraw_private_faces(nf);
    delete nf;
  }
};

}  // namespace

int native_font_open(const char* name, int size, FontHandle* font)
{
  if (!freetype_library()) return 0;
  std::unique_ptr<NativeFont, Release> nf(new (std::nothrow) NativeFont);
  if (!nf) return 0;
  std::string face_name = name;
  if (is_linked_file_name(name) && !add_linked_face(name, nf.get(), &face_name)) return 0;
  NativeFaceTry t;
  if (!gdi_font_open_by_name(face_name.c_str(), size, font->usepoints, &nf->styles[NATIVE_REGULAR], &t)) return 0;
  // The other styles as the regular font's description with another slant
  // or weight.
  if (!gdi_font_create(t.face, size, t.weight, true, font->usepoints, &nf->styles[NATIVE_ITALIC]) ||
      !gdi_font_create(t.face, size, NATIVE_WEIGHT_BOLD, true, font->usepoints, &nf->styles[NATIVE_BOLD_ITALIC]) ||
      !gdi_font_create(t.face, size, NATIVE_WEIGHT_BOLD, false, font->usepoints, &nf->styles[NATIVE_BOLD]))
    return 0;
  for (NativeStyleFont& s : nf->styles) measure_space(&s);
  const NativeStyleFont& regular = nf->styles[NATIVE_REGULAR];
  font->kind = FONTKIND_NATIVE;
  font->scalable = 1;
  font->antialias = 1;
  font->size = size;
  font->height = font->unscaled_height = regular.ascent + regular.descent;
  font->baseline = font->unscaled_baseline = regular.ascent;
  text_copy_bounded(font->name, sizeof font->name, is_linked_file_name(name) ? file_part(name) : name);
  font->engine_data = nf.release();
  return 1;
}

void native_font_free(FontHandle* font)
{
  if (NativeFont* nf = native_font_data(font)) Release{}(nf);
  font->engine_data = nullptr;
}
