// JPEG compression of ARGB words into a growing memory buffer through
// libjpeg, with its error manager jumping back to the encoder. As in the
// reader, the recovery point's function keeps its state in its caller's
// record and holds no object with a destructor.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "base/mem.h"
#include "pixel/formats/jpeg_codec.h"
#include "pixel/formats/jpeg_error.h"

namespace {

constexpr size_t kWorkBufferSize = 4096;

// The compressed bytes so far. written never exceeds capacity, which keeps the subtractions in
// append from wrapping.
struct JpegOutput {
  uint8_t* buffer;
  size_t capacity;
  size_t written;
};

// pub must stay the first member, because the callbacks cast cinfo->dest back to this type.
struct JpegDestination {
  jpeg_destination_mgr pub;
  JpegOutput* out;
  JOCTET* work;
};


// Appends count bytes, doubling the buffer when they do not fit; an
// allocation failure is a libjpeg error (out of memory).
void append(j_compress_ptr cinfo, JpegOutput* out, const JOCTET* data, size_t count) {
  // Comparing with the space left avoids a sum of written and count that could overflow.
  if (count > out->capacity - out->written) {
    size_t capacity = out->capacity ? out->capacity : kWorkBufferSize;
    // With capacity 4096, written 4000 and count 4096, only 96 bytes are free; one doubling to
    // 8192 leaves 4192, which is enough.
    while (count > capacity - out->written) {
      if (capacity > SIZE_MAX / 2) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
      capacity *= 2;
    }
    auto* grown = static_cast<uint8_t*>(mem_alloc(capacity, 0));
    // The old block is still in out->buffer at this point, so the recovery path in encode can free
    // it.
    if (!grown) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    if (out->written) std::memcpy(grown, out->buffer, out->written);
    mem_free(out->buffer);
    out->buffer = grown;
    out->capacity = capacity;
  }
  std::memcpy(out->buffer + out->written, data, count);
  out->written += count;
}

void jpeg_dest_init(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<JpegDestination*>(cinfo->dest);
  // The work buffer belongs to libjpeg's image pool and goes with it, so release does not free it.
  dest->work = static_cast<JOCTET*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, kWorkBufferSize));
  dest->pub.next_output_byte = dest->work;
  dest->pub.free_in_buffer = kWorkBufferSize;
}

boolean jpeg_dest_empty(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<JpegDestination*>(cinfo->dest);
  // libjpeg calls this when the work buffer is full and expects all of it to be taken, so the full
  // size is passed rather than one worked out from free_in_buffer.
  append(cinfo, dest->out, dest->work, kWorkBufferSize);
  dest->pub.next_output_byte = dest->work;
  dest->pub.free_in_buffer = kWorkBufferSize;
  return TRUE;
}

void jpeg_dest_term(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<JpegDestination*>(cinfo->dest);
  // Only the used part is flushed: with 1000 bytes still free, 3096 of the 4096 are appended.
  append(cinfo, dest->out, dest->work, kWorkBufferSize - dest->pub.free_in_buffer);
}

struct JpegWriteState {
  jpeg_compress_struct cinfo;
  JpegErrorManager err;
  JpegOutput out;
  JSAMPLE* row;
  JpegEncoded* result;
};

// Clears the pointers after freeing, so that a repeated call does not free a block twice.
void release(JpegWriteState* st) {
  mem_free(st->out.buffer);
  mem_free(st->row);
  mem_free(st->result);
  st->out.buffer = nullptr;
  st->row = nullptr;
  st->result = nullptr;
}

