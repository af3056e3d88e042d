/*
 * Translates SDL key events into KeyInput records with virtual keys. key_input_from_sdl takes the
 * key and scan code from virtual_key and adds the modifier states. virtual_key tries letters,
 * digits and function keys before the two tables, and the first match wins. key_slot_of stands
 * apart: it numbers the physical key, whatever the layout or modifiers.
 */
#include "platform/sdl/sdl_keys.h"

namespace {

struct ScanKey {
  SDL_Scancode scancode;
  // The 0x100 bit separates keys that share a low byte: the right arrow's 333 is 256 + 77, and 77
  // alone is the keypad's 6.
  int vk, scan;
};

// Keys whose virtual key does not depend on the layout, with the scan codes
// the modifier rule needs (extended keys | 0x100).
constexpr ScanKey kScanKeys[] = {
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 14},  {SDL_SCANCODE_TAB, VK_TAB, 15},
    {SDL_SCANCODE_RETURN, VK_RETURN, 28},   {SDL_SCANCODE_KP_ENTER, VK_RETURN, 284},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 1},    {SDL_SCANCODE_SPACE, VK_SPACE, 57},
    {SDL_SCANCODE_DELETE, VK_DELETE, 339},  {SDL_SCANCODE_UP, VK_UP, 328},
    {SDL_SCANCODE_DOWN, VK_DOWN, 336},      {SDL_SCANCODE_RIGHT, VK_RIGHT, 333},
    {SDL_SCANCODE_LEFT, VK_LEFT, 331},      {SDL_SCANCODE_INSERT, VK_INSERT, 338},
    {SDL_SCANCODE_HOME, VK_HOME, 327},      {SDL_SCANCODE_END, VK_END, 335},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 329},   {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 337},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 311}, {SDL_SCANCODE_PAUSE, VK_PAUSE, 69},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, 42},    {SDL_SCANCODE_RSHIFT, VK_SHIFT, 54},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, 29},   {SDL_SCANCODE_RCTRL, VK_CONTROL, 285},
    {SDL_SCANCODE_LALT, VK_MENU, 56},       {SDL_SCANCODE_RALT, VK_MENU, 312},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 55}, {SDL_SCANCODE_KP_PLUS, VK_ADD, 78},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 74}, {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 309},
};

// The keypad's digit keys and its decimal point: with Num Lock the digits,
// without it the keys they double.
struct PadKey {
  SDL_Scancode scancode;
  int with_lock, without_lock, scan;
};
constexpr PadKey kPadKeys[] = {
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, VK_INSERT, 82},      {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, VK_END, 79},
    {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2, VK_DOWN, 80},    {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3, VK_NEXT, 81},
    {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, VK_LEFT, 75},    {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5, VK_CLEAR, 76},
    {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6, VK_RIGHT, 77},   {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, VK_HOME, 71},
    {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8, VK_UP, 72},      {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, VK_PRIOR, 73},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, VK_DELETE, 83},
};

// *scan is nonzero only for keys found in the tables; letters, digits, function keys and unknown
// keys leave it 0.
int virtual_key(const SDL_Keysym& key, int* scan)
{
  SDL_Scancode sc = key.scancode;
  *scan = 0;
  // Goes by symbol, so letters follow the layout: on a French keyboard the key in the US Q
  // position gives 'A'.
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return 'A' + (key.sym - SDLK_a);
  // A layout without Latin letters keeps the letters of the key positions.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z && (key.sym >= 0x80 || key.sym == SDLK_UNKNOWN))
    return 'A' + (sc - SDL_SCANCODE_A);
  // Goes by position, so the digit row gives digits even where the layout puts other characters
  // there unshifted. SDL numbers 0 after 9, hence its separate test.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc == SDL_SCANCODE_0) return '0';
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
  // SDL's scan code for F13 does not follow F12 directly, so this range needs its own base.
  if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F16) return VK_F1 + 12 + (sc - SDL_SCANCODE_F13);
  for (const PadKey& p : kPadKeys) {
    if (p.scancode != sc) continue;
    *scan = p.scan;
    // Num Lock changes the virtual key but not the scan code: keypad 4 is VK_NUMPAD0 + 4 or
    // VK_LEFT, with 75 both times.
    return (key.mod & KMOD_NUM) ? p.with_lock : p.without_lock;
  }
  for (const ScanKey& k : kScanKeys) {
    if (k.scancode != sc) continue;
    *scan = k.scan;
    return k.vk;
  }
  return 0;
}

}  // namespace

KeyInput key_input_from_sdl(const SDL_Keysym& key, int down)
{
  KeyInput in{};
  in.vk = virtual_key(key, &in.scan);
  in.down = down;
  in.ctrl = (key.mod & KMOD_CTRL) != 0;
  // The scan code test makes the right Alt key's own event count, on press and release alike,
  // whatever key.mod holds. The next line does the same for left Alt.
  in.altgr = (key.mod & (KMOD_RALT | KMOD_MODE)) != 0 || key.scancode == SDL_SCANCODE_RALT;
  in.alt = (key.mod & KMOD_LALT) != 0 || key.scancode == SDL_SCANCODE_LALT;
  in.shift = (key.mod & KMOD_SHIFT) != 0;
  return in;
}

int key_slot_of(const SDL_Keysym& key)
{
  // Codes outside 0 to KEY_SLOTS - 1 give -1, which must be checked before the result is used as
  // an index.
  int slot = static_cast<int>(key.scancode);
  return slot >= 0 && slot < KEY_SLOTS ? slot : -1;
}
