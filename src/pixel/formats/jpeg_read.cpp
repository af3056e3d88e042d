// JPEG decoding through libjpeg with a source manager over the file layer or
// a memory block, and an error manager that jumps back to the reader.
//
// The recovery point is set in a function whose state lives in a record of
// its caller and that holds no object with a destructor, so that the jump
// out of libjpeg never skips one.
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "core/files/file_handle.h"
#include "base/mem.h"
#include "pixel/formats/jpeg_codec.h"
#include "pixel/formats/image_memory.h"
#include "pixel/formats/jpeg_error.h"

namespace {

// libjpeg-turbo takes its fast Huffman path only while a few kilobytes of
// input are buffered: files are read in large blocks, memory is handed over
// whole.
constexpr size_t kInputBufferSize = 65536;

struct JpegSource {
  jpeg_source_mgr pub;
  FileHandle* file;  // NULL when reading memory
  const uint8_t* memory;
  size_t memory_pos;
  size_t memory_size;
  JOCTET* buffer;  // files only
  boolean start_of_file;
};

const JOCTET kFakeEoi[2] = {0xFF, JPEG_EOI};


void jpeg_source_init(j_decompress_ptr cinfo) {
  reinterpret_cast<JpegSource*>(cinfo->src)->start_of_file = TRUE;
}

boolean jpeg_source_fill(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
  const JOCTET* data = src->buffer;
  size_t n;
  if (src->file) {
    n = vfs_read(src->file, src->buffer, kInputBufferSize);
  } else {
    data = src->memory + src->memory_pos;
    n = src->memory_size - src->memory_pos;
    src->memory_pos += n;
  }
  if (n == 0) {
    if (src->start_of_file) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    // A picture cut short decodes as far as its data goes.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->pub.next_input_byte = kFakeEoi;
    src->pub.bytes_in_buffer = 2;
  } else {
    src->pub.next_input_byte = data;
    src->pub.bytes_in_buffer = n;
  }
  src->start_of_file = FALSE;
  return TRUE;
}

void jpeg_source_skip(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  while (static_cast<size_t>(count) > src->bytes_in_buffer) {
    count -= static_cast<long>(src->bytes_in_buffer);
    src->fill_input_buffer(cinfo);
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= static_cast<size_t>(count);
}

void jpeg_source_term(j_decompress_ptr) {}

// Clears the filler bytes of a row of pixel words, four words an operation.
void clear_filler(uint32_t* p, size_t n) {
  using Words = uint32_t __attribute__((vector_size(16)));
  size_t x = 0;
  for (; x + 4 <= n; x += 4) {
    Words v;
    std::memcpy(&v, p + x, sizeof v);
    v &= 0x00FFFFFF;
    std::memcpy(p + x, &v, sizeof v);
  }
  for (; x < n; ++x) p[x] &= 0x00FFFFFF;
}

bool has_adobe_marker(j_decompress_ptr cinfo) {
  for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next)
    if (m->marker == JPEG_APP0 + 14 && m->data_length > 11 && std::memcmp(m->data, "Adobe", 5) == 0)
      return true;
  return false;
}

struct JpegReadState {
  jpeg_decompress_struct cinfo;
  JpegErrorManager err;
  const void* source;
  size_t size;
  uint32_t* pixels;
};

ErrorCode decode(JpegReadState* st, int measure_only, int* width_out, int* height_out,
                 uint32_t** pixels_out) {
  j_decompress_ptr cinfo = &st->cinfo;
  cinfo->err = jpeg_error_manager_init(&st->err);
  if (setjmp(st->err.recovery)) {
    mem_free(st->pixels);
    st->pixels = nullptr;
    jpeg_destroy_decompress(cinfo);
    return ERR_LOADPICTURE2;
  }
  jpeg_create_decompress(cinfo);
  auto* src = static_cast<JpegSource*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegSource)));
  std::memset(src, 0, sizeof *src);
  if (st->size == 0) {
    src->file = static_cast<FileHandle*>(const_cast<void*>(st->source));
    src->buffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_large)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kInputBufferSize));
  } else {
    src->memory = static_cast<const uint8_t*>(st->source);
    src->memory_size = st->size;
  }
  src->pub.init_source = jpeg_source_init;
  src->pub.fill_input_buffer = jpeg_source_fill;
  src->pub.skip_input_data = jpeg_source_skip;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = jpeg_source_term;
  cinfo->src = &src->pub;
  jpeg_save_markers(cinfo, JPEG_APP0 + 14, 256);
  jpeg_read_header(cinfo, TRUE);

  if (measure_only) {
    if (width_out) *width_out = static_cast<int>(cinfo->image_width);
    if (height_out) *height_out = static_cast<int>(cinfo->image_height);
    jpeg_destroy_decompress(cinfo);
    return 0;
  }

  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
