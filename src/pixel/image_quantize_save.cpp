/*
 * Answers every GIF save with ERR_UNIMPLCMD and ignores its arguments.
 */
#include "pixel/image_quantize_save.h"

ErrorCode image_save_gif(const char*, const uint32_t*, int, int, int32_t, int, int) { return ERR_UNIMPLCMD; }
