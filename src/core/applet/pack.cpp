/*
 * Packs and unpacks data as an eight-byte header followed by one zlib stream, working block by
 * block through read and write callbacks. The two stream functions do the work. The buffer
 * functions wrap them, with a memory span as the source and a growing vector as the sink, and then
 * hand the caller a mem_alloc copy. No state outlives a call.
 */
#include "core/applet/pack.h"

#include <zlib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "base/mem.h"

namespace {

// Frees both blocks on every return path. Check ok() before using either, as one allocation may
// fail alone.
struct BlockBuffers {
  uint8_t* in = static_cast<uint8_t*>(mem_alloc(PAK_BLOCK, 0));
  uint8_t* out = static_cast<uint8_t*>(mem_alloc(PAK_BLOCK, 0));
  ~BlockBuffers()
  {
    mem_free(in);
    mem_free(out);
  }
  bool ok() const { return in && out; }
};

bool input_at_end(const PakInput& in) { return in.at_end ? in.at_end(in.ctx) != 0 : true; }

}  // namespace

// Call this with failures only: Z_OK would also come out as ERR_UNKNOWN.
ErrorCode zlib_error_code(int r)
{
  switch (r) {
    case Z_ERRNO: return ERR_ZLIBIO;
    case Z_STREAM_ERROR: return ERR_ZLIBSTREAM;
    case Z_DATA_ERROR: return ERR_ZLIBDATA;
    case Z_MEM_ERROR: return ERR_MEM;
    case Z_VERSION_ERROR: return ERR_ZLIBVERSION;
    default: return ERR_UNKNOWN;
  }
}

ErrorCode pak_pack_stream(const char magic[4], const PakInput& in, const PakOutput& out,
                          uint64_t* packed_size)
{
  BlockBuffers buf;
  if (!buf.ok()) return ERR_MEM;
  uint8_t header[PAK_HEADER_SIZE] = {0};
  std::memcpy(header, magic, 4);
  if (out.write(out.ctx, header, sizeof header) != sizeof header) return ERR_WRITE;
  uint64_t written = sizeof header;

  z_stream zs{};
  int r = deflateInit(&zs, Z_DEFAULT_COMPRESSION);
  if (r != Z_OK) return zlib_error_code(r);
  ErrorCode code = ERR_NONE;
  for (bool done = false; !done && code == ERR_NONE;) {
    size_t got = in.read(in.ctx, buf.in, PAK_BLOCK);
    // A full block can also be the last one. With 32768 bytes in memory, the second full read
    // already reaches the end and gets Z_FINISH.
    bool end = got < PAK_BLOCK ? true : input_at_end(in);
    // A short read before the end is a failed read, so it must not finish the stream as if the
    // input were complete.
    if (got < PAK_BLOCK && !input_at_end(in)) {
      code = ERR_READ;
      break;
    }
    zs.next_in = buf.in;
    zs.avail_in = static_cast<uInt>(got);
    int flush = end ? Z_FINISH : Z_NO_FLUSH;
    // A full output block means deflate may hold more, so it is called again. Room left over shows
    // that it has taken all the input, and only then may buf.in be refilled.
    do {
      zs.next_out = buf.out;
      zs.avail_out = PAK_BLOCK;
      r = deflate(&zs, flush);
      if (r == Z_STREAM_ERROR) {
        code = zlib_error_code(r);
        break;
      }
      size_t have = PAK_BLOCK - zs.avail_out;
      if (have && out.write(out.ctx, buf.out, have) != have) {
        code = ERR_WRITE;
        break;
      }
      written += have;
    } while (zs.avail_out == 0);
    done = end;
  }
  deflateEnd(&zs);
  // Set on success only; the count includes the header.
  if (code == ERR_NONE && packed_size) *packed_size = written;
  return code;
}

