// Buffered byte input for the picture decoders.
#include "pixel/formats/image_input.h"

#include <algorithm>
#include <cstring>

#include "core/files/file_handle.h"

namespace {

// Serves small reads from a 4096-byte window over the file, described by base, pos and len. The
// logical position is base + pos, while the file itself stands at the window's end, so every path
// that drops or replaces the window must move base along. image_input_init comes first, and
// image_input_release must run before other code reads the file directly.
bool refill(ImageInput* in) {
  in->base += static_cast<int64_t>(in->len);
  in->pos = 0;
  size_t want = sizeof in->buf;
  if (in->budget > 0) {
    // A budget of 5000 gives reads of 4096 and 904 bytes; after that it is 0 and refills are full
    // size again.
    want = static_cast<size_t>(std::min<uint64_t>(in->budget, want));
    in->budget -= want;
  }
  in->len = vfs_read(in->file, in->buf, want);
  return in->len > 0;
}

}  // namespace

void image_input_init(ImageInput* in, FileHandle* file, uint64_t budget) {
  in->file = file;
  in->base = vfs_seek(file, 0, VFS_SEEK_CURRENT);
  if (in->base < 0) in->base = 0;
  in->pos = in->len = 0;
  in->budget = budget;
}

void image_input_release(ImageInput* in) {
  if (in->pos < in->len) vfs_seek(in->file, image_input_tell(in), VFS_SEEK_BEGINNING);
  // The position must be taken before pos and len are cleared, since it is computed from them.
  in->base = image_input_tell(in);
  in->pos = in->len = 0;
}

int image_input_byte(ImageInput* in) {
  if (in->pos >= in->len && !refill(in)) return -1;
  return in->buf[in->pos++];
}

size_t image_input_read(ImageInput* in, void* out, size_t count) {
  auto* dst = static_cast<uint8_t*>(out);
  size_t done = 0;
  while (done < count) {
    if (in->pos >= in->len) {
      // Large reads bypass the buffer once it is drained.
      if (count - done >= sizeof in->buf && in->budget == 0) {
        // The drained window is counted first, then the bytes that went straight to the caller, so
        // base again matches the file.
        in->base += static_cast<int64_t>(in->len);
        in->pos = in->len = 0;
        const size_t n = vfs_read(in->file, dst + done, count - done);
        in->base += static_cast<int64_t>(n);
        return done + n;
      }
      if (!refill(in)) break;
    }
    const size_t n = std::min(count - done, in->len - in->pos);
    std::memcpy(dst + done, in->buf + in->pos, n);
    in->pos += n;
    done += n;
  }
  return done;
}

bool image_input_skip(ImageInput* in, uint64_t count) {
  const size_t here = in->len - in->pos;
  if (count <= here) {
    in->pos += static_cast<size_t>(count);
    return true;
  }
  const int64_t target = image_input_tell(in) + static_cast<int64_t>(count);
  if (target < 0) return false;
  if (!image_input_seek(in, target)) return false;
  // The file may end before the target: the next read tells.
  const int64_t size = vfs_size(in->file);
  return size < 0 || target <= size;
}

int64_t image_input_tell(const ImageInput* in) { return in->base + static_cast<int64_t>(in->pos); }

bool image_input_seek(ImageInput* in, int64_t position) {
  // The window's end counts as inside: the file already stands there, and the next read refills.
  if (position >= in->base && position <= in->base + static_cast<int64_t>(in->len)) {
    in->pos = static_cast<size_t>(position - in->base);
    return true;
  }
  in->pos = in->len = 0;
  // The budget was counted from the old position and means nothing at the new one.
  in->budget = 0;
  if (vfs_seek(in->file, position, VFS_SEEK_BEGINNING) < 0) {
    // After a failed seek, base follows wherever the file really stands.
    in->base = vfs_seek(in->file, 0, VFS_SEEK_CURRENT);
    return false;
  }
  in->base = position;
  return true;
}

bool image_input_u16be(ImageInput* in, uint32_t* value) {
  uint8_t b[2];
  const bool ok = image_input_read(in, b, 2) == 2;
  *value = ok ? load_u16be(b) : 0;
  return ok;
}

bool image_input_u32be(ImageInput* in, uint32_t* value) {
  uint8_t b[4];
  const bool ok = image_input_read(in, b, 4) == 4;
  *value = ok ? load_u32be(b) : 0;
  return ok;
}

// Goes straight to the file, past any ImageInput window on it.
bool image_read_exact(FileHandle* file, void* out, size_t count) {
  return vfs_read(file, out, count) == count;
}
