/*
 * Checks the size, writes the header, then converts the picture row by row through a single
 * buffer, so memory use depends on the width and not on the height. Each failure after the open
 * closes the file before returning its error code.
 */
#include "pixel/formats/bmp_write.h"

#include <cstring>

#include "core/error/error.h"
#include "core/files/file_handle.h"
#include "pixel/formats/image_input.h"
#include "pixel/formats/image_memory.h"

ErrorCode image_write_bmp(const char* name, const uint32_t* pixels, int width, int height)
{
  // Row length includes the padding: 5 pixels give 15 + 1 = 16 bytes.
  const int64_t row_bytes = bmp_row_bytes(width);
  const int64_t file_size = row_bytes * height + 54;
  if (width < 0 || height < 0 || file_size > 0xFFFFFFFFll) return ERR_WRONGUSAGE;
  FileHandle* file = vfs_open(name, VFS_WRITE | VFS_ADAPTERS, nullptr);
  if (!file) {
    set_error_arg_string(name);
    return ERR_WRITEFILE;
  }
  uint8_t header[54] = {'B', 'M'};
  store_u32le(header + 2, static_cast<uint32_t>(file_size));
  store_u32le(header + 10, 54);
  store_u32le(header + 14, 40);
  store_u32le(header + 18, static_cast<uint32_t>(width));
  store_u32le(header + 22, static_cast<uint32_t>(height));
  store_u16le(header + 26, 1);
  store_u16le(header + 28, 24);
  if (vfs_write(file, header, sizeof header) != sizeof header) {
    vfs_close(file);
    return ERR_WRITE;
  }
  // Asking for the position writes the buffered header out: when that
  // fails the disk is full, which is no lack of memory.
  const int64_t at = vfs_seek(file, 0, VFS_SEEK_CURRENT);
  if (at != 54) {
    vfs_close(file);
    return at < 0 ? ERR_WRITE : ERR_MEM;
  }
  // Must start zeroed: the loop below fills only the 3 x width colour bytes, so the padding keeps
  // the zeros from here.
  MemBlock<uint8_t> row = mem_block<uint8_t>(static_cast<size_t>(row_bytes) + 1, true);
  if (!row && row_bytes > 0) {
    vfs_close(file);
    return ERR_MEM;
  }
  for (int y = height - 1; y >= 0; y--) {
    const uint32_t* p = pixels + static_cast<size_t>(y) * width;
    uint8_t* d = row.get();
    for (int x = 0; x < width; x++) {
      *d++ = static_cast<uint8_t>(p[x]);
      *d++ = static_cast<uint8_t>(p[x] >> 8);
      *d++ = static_cast<uint8_t>(p[x] >> 16);
    }
    if (vfs_write(file, row.get(), static_cast<size_t>(row_bytes)) != static_cast<size_t>(row_bytes)) {
      vfs_close(file);
      return ERR_WRITE;
    }
  }
  // The result of closing counts too, so success is reported only once the close has worked.
  return vfs_close(file) ? ERR_NONE : ERR_CLOSEFILE;
}
