// Key names and key arguments of the event commands.
#pragma once

#include <cstddef>

struct VmState;

struct KeyName {
  const char* name;
  int code;
};
constexpr int KEY_NAME_COUNT = 58;
extern const KeyName kKeyNames[KEY_NAME_COUNT];

enum : int {
  KEY_BACKSPACE = 271, KEY_TAB = 272, KEY_ENTER = 273, KEY_RETURN = 274, KEY_ESC = 275, KEY_SPACE = 276,
  KEY_LSHIFT = 306, KEY_RCONTROL = 313,
};
constexpr int KEY_ANY = -1;

// The code of a key text: "any" gives KEY_ANY, a visible ASCII character its
// code, else a KeyNameTable name (any case); 0 when the text names no key.
int key_code_from_text(const char* text);
// The key argument at index (raises ERR_WRONGUSAGE for an unknown key).
int key_arg(VmState* s, int index);
// The name handed to key handlers: raw 0 searches from ESC (TAB becomes eight
// spaces, RETURN and ENTER "\n", SPACE " "); raw 1 the whole table. Codes
// outside the table give the character in the current text mode.
void key_name_for_handler(int code, int raw, char* out, size_t size);
// The name that label events compare: table names before LSHIFT, else the character.
void key_name_for_label(int code, char* out, size_t size);
