/*
 * Translates between key texts and key codes through one name table. Script arguments go from text
 * to code, while handlers and label events go from code to text, each searching its own stretch of
 * the table. A code not found there is encoded as a character.
 */
#include "core/events/event_keys.h"

#include <cstdio>
#include <cstring>

#include "core/auxlib/auxlib.h"
#include "base/text_encoding.h"

// The order matters: kEscIndex and kLShiftIndex are positions in this table and must follow when
// an entry before them is added or moved.
const KeyName kKeyNames[KEY_NAME_COUNT] = {
    {"TAB", 272}, {"RETURN", 274}, {"ENTER", 273}, {"SPACE", 276}, {"ESC", 275}, {"UP", 256},
    {"DOWN", 257}, {"RIGHT", 258}, {"LEFT", 259}, {"HELP", 260}, {"BACKSPACE", 271},
    {"DEL", 277}, {"F1", 261}, {"F2", 262}, {"F3", 263}, {"F4", 264}, {"F5", 265}, {"F6", 266},
    {"F7", 267}, {"F8", 268}, {"F9", 269}, {"F10", 270}, {"F11", 278}, {"F12", 279},
    {"F13", 287}, {"F14", 288}, {"F15", 289}, {"F16", 290}, {"INSERT", 280}, {"HOME", 281},
    {"END", 282}, {"PAGEUP", 283}, {"PAGEDOWN", 284}, {"PRINT", 285}, {"PAUSE", 286},
    {"NP0", 291}, {"NP1", 292}, {"NP2", 293}, {"NP3", 294}, {"NP4", 295}, {"NP5", 296},
    {"NP6", 297}, {"NP7", 298}, {"NP8", 299}, {"NP9", 300}, {"NPMUL", 301}, {"NPADD", 302},
    {"NPSUB", 303}, {"NPDEC", 304}, {"NPDIV", 305}, {"LSHIFT", 306}, {"RSHIFT", 307},
    {"LALT", 308}, {"RALT", 309}, {"LCOMMAND", 310}, {"RCOMMAND", 311}, {"LCONTROL", 312},
    {"RCONTROL", 313}};

namespace {
constexpr int kEscIndex = 4;
constexpr int kLShiftIndex = 50;

void character_text(int code, char* out, size_t size)
{
  // The zeroed buffer ends the encoded text, and a code of 0 or less gives an empty string.
  char buf[8] = {};
  if (code > 0) char_encode(buf, static_cast<uint32_t>(code));
  std::snprintf(out, size, "%s", buf);
}
}  // namespace

int key_code_from_text(const char* text)
{
  if (text_compare_nocase(text, "any") == 0) return KEY_ANY;
  unsigned char c = static_cast<unsigned char>(text[0]);
  // Single characters keep their case: "a" gives 97 and "A" gives 65. A blank lies below 33, so
  // the space key has to be written as "SPACE".
  if (c >= 33 && c <= 126 && text[1] == 0) return c;
  for (const KeyName& k : kKeyNames)
    if (text_compare_nocase(text, k.name) == 0) return k.code;
  return 0;
}

int key_arg(VmState* s, int index)
{
  const char* text = arg_check_string(s, index, nullptr);
  int code = key_code_from_text(text);
  if (code == 0) arg_raise_index(s, ERR_WRONGUSAGE, index);
  return code;
}

void key_name_for_handler(int code, int raw, char* out, size_t size)
{
  // Starting at ESC skips TAB, RETURN, ENTER and SPACE, which leaves them to the switch below.
  // Code 276 thus gives "SPACE" when raw and " " otherwise.
  for (int i = raw ? 0 : kEscIndex; i < KEY_NAME_COUNT; i++) {
    if (kKeyNames[i].code == code) {
      std::snprintf(out, size, "%s", kKeyNames[i].name);
      return;
    }
  }
  if (!raw) {
    switch (code) {
      case KEY_TAB: std::snprintf(out, size, "        "); return;
      case KEY_RETURN:
      case KEY_ENTER: std::snprintf(out, size, "\n"); return;
      case KEY_SPACE: std::snprintf(out, size, " "); return;
      default: break;
    }
  }
  character_text(code, out, size);
}

void key_name_for_label(int code, char* out, size_t size)
{
  // Stops before the modifiers, so code 306 is encoded as a character and does not give "LSHIFT".
  for (int i = 0; i < kLShiftIndex; i++) {
    if (kKeyNames[i].code == code) {
      std::snprintf(out, size, "%s", kKeyNames[i].name);
      return;
    }
  }
  character_text(code, out, size);
}
