// The kind keys of TEXTOUT and PRINT layers: text, colour, style bits,
// encoding, font, alignment, margins and Print's cursor and tab stops, read
// into the text job of the working copy's tail, and written back for
// GetLayerStyle. Any change draws the text again from the job; one that
// can move line breaks or tab decisions drops those the job recorded, so
// that the new layout records them afresh.
#include <algorithm>
#include <cstring>
#include <string>

#include "base/error_text.h"
#include "base/mem.h"
#include "base/text_encoding.h"
#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/files/linked_names.h"
#include "core/vm/vm.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "layers/layer_style.h"
#include "layers/layer_style_internal.h"
#include "stdlib/string/string_chars.h"
#include "text/fonts/font_cache.h"
#include "text/fonts/font_front_end.h"
#include "text/layout/text_extent.h"
#include "text/text_layers.h"
#include "text/text_style.h"

namespace {

// A style table holds at most one stop fewer than the job.
constexpr int kTableTabStops = TEXT_TAB_STOPS - 1;

bool is_text_line(int kind) { return kind == OBJ_TEXTOUT || kind == OBJ_PRINT; }

const TextLayerState* text_state(const LayerState* st) { return reinterpret_cast<const TextLayerState*>(st); }

// The job of a layer converted into a text line: a text line's own, else
// one of the current text style with its effects on the layer (as TextOut
// makes them). Print then takes the display's cursor, margins and tab
// stops, and is placed by them alone.
ErrorCode start_job(StyleWork* w, int old_kind, TextLayerState* st)
{
  TextJob& job = st->job;
  w->object = ObjectRef{0, nullptr};
  if (is_text_line(old_kind)) {
    const TextLayerState* old = text_state(w->layer->base);
    if (!text_job_clone(old->job, &job)) return ERR_MEM;
    text_job_free_tables(&job);
    st->raw = old->raw;
  } else {
    if (!text_job_clone(text_job_make(*text_current_style(), ""), &job)) return ERR_MEM;
    pmLayer& c = w->copy;
    ShadowAttrs shadow{c.shadow_on, c.shadow_color, c.shadow_size, c.shadow_direction, c.shadow_radius,
                       c.shadow_sigma};
    BorderAttrs border{c.border_on, c.border_color, c.border_size};
    text_style_take_effects(&job.style, &shadow, &border, &c.transparency);
    c.shadow_on = shadow.on, c.shadow_color = shadow.color, c.shadow_size = shadow.size;
    c.shadow_direction = shadow.direction;
    c.border_on = border.on, c.border_color = border.color, c.border_size = border.size;
  }
  if (w->kind == OBJ_PRINT) {
    const OutputState* o = output_current();
    job.cursor_x = o->cursor_x, job.cursor_y = o->cursor_y;
    job.left_margin = o->margin_left, job.wrap = o->margin_right;
    job.tab_count = 0;
    if (const DisplayRecord* d = display_current()) {
      job.tab_count = d->tab_count;
      std::copy(d->tabs, d->tabs + d->tab_count, job.tabs);
    }
    w->cursor_given = true;
  } else {
    job.cursor_x = job.cursor_y = job.left_margin = job.wrap = job.tab_count = 0;
  }
  st->origin_x = st->head.x, st->origin_y = st->head.y;
  return ERR_NONE;
}

// A Print job moved with its layer since it was drawn is taken where the
// layer is now, so that margins, cursor and stops read and given are those
// of the picture.
void follow_layer(TextLayerState* st)
{
  text_job_shift(&st->job, int64_t{st->head.x} - st->origin_x, int64_t{st->head.y} - st->origin_y);
  st->origin_x = st->head.x, st->origin_y = st->head.y;
}

// "font", "fontsize", "fontengine" and "fontcache": any of the first three
// opens the font again through the cache, the others as the font in use.
ErrorCode font_keys(VmState* s, int index, TextStyle* style, bool* changed)
{
  FontHandle* now = text_style_font(style);
  const FontCacheEntry* e = font_cache_entry_of(now);
  std::string name = e ? e->name : now ? now->name : "";
  int size = e ? e->size : now ? now->size : 0;
  int engine = e ? e->engine : FONTENGINE_NATIVE, cache = e ? e->cache : 1, usepoints = e ? e->usepoints : 0;
  int has_name = 0, has_size = 0, has_engine = 0;
  opt_get_string(s, index, "font", &name, &has_name);
  opt_get_int(s, index, "fontsize", &size, &has_size);
  opt_get_int(s, index, "fontengine", &engine, &has_engine);
  opt_get_int(s, index, "fontcache", &cache, nullptr);
  if (!has_name && !has_size && !has_engine) return ERR_NONE;
  int linked = 0;
  if (has_name) name = applet_find_linked_file(s, name.c_str(), 1, &linked);
  FontHandle* font = nullptr;
  if (ErrorCode code = font_open_cached(name.c_str(), size, engine, cache, usepoints, linked, &font)) return code;
  if (font != now) *changed = true;
  style->font = font;
  return ERR_NONE;
}

// "tabs": up to 31 positions from index 0, kept ascending.
ErrorCode tab_keys(VmState* s, int index, TextJob* job, bool* changed)
{
  vm_push_string(s, "tabs");
  vm_get_table(s, index);
  const int table = vm_get_top(s);
  const int type = vm_type(s, table);
  ErrorCode code = ERR_NONE;
  int32_t tabs[TEXT_TAB_STOPS];
  int n = 0;
  if (type != VMAPI_TNIL && type != VMAPI_TTABLE) code = ERR_NUMTABLEARG;
  while (!code && type == VMAPI_TTABLE) {
    vm_raw_get_index(s, table, n);
    const int t = vm_type(s, -1);
    const double v = vm_to_number(s, -1);
    vm_set_top(s, table);
    if (t == VMAPI_TNIL) break;
    if (t != VMAPI_TNUMBER)
      code = ERR_NUMTABLEARG;
    else if (n == kTableTabStops)
      code = ERR_INTERNAL;
    else
      tabs[n++] = number_to_i32(v);
  }
  vm_set_top(s, table - 1);
  if (code == ERR_NUMTABLEARG) set_error_arg_string("tabs");
  if (code || type != VMAPI_TTABLE) return code;
  std::sort(tabs, tabs + n);
  if (n != job->tab_count || !std::equal(tabs, tabs + n, job->tabs)) *changed = true;
  job->tab_count = n;
  std::copy(tabs, tabs + n, job->tabs);
  return ERR_NONE;
}

// An integer key into field; *changed when it differs.
bool int_key(VmState* s, int index, const char* key, int32_t* field, bool* changed)
{
  int v = 0;
  if (!opt_get_int(s, index, key, &v, nullptr)) return false;
  if (v != *field) *changed = true;
  *field = v;
  return true;
}

}  // namespace

