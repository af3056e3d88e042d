/*
 * Whether pixels is NULL alone decides the result; no state is kept.
 */
#include "platform/tray.h"

ErrorCode set_tray_icon(const uint32_t* pixels, int, int, const char*)
{
  return pixels ? ERR_ADDAPPICON : ERR_NONE;
}
