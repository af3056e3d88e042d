// Key translation of the window procedure, over the key numbering of the
// classic desktop: virtual keys (letters 'A'..'Z' and digits '0'..'9' are
// their own characters) and set-1 scan codes (0x100 marks an extended key).
// The SDL layer maps its events onto KeyInput; everything here is pure.
//
// Every key message makes two passes. Pass 0 gives the raw key: the scan code
// for Shift, Ctrl, Alt and the keypad Enter, else the virtual-key table, else
// a digit or letter itself. Pass 1 gives the key: the table up to the keypad
// pairs, else the character the key types (the text input that follows the
// key in the same batch of events); a key release reuses the code its press
// had. A code below 32 makes nothing; a code of 314 and above is posted but
// has no place in the 314-byte key tables.
#pragma once

#include <cstdint>

struct DisplayWindow;

enum : int {
  VK_BACK = 8, VK_TAB = 9, VK_CLEAR = 12, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17,
  VK_MENU = 18, VK_PAUSE = 19, VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34,
  VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40,
  VK_SNAPSHOT = 44, VK_INSERT = 45, VK_DELETE = 46, VK_NUMPAD0 = 96, VK_MULTIPLY = 106,
  VK_ADD = 107, VK_SUBTRACT = 109, VK_DECIMAL = 110, VK_DIVIDE = 111, VK_F1 = 112,
  VK_F10 = 121, VK_F16 = 127,
};
constexpr int KEY_CODE_ESC = 275;
constexpr int KEY_TABLE_SIZE = 314;
// Alt+Enter's command number.
constexpr int ALT_ENTER_COMMAND = 8192;

struct KeyInput {
  int vk;     // virtual key, 0 for a key without one
  int scan;   // scan code, extended keys | 0x100
  int down;   // 1 press, 0 release
  int ctrl;   // a Ctrl key is held
  int alt;    // left Alt is held (or this is the left Alt key)
  int altgr;  // right Alt (AltGr) is held
  int shift;  // a Shift key is held
};

// Pass 0's code, 0 for none.
int key_raw_code(int vk, int scan);
// Pass 1's table code (the pairs before the keypad), 0 for none.
int key_table_code(int vk);
// A system key message: Alt without Ctrl or AltGr, or F10.
int key_is_system(const KeyInput& in);
// Alt+Enter: the press of Enter with Alt and neither Ctrl nor Shift.
int key_is_alt_enter(const KeyInput& in);
// A Ctrl shortcut press: Ctrl without Alt, AltGr or Shift; its key.
int key_ctrl_shortcut(const KeyInput& in);

// The key state of one window: a press waiting for the text it types, and
// the pass-1 code of every key that is down (by the caller's key slot).
constexpr int KEY_SLOTS = 512;
struct KeyBatch {
  int held;        // a press waits for its text
  int held_slot;
  int32_t down_code[KEY_SLOTS];
};

// One key message of the window (slot: the key's index below KEY_SLOTS, the
// same for its press and release; has_menu: the display has a menu).
// Posts the raw key, and the key unless it waits for text; sets the Ctrl+C
// and Escape flags. Main thread, display-state lock held.
void window_key_message(DisplayWindow* w, KeyBatch* b, const KeyInput& in, int slot, int has_menu);
// The text the last key typed: the held press takes its first code point;
// every printable code point is posted as a vanilla key.
void window_key_text(DisplayWindow* w, KeyBatch* b, const uint32_t* codes, int count);
// Any other event, and the end of a batch: a held press gets no key.
void window_key_flush(DisplayWindow* w, KeyBatch* b);
// Step 3 of a pass: the key table byte (codes below 314), the pending bit,
// the event (29 raw key for pass 0, 3 key for pass 1) and the Escape flag.
void window_key_post(DisplayWindow* w, int pass, int down, int code);