#ifdef JCS_EXTENSIONS
  // libjpeg-turbo writes RGB straight into the pixel words; its filler byte
  // (0xFF) is cleared after each row. CMYK goes through a row buffer.
  constexpr J_COLOR_SPACE kWords = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
#else
  constexpr J_COLOR_SPACE kWords = JCS_RGB;
#endif
  cinfo->out_color_space = cmyk ? JCS_CMYK : kWords;
  jpeg_start_decompress(cinfo);
  const bool direct = kWords != JCS_RGB && cinfo->out_color_space == kWords && cinfo->output_components == 4;
  const bool rgb_out = cinfo->out_color_space == JCS_RGB && cinfo->output_components == 3;
  const bool cmyk_out = cinfo->out_color_space == JCS_CMYK && cinfo->output_components == 4;
  if (!direct && !rgb_out && !cmyk_out) {
    jpeg_destroy_decompress(cinfo);
    return ERR_LOADPICTURE2;
  }
  const int inverted = cmyk_out && has_adobe_marker(cinfo);
  const size_t width = cinfo->output_width, height = cinfo->output_height;
  JSAMPARRAY row = direct ? nullptr
                          : (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                        static_cast<JDIMENSION>(width * cinfo->output_components), 1);
  st->pixels = image_argb_alloc(int64_t(width), int64_t(height));
  if (!st->pixels) {
    jpeg_destroy_decompress(cinfo);
    return ERR_MEM;
  }
  while (cinfo->output_scanline < cinfo->output_height) {
    uint32_t* out = st->pixels + static_cast<size_t>(cinfo->output_scanline) * width;
    if (direct) {
      JSAMPROW target = reinterpret_cast<JSAMPROW>(out);
      jpeg_read_scanlines(cinfo, &target, 1);
      clear_filler(out, width);
      continue;
    }
    jpeg_read_scanlines(cinfo, row, 1);
    const JSAMPLE* s = row[0];
    if (rgb_out) {
      for (size_t x = 0; x < width; ++x, s += 3)
        out[x] = (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
    } else {
      for (size_t x = 0; x < width; ++x, s += 4) out[x] = jpeg_cmyk_to_rgb(s[0], s[1], s[2], s[3], inverted);
    }
  }
  if (width_out) *width_out = static_cast<int>(width);
  if (height_out) *height_out = static_cast<int>(height);
  jpeg_finish_decompress(cinfo);
  jpeg_destroy_decompress(cinfo);
  if (pixels_out) {
    *pixels_out = st->pixels;
  } else {
    mem_free(st->pixels);
  }
  st->pixels = nullptr;
  return 0;
}

}  // namespace

uint32_t jpeg_cmyk_to_rgb(unsigned c, unsigned m, unsigned y, unsigned k, int inverted) {
  unsigned r, g, b;
  if (inverted) {
    r = c * k / 255;
    g = m * k / 255;
    b = y * k / 255;
  } else {
    r = (255 - c) * (255 - k) / 255;
    g = (255 - m) * (255 - k) / 255;
    b = (255 - y) * (255 - k) / 255;
  }
  return (r << 16) | (g << 8) | b;
}

ErrorCode image_read_jpeg(const void* source, size_t size, int measure_only, int* width_out,
                          int* height_out, uint32_t** pixels_out) {
  JpegReadState st;
  std::memset(&st, 0, sizeof st);
  st.source = source;
  st.size = size;
  return decode(&st, measure_only, width_out, height_out, pixels_out);
}
