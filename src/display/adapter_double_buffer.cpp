/*
 * Passes double-buffer requests for one display to the installed adapter, using the handle in its
 * record, and returns the adapter's code.
 */
#include "display/adapter_double_buffer.h"

#include <cstdint>

#include "display/display_adapter_ops.h"
#include "display/display_record.h"
#include "pixel/bitmap/bitmap_adapter.h"

bool adapter_offers_double_buffer() { return display_adapter_claims(ADAPTER_HW_DOUBLE_BUFFER); }

ErrorCode adapter_begin_double_buffer(DisplayRecord* d)
{
  return adapter_call(&DisplayAdapterOps::BeginDoubleBuffer, d->ev.handle, static_cast<const PluginTagItem*>(nullptr));
}

ErrorCode adapter_end_double_buffer(DisplayRecord* d)
{
  return adapter_call(&DisplayAdapterOps::EndDoubleBuffer, d->ev.handle, static_cast<const PluginTagItem*>(nullptr));
}

ErrorCode adapter_flip(DisplayRecord* d, int vsync)
{
  // Widening through int64_t keeps the sign of a negative vsync; the zero entry ends the list.
  const PluginTagItem tags[] = {{1, 0, {static_cast<uint64_t>(static_cast<int64_t>(vsync))}}, {0, 0, {0}}};
  return adapter_call(&DisplayAdapterOps::Flip, d->ev.handle, tags);
}
