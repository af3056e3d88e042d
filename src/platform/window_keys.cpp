/*
 * Each key message is posted as a raw key first; then it is either dropped as a system key or
 * Ctrl+C, posted as a key from the table, or held in the KeyBatch until its text arrives.
 * window_key_text completes a held press, and window_key_flush gives it up. The batch also
 * remembers per slot which code a press produced, so that the release can repeat it. Callers
 * therefore pass the same batch to all three calls, in the order the events came.
 */
#include "platform/window_keys.h"

#include "base/text_encoding.h"
#include "platform/display_window.h"
#include "platform/window_sink.h"

namespace {

struct Pair {
  int vk, code;
};

// Searched in order, the first match wins. Ordinary keys stop at the keypad
// pairs (from virtual key 96): those serve raw keys only.
constexpr Pair kVkTable[] = {
    {8, 271},   {9, 272},   {13, 274},  {27, 275},  {32, 276},  {46, 277},  {38, 256},  {40, 257},
    {39, 258},  {37, 259},  {112, 261}, {113, 262}, {114, 263}, {115, 264}, {116, 265}, {117, 266},
    {118, 267}, {119, 268}, {120, 269}, {121, 270}, {122, 278}, {123, 279}, {124, 287}, {125, 288},
    {126, 289}, {127, 290}, {45, 280},  {36, 281},  {35, 282},  {33, 283},  {34, 284},  {44, 285},
    {19, 286},  {96, 291},  {97, 292},  {98, 293},  {99, 294},  {100, 295}, {101, 296}, {102, 297},
    {103, 298}, {104, 299}, {105, 300}, {106, 301}, {107, 302}, {109, 303}, {110, 304}, {111, 305},
};
static_assert(sizeof kVkTable / sizeof kVkTable[0] == 48, "48 pairs");

// Shift, Ctrl, Alt and Enter by scan code.
constexpr Pair kScanTable[] = {
    {29, 312}, {42, 306}, {54, 307}, {56, 308}, {284, 273}, {285, 313}, {312, 309},
};

int table_lookup(int vk, bool ordinary)
{
  for (const Pair& p : kVkTable) {
    // The break relies on the 96 pair standing first among the keypad pairs. Key 97 gives 292 as a
    // raw key, but 0 here, so its press waits for text.
    if (ordinary && p.vk == VK_NUMPAD0) break;
    if (p.vk == vk) return p.code;
  }
  return 0;
}

bool in_slot_range(int slot) { return slot >= 0 && slot < KEY_SLOTS; }

}  // namespace

int key_raw_code(int vk, int scan)
{
  // The scan code tells apart keys that share a virtual key: Enter with scan 284 gives 273, while
  // scan 28 has no pair here and falls through to 274 from the main table.
  if (vk == VK_RETURN || (vk >= VK_SHIFT && vk <= VK_MENU)) {
    for (const Pair& p : kScanTable)
      if (p.vk == scan) return p.code;
  }
  if (int code = table_lookup(vk, false)) return code;
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return vk;
  return 0;
}

int key_table_code(int vk) { return table_lookup(vk, true); }

int key_is_system(const KeyInput& in)
{
  return in.vk == VK_F10 || (in.alt && !in.ctrl && !in.altgr);
}

int key_is_alt_enter(const KeyInput& in)
{
  return in.down && in.vk == VK_RETURN && in.alt && !in.ctrl && !in.altgr && !in.shift;
}

int key_ctrl_shortcut(const KeyInput& in)
{
  if (!in.down || !in.ctrl || in.alt || in.altgr || in.shift) return 0;
  return in.vk;
}

void window_key_post(DisplayWindow* w, int pass, int down, int code)
{
  // This also swallows code 0, so callers may pass "no code" without checking.
  if (code < 32) return;
  if (code < KEY_TABLE_SIZE) {
    uint8_t* table = pass ? w->key_states : w->raw_key_states;
    table[code] = down ? 1 : 0;
    w->pending |= WINDOW_PENDING_KEYS;
  }
  window_post(w, pass ? WEV_KEY : WEV_RAW_KEY, down ? 1 : 0, 0, code);
  if (code == KEY_CODE_ESC) w->escape_pressed = 1;
}

void window_key_message(DisplayWindow* w, KeyBatch* b, const KeyInput& in, int slot, int has_menu)
{
  // A press still held from an earlier message must go first, or the next text would be credited
  // to the wrong key.
  window_key_flush(w, b);
  window_key_post(w, 0, in.down, key_raw_code(in.vk, in.scan));
  if (key_is_system(in)) {
    // With a menu the system keys belong to it; Alt alone does nothing more;
    // only F10 goes on to pass 1.
    if (has_menu || in.vk != VK_F10) return;
  } else if (in.ctrl && !in.altgr && in.vk == 'C') {
    w->ctrlc_pressed = 1;
    return;
  }
  int code = key_table_code(in.vk);
  bool slotted = in_slot_range(slot);
  if (in.down) {
    if (!code) {
      b->held = 1;  // the text that follows in this batch names the key
      b->held_slot = slot;
      return;
    }
    if (slotted) b->down_code[slot] = code;
  } else {
    // A letter has no table code at release either, so the code its press stored is used. Clearing
    // the slot afterwards makes a second release post nothing in pass 1.
    if (!code && slotted) code = b->down_code[slot];
    if (slotted) b->down_code[slot] = 0;
  }
  window_key_post(w, 1, in.down, code);
}

void window_key_text(DisplayWindow* w, KeyBatch* b, const uint32_t* codes, int count)
{
  if (b->held) {
    b->held = 0;
    // For 'a' the text is 97: the slot stores 97, a key event with 97 is posted, and the loop
    // below adds the vanilla key 97. Empty text gives code 0, which posts no key.
    int code = count > 0 ? static_cast<int>(codes[0]) : 0;
    if (in_slot_range(b->held_slot)) b->down_code[b->held_slot] = code;
    window_key_post(w, 1, 1, code);
  }
  for (int i = 0; i < count; i++)
    if (unicode_isprint(codes[i])) window_post(w, WEV_VANILLA_KEY, 0, 0, static_cast<int32_t>(codes[i]));
}

void window_key_flush(DisplayWindow*, KeyBatch* b)
{
  if (!b->held) return;
  b->held = 0;
  // With the slot at 0, the release of this key finds no code and stays silent in pass 1, as its
  // press did.
  if (in_slot_range(b->held_slot)) b->down_code[b->held_slot] = 0;
}