ErrorCode pak_unpack_stream(const char magic[4], const PakInput& in, const PakOutput* out,
                            void* mem, size_t mem_size, uint64_t* unpacked, uint64_t* consumed)
{
  uint8_t header[PAK_HEADER_SIZE];
  if (in.read(in.ctx, header, 4) != 4) return ERR_READ;
  if (std::memcmp(header, magic, 4) != 0) return ERR_PAKFORMAT;
  // The reserved bytes are skipped whatever they hold.
  if (in.read(in.ctx, header + 4, 4) != 4) return ERR_READ;

  BlockBuffers buf;
  if (!buf.ok()) return ERR_MEM;
  z_stream zs{};
  int r = inflateInit(&zs);
  if (r != Z_OK) return zlib_error_code(r);

  uint8_t* dst = static_cast<uint8_t*>(mem);
  uint64_t delivered = 0;
  ErrorCode code = ERR_NONE;
  bool ended = false;
  while (!ended && code == ERR_NONE) {
    size_t got = in.read(in.ctx, buf.in, PAK_BLOCK);
    if (got == 0) break;  // input ran out before the stream ended
    zs.next_in = buf.in;
    zs.avail_in = static_cast<uInt>(got);
    do {
      zs.next_out = buf.out;
      zs.avail_out = PAK_BLOCK;
      r = inflate(&zs, Z_NO_FLUSH);
      // No dictionary is ever supplied, so a stream asking for one is treated as corrupt.
      if (r == Z_NEED_DICT) r = Z_DATA_ERROR;
      if (r == Z_DATA_ERROR || r == Z_MEM_ERROR) {
        code = zlib_error_code(r);
        break;
      }
      size_t have = PAK_BLOCK - zs.avail_out;
      if (dst) {
        // With mem_size 20000, a first block of 16384 leaves room for 3616; the next block is cut
        // to that and unpacking ends. A mem_size of 0 ends on the first pass.
        size_t room = mem_size - static_cast<size_t>(delivered);
        size_t take = have < room ? have : room;
        std::memcpy(dst + delivered, buf.out, take);
        delivered += take;
        if (delivered == mem_size) {
          ended = true;
          break;
        }
      } else if (out) {
        if (have && out->write(out->ctx, buf.out, have) != have) {
          code = ERR_WRITE;
          break;
        }
        delivered += have;
      } else {
        delivered += have;
      }
      // Input after the end of the stream is ignored, so other data may follow it.
      if (r == Z_STREAM_END) {
        ended = true;
        break;
      }
      // No progress with input left and room for output: the stream is stuck.
      if (r == Z_BUF_ERROR && zs.avail_out != 0) break;
    } while (zs.avail_out == 0 || zs.avail_in != 0);
  }
  // Counts what inflate used, not what was read: the last block read may reach beyond the stream.
  // When mem fills up first, the count can stop short of the stream's end.
  uint64_t used = zs.total_in + PAK_HEADER_SIZE;
  inflateEnd(&zs);
  // Running out of input before the end mark is an error, even if some output was already
  // delivered.
  if (code == ERR_NONE && !ended) code = ERR_ZLIBDATA;
  if (consumed) *consumed = used;
  if (unpacked) *unpacked = delivered;
  return code;
}

namespace {

// Takes everything it is given, so it never causes ERR_WRITE.
struct VecSink {
  std::vector<uint8_t> data;
  static size_t write(void* ctx, const void* buf, size_t n)
  {
    auto* v = static_cast<VecSink*>(ctx);
    const auto* p = static_cast<const uint8_t*>(buf);
    v->data.insert(v->data.end(), p, p + n);
    return n;
  }
};

struct SpanSource {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  static size_t read(void* ctx, void* buf, size_t n)
  {
    auto* s = static_cast<SpanSource*>(ctx);
    // pos never passes size, so this subtraction cannot wrap.
    size_t left = s->size - s->pos;
    if (n > left) n = left;
    std::memcpy(buf, s->data + s->pos, n);
    s->pos += n;
    return n;
  }
  static int at_end(void* ctx)
  {
    auto* s = static_cast<SpanSource*>(ctx);
    return s->pos >= s->size;
  }
};

// The caller owns the copy. Empty content succeeds with a null pointer and size 0, so null alone
// does not mean failure.
ErrorCode copy_out(const std::vector<uint8_t>& v, void** data, size_t* size)
{
  *data = nullptr;
  *size = v.size();
  if (v.empty()) return ERR_NONE;
  *data = mem_alloc(v.size(), 0);
  if (!*data) return ERR_MEM;
  std::memcpy(*data, v.data(), v.size());
  return ERR_NONE;
}

}  // namespace

ErrorCode pak_pack_buffer(const char magic[4], const void* data, size_t size, void** packed,
                          size_t* packed_size)
{
  SpanSource src{static_cast<const uint8_t*>(data), size};
  VecSink sink;
  ErrorCode code = pak_pack_stream(magic, PakInput{&src, SpanSource::read, SpanSource::at_end},
                                   PakOutput{&sink, VecSink::write}, nullptr);
  // If packing fails, the caller's pointer and size are left unset.
  if (code != ERR_NONE) return code;
  return copy_out(sink.data, packed, packed_size);
}

ErrorCode pak_unpack_buffer(const char magic[4], const void* data, size_t size, void** unpacked,
                            size_t* unpacked_size, uint64_t* consumed)
{
  SpanSource src{static_cast<const uint8_t*>(data), size};
  VecSink sink;
  PakOutput out{&sink, VecSink::write};
  // consumed is passed straight through and may be set even when unpacking fails; the other two
  // outputs are written only after the whole stream has inflated.
  ErrorCode code = pak_unpack_stream(magic, PakInput{&src, SpanSource::read, SpanSource::at_end},
                                     &out, nullptr, 0, nullptr, consumed);
  if (code != ERR_NONE) return code;
  return copy_out(sink.data, unpacked, unpacked_size);
}