int encode(JpegWriteState* st, JpegEncodeJob* job) {
  j_compress_ptr cinfo = &st->cinfo;
  cinfo->err = jpeg_error_manager_init(&st->err);
  // An error raised inside libjpeg or by append lands here and is reported as ERR_MEM. The buffers
  // are reached through st because locals changed after setjmp may be lost in the jump.
  if (setjmp(st->err.recovery)) {
    jpeg_destroy_compress(cinfo);
    release(st);
    return ERR_MEM;
  }
  jpeg_create_compress(cinfo);
  auto* dest = static_cast<JpegDestination*>((*cinfo->mem->alloc_small)(
      reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegDestination)));
  std::memset(dest, 0, sizeof *dest);
  dest->out = &st->out;
  dest->pub.init_destination = jpeg_dest_init;
  dest->pub.empty_output_buffer = jpeg_dest_empty;
  dest->pub.term_destination = jpeg_dest_term;
  cinfo->dest = &dest->pub;

  cinfo->image_width = static_cast<JDIMENSION>(job->width);
  cinfo->image_height = static_cast<JDIMENSION>(job->height);
  cinfo->input_components = 3;
  cinfo->in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first; they also set a quality, so
  // jpeg_set_quality has to follow.
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, job->quality, TRUE);
  jpeg_start_compress(cinfo, TRUE);

  const size_t width = static_cast<size_t>(job->width);
  st->row = static_cast<JSAMPLE*>(mem_alloc(width * 3, 0));
  if (!st->row) {
    jpeg_destroy_compress(cinfo);
    release(st);
    return ERR_MEM;
  }
  const auto* source = static_cast<const uint8_t*>(job->pixels);
  while (cinfo->next_scanline < cinfo->image_height) {
    // The offset is widened before the multiplication, so a tall picture does not overflow 32
    // bits.
    const uint8_t* p = source + static_cast<ptrdiff_t>(cinfo->next_scanline) * job->bytes_per_row;
    JSAMPLE* d = st->row;
    if (job->byte_order) {
      for (size_t x = 0; x < width; ++x, p += 4, d += 3) {
        d[0] = p[1];
        d[1] = p[2];
        d[2] = p[3];
      }
    } else {
      for (size_t x = 0; x < width; ++x, p += 4, d += 3) {
        // Copying the word out puts no alignment demand on the pixels. 0xFF102030 gives the
        // samples 0x10, 0x20, 0x30, and the alpha byte is dropped.
        uint32_t w;
        std::memcpy(&w, p, 4);
        d[0] = static_cast<JSAMPLE>(w >> 16);
        d[1] = static_cast<JSAMPLE>(w >> 8);
        d[2] = static_cast<JSAMPLE>(w);
      }
    }
    JSAMPROW rows[1] = {st->row};
    jpeg_write_scanlines(cinfo, rows, 1);
  }
  // Flushes the last bytes through jpeg_dest_term, so buffer and written are final only after this
  // call.
  jpeg_finish_compress(cinfo);
  jpeg_destroy_compress(cinfo);
  mem_free(st->row);
  st->row = nullptr;
  // From here the result record owns the output buffer.
  st->result->buffer = st->out.buffer;
  st->result->size = st->out.written;
  return 0;
}

}  // namespace

void image_encode_jpeg(JpegEncodeJob* job) {
  JpegWriteState st;
  std::memset(&st, 0, sizeof st);
  job->result = nullptr;
  job->buffer = nullptr;
  job->size = 0;
  // The format's own ceiling (libjpeg's JPEG_MAX_DIMENSION): a bigger
  // picture is a request the format cannot hold, not a lack of memory.
  if (job->width > JPEG_MAX_DIMENSION || job->height > JPEG_MAX_DIMENSION) {
    job->error = ERR_WRONGUSAGE;
    return;
  }
  // The first capacity is the uncompressed RGB size, 15000 bytes for 100 x 50, so append seldom
  // has to grow it.
  const size_t start = job->width > 0 && job->height > 0
                           ? static_cast<size_t>(job->width) * static_cast<size_t>(job->height) * 3
                           : 0;
  st.result = static_cast<JpegEncoded*>(mem_alloc(sizeof(JpegEncoded), 1));
  st.out.buffer = static_cast<uint8_t*>(mem_alloc(start, 0));
  if (!st.result || !st.out.buffer) {
    // One of the two allocations may have succeeded, so both are given back.
    release(&st);
    job->error = ERR_MEM;
    return;
  }
  st.out.capacity = start;
  job->error = encode(&st, job);
  // encode has already released everything, and the job's result fields keep the nulls and zero
  // set above.
  if (job->error) return;
  job->result = st.result;
  job->buffer = st.result->buffer;
  job->size = st.result->size;
}

void image_encoded_free(JpegEncoded* record) {
  if (!record) return;
  mem_free(record->buffer);
  mem_free(record);
}
