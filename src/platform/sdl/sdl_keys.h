// SDL's key events in the key numbering of the translation
// (platform/window_keys.h): letters by the key's symbol (a layout's own
// letters), digits and every other key by its position, as the classic
// desktop's virtual keys are; the keypad without Num Lock as the keys it
// doubles.
#pragma once

#include <SDL.h>

#include "platform/window_keys.h"

KeyInput key_input_from_sdl(const SDL_Keysym& key, int down);
// The key's slot for KeyBatch (its scan code).
int key_slot_of(const SDL_Keysym& key);
