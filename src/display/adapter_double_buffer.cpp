#include "display/adapter_double_buffer.h"

#include <cstdint>

#include "display/display_adapter_ops.h"
#include "pixel/bitmap/bitmap_adapter.h"

bool adapter_offers_double_buffer()
{
  return display_adapter_active() && (display_adapter_flags() & ADAPTER_HW_DOUBLE_BUFFER);
}

ErrorCode adapter_begin_double_buffer(DisplayRecord* d)
{
  const DisplayAdapterOps* a = display_adapter_ops();
  return a && a->begin_double_buffer ? a->begin_double_buffer(d, 0) : ERR_NONE;
}

ErrorCode adapter_end_double_buffer(DisplayRecord* d)
{
  const DisplayAdapterOps* a = display_adapter_ops();
  return a && a->end_double_buffer ? a->end_double_buffer(d, 0) : ERR_NONE;
}

ErrorCode adapter_flip(DisplayRecord* d, int vsync)
{
  const DisplayAdapterOps* a = display_adapter_ops();
  const uint64_t tags[3] = {1, static_cast<uint64_t>(static_cast<int64_t>(vsync)), 0};
  return a && a->flip ? a->flip(d, tags) : ERR_NONE;
}
