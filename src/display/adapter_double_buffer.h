// The display adapter's double buffering of a display (AdapterFlags 0x40):
// the adapter keeps the hidden picture and shows it at each Flip. The
// output keeps the state (layers/double_buffer.h begins and ends it); a
// window that closes ends the adapter's double buffer and one that opens
// again begins it anew.
#pragma once

#include "base/error_codes.h"
#include "display/records.h"

struct DisplayRecord;

// The installed adapter offers hardware double buffering.
bool adapter_offers_double_buffer();
// The adapter double-buffers for the output, or did until a selection
// paused it.
inline bool adapter_double_buffers(const OutputState& o)
{
  return o.dbuf_hardware || (o.dbuf_suspended && o.dbuf_hardware_saved);
}

// The adapter's BeginDoubleBuffer, EndDoubleBuffer and Flip (tag 1 carries
// vsync) for the display; each answers the adapter's code (0 without an
// adapter or without the entry).
ErrorCode adapter_begin_double_buffer(DisplayRecord* d);
ErrorCode adapter_end_double_buffer(DisplayRecord* d);
ErrorCode adapter_flip(DisplayRecord* d, int vsync);
