/*
 * Turns one bracketed tag into a change of a text style. text_parse_tag reads the name, works on a
 * copy of the style, and writes the copy and the tag's length back only once the closing bracket
 * is seen, so a failed tag leaves both outputs as they were. The value readers take the read
 * position by reference and move it past what they consume. The colour stack outlives a single
 * tag: an opening colour tag pushes the colour it replaces, and a closing one takes it back.
 */
#include "text/layout/text_tags.h"

#include "core/applet/parse_number.h"
#include "core/args/command_args.h"
#include "core/args/number_convert.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

const char* skip_blanks(const char* p)
{
  while (is_blank(*p)) p++;
  return p;
}

// The name of length n begins with the word.
bool starts_with(const char* name, size_t n, const char* word)
{
  // Longer names pass too: "colors" counts as "color", while "col" fails when i reaches n. The
  // word has to be in lower case, since only the name is folded.
  size_t i = 0;
  for (; word[i]; i++)
    if (i >= n || lower(name[i]) != word[i]) return false;
  return true;
}

ErrorCode read_value(VmState* vm, const char*& p, double* out)
{
  if (*p == '#') {
    int used = 0;
    const char* text = nullptr;
    double number = 0;
    if (ErrorCode code = constant_parse_ref(vm, p, &used, &text, &number)) return code;
    if (text) return ERR_VALUEEXPECTED;  // a string constant
    p += used;
    *out = number;
    return ERR_NONE;
  }
  if (*p == '"') return ERR_VALUEEXPECTED;
  int used = 0, error = 0;
  const double number = parse_number(p, &used, &error);
  if (error) return static_cast<ErrorCode>(error);
  p += used;
  *out = number;
  return ERR_NONE;
}

// Up to most comma-separated values after '='; *count gets how many.
ErrorCode read_values(VmState* vm, const char*& p, double* values, int most, int* count)
{
  *count = 0;
  p = skip_blanks(p);
  while (true) {
    if (ErrorCode code = read_value(vm, p, &values[*count])) return code;
    ++*count;
    p = skip_blanks(p);
    // A comma after the last allowed value is left unread, so the caller trips over it:
    // "[color=5,6]" stops at the comma and ends as ERR_SQBRACKETCLOSE.
    if (*p != ',' || *count == most) return ERR_NONE;
    p = skip_blanks(p + 1);
  }
}

// The "=c,s[,d]" of a shadow or edge tag, when there is one: colour, size
// and, for the shadow, the direction. false in *given without values.
ErrorCode read_effect(VmState* vm, const char*& p, int most, uint32_t* colour, int32_t* size, int32_t* direction,
                      bool* given)
{
  // q looks ahead so that p moves only when there is a '='; without one the colour and size
  // already in the style stay in force.
  const char* q = skip_blanks(p);
  *given = *q == '=';
  if (!*given) return ERR_NONE;
  p = q + 1;
  double v[3] = {};
  int count = 0;
  if (ErrorCode code = read_values(vm, p, v, most, &count)) return code;
  *colour = number_to_u32(v[0]);
  if (count > 1) *size = number_to_i32(v[1]);
  // Reached only with three values, so the edge call, which allows two, can pass a null direction.
  // The mask keeps the low eight bits: 260 becomes 4.
  if (count > 2) *direction = number_to_i32(v[2]) & 255;
  return ERR_NONE;
}

}  // namespace

bool text_style_equal(const TextStyle& a, const TextStyle& b)
{
  // Effect values count even while their flag is off, so two styles that differ only in an unused
  // shadow colour are unequal.
  return a.flags == b.flags && a.colour == b.colour && a.shadow_colour == b.shadow_colour &&
         a.edge_colour == b.edge_colour && a.shadow_size == b.shadow_size &&
         a.shadow_direction == b.shadow_direction && a.edge_size == b.edge_size;
}

ErrorCode text_parse_tag(VmState* vm, const char* text, TextStyle* style, std::vector<uint32_t>* colours, int* used)
{
  const char* p = skip_blanks(text + 1);
  const bool closing = *p == '/';
  if (closing) p = skip_blanks(p + 1);
  const char* name = p;
  while (is_letter(*p)) p++;
  const size_t n = static_cast<size_t>(p - name);
  TextStyle s = *style;
  int32_t bit = 0;
  if (n == 1) {
    switch (lower(*name)) {
      case 'b': bit = TEXTSTYLE_BOLD; break;
      case 'i': bit = TEXTSTYLE_ITALIC; break;
      case 'u': bit = TEXTSTYLE_UNDERLINED; break;
      default: break;
    }
  }
  bool pushed = false;
  if (bit) {
    // "[b=1]" is refused as an unknown tag. The terminating zero is let through here so that the
    // check at the end can report the missing bracket.
    if (*p != ']' && *p != 0 && !is_blank(*p)) return ERR_UNKTEXTFMT;
    s.flags = closing ? s.flags & ~bit : s.flags | bit;
  } else if (starts_with(name, n, "color")) {
    if (closing) {
      if (colours->empty()) return ERR_TEXTSYNTAX;
      s.colour = colours->back();
      colours->pop_back();
    } else {
      p = skip_blanks(p);
      if (*p != '=') return ERR_TEXTARG;
      p++;
      double v = 0;
      int count = 0;
      if (ErrorCode code = read_values(vm, p, &v, 1, &count)) return code;
      // Pushed only after the value was read, so a bad value leaves the stack alone; pushed lets
      // the bracket check take the entry off again.
      colours->push_back(s.colour);
      pushed = true;
      s.colour = number_to_u32(v);
    }
  } else if (starts_with(name, n, "shadow") || starts_with(name, n, "edge")) {
    const bool shadow = lower(*name) == 's';
    const int32_t flag = shadow ? TEXTSTYLE_SHADOW : TEXTSTYLE_EDGE;
    if (closing) {
      s.flags &= ~flag;
    } else {
      s.flags |= flag;
      bool given = false;
      ErrorCode code = shadow ? read_effect(vm, p, 3, &s.shadow_colour, &s.shadow_size, &s.shadow_direction, &given)
                              : read_effect(vm, p, 2, &s.edge_colour, &s.edge_size, nullptr, &given);
      if (code) return code;
      const int32_t size = shadow ? s.shadow_size : s.edge_size;
      // With just a colour given, the size checked is the one the style already had.
      if (given && (size < 1 || size > (shadow ? 64 : 8))) return ERR_WRONGUSAGE;
    }
  } else {
    return ERR_UNKTEXTFMT;
  }
  p = skip_blanks(p);
  if (*p != ']') {
    if (pushed) colours->pop_back();
    return ERR_SQBRACKETCLOSE;
  }
  *used = static_cast<int>(p + 1 - text);
  *style = s;
  return ERR_NONE;
}
