// Whole-degree sine and cosine times 1024, truncated toward zero from the
// exact value (sin 30 is 512, cos 120 is -512), for the shaped transition
// effects. The draw library keeps its own real-valued tables.
#pragma once

extern const int int_sin_table[360];
extern const int int_cos_table[360];