ErrorCode read_text_keys(VmState* s, int index, StyleWork* w, bool converted, int old_kind)
{
  auto* st = reinterpret_cast<TextLayerState*>(w->tail.get());
  TextJob& job = st->job;
  const bool print = w->kind == OBJ_PRINT;
  if (converted) {
    if (ErrorCode code = start_job(w, old_kind, st)) return code;
  } else if (print) {
    follow_layer(st);
  }
  bool look = false;    // what changes only the pixels
  bool layout = false;  // what may move line breaks and tab decisions
  std::string text;
  int has_text = 0;
  opt_get_string(s, index, "text", &text, &has_text);
  if (converted && !has_text) return ERR_MISSINGPARAMTR;
  if (has_text && (!job.text || text != job.text)) {
    auto* copy = static_cast<char*>(mem_alloc(text.size() + 1, 0));
    if (!copy) return ERR_MEM;
    std::memcpy(copy, text.c_str(), text.size() + 1);
    mem_free(const_cast<char*>(job.text));
    job.text = copy;
    layout = true;
  }
  uint32_t colour = 0;
  if (opt_get_color(s, index, "color", &colour, nullptr)) {
    // The layer's transparency is its own key.
    colour &= 0xFFFFFF;
    if (colour != job.style.colour) look = true;
    job.style.colour = colour;
  }
  uint32_t flags = static_cast<uint32_t>(job.style.flags);
  int v = 0;
  if (opt_get_int(s, index, "fontstyle", &v, nullptr))
    style_bits(static_cast<uint32_t>(v), false, &flags, &w->copy.shadow_on, &w->copy.border_on);
  if (opt_get_int(s, index, "fontstyleclear", &v, nullptr))
    style_bits(static_cast<uint32_t>(v), true, &flags, &w->copy.shadow_on, &w->copy.border_on);
  if (!flags) flags = TEXTSTYLE_NORMAL;
  if (static_cast<int32_t>(flags) != job.style.flags) layout = true;
  job.style.flags = static_cast<int32_t>(flags);
  if (int_key(s, index, "encoding", &job.encoding, &layout) && job.encoding != 0 && job.encoding != ENCODING_UTF8)
    return ERR_WRONGUSAGE;
  // A negative margin is refused, but for the one in use: a Print layer
  // moved left reads its margins back so.
  const int32_t right = job.wrap, left = job.left_margin;
  if (int_key(s, index, "rightmargin", &job.wrap, &layout) && job.wrap < 0 && job.wrap != right)
    return ERR_WRONGUSAGE;
  if (!print) {
    int_key(s, index, "align", &job.alignment, &look);
  } else {
    if (int_key(s, index, "leftmargin", &job.left_margin, &layout) && job.left_margin < 0 && job.left_margin != left)
      return ERR_WRONGUSAGE;
    const bool cx = int_key(s, index, "cursorx", &job.cursor_x, &layout);
    const bool cy = int_key(s, index, "cursory", &job.cursor_y, &layout);
    if (cx || cy) {
      if (text_cursor_is_constant(cx ? job.cursor_x : 0, cy ? job.cursor_y : 0)) return ERR_NOCOORDCST;
      w->cursor_given = true;
    }
    if (cx && (job.cursor_x < job.left_margin || job.cursor_x > job.wrap)) job.cursor_x = job.left_margin;
    if (ErrorCode code = tab_keys(s, index, &job, &layout)) return code;
  }
  if (ErrorCode code = font_keys(s, index, &job.style, &layout)) return code;
  // Refused here rather than by the drawing, when the layer has changed.
  const FontHandle* font = text_style_font(&job.style);
  if ((job.style.flags & TEXTSTYLE_ANTIALIAS) && font && !font->antialias) return ERR_ANTIALIAS;
  if (job.encoding == ENCODING_UTF8 && job.text && !utf8_validate(job.text, std::strlen(job.text), nullptr))
    return ERR_INVALIDUTF8;
  if (layout || converted) text_job_free_tables(&job);
  if (layout || look || converted) w->rerender = true;
  return ERR_NONE;
}

void push_text_style(VmState* s, const pmLayer* l)
{
  TextLayerState st = *text_state(l->base);
  if (l->kind == OBJ_PRINT) follow_layer(&st);
  const TextJob& job = st.job;
  FontHandle* font = text_style_font(&job.style);
  const FontCacheEntry* e = font_cache_entry_of(font);
  table_set_uint(s, "color", job.style.colour & 0xFFFFFF);
  table_set_int(s, "fontstyle", job.style.flags);
  table_set_int(s, "align", job.alignment);
  table_set_int(s, "leftmargin", job.left_margin);
  table_set_int(s, "rightmargin", job.wrap);
  table_set_int(s, "fontsize", font ? font->size : 0);
  table_set_int(s, "encoding", job.encoding);
  table_set_string(s, "text", job.text ? job.text : "");
  table_set_string(s, "font", e ? e->name : font ? font->name : "");
}
