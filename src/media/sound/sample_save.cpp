/*
 * Writes a sample to a file, either as RIFF WAVE or through the installed saver hook. For WAVE the
 * data are first brought to plain PCM, then save_beside calls write_wave with the name to write
 * under. For any other format a SampleSaverRecord describing the unconverted data is filled and
 * passed to the hook.
 */
#include "media/sound/sample_save.h"

#include <cstring>
#include <memory>

#include "base/error_text.h"
#include "base/mem.h"
#include "core/files/file_handle.h"
#include "core/files/save_beside.h"
#include "media/sound/sample_data.h"
#include "media/sound/sound_stream.h"

namespace {

SampleSaverHook g_saver = nullptr;

constexpr size_t kWaveHeader = 44;

// Shifting fixes the little-endian order RIFF needs on any host: 300 is stored as 2C 01 00 00.
void put_u32(uint8_t* p, uint32_t v)
{
  for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put_u16(uint8_t* p, uint16_t v)
{
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void wave_header(uint8_t* h, uint32_t length, uint32_t padded, int32_t channels, int32_t bits, int32_t frequency)
{
  const uint32_t block = static_cast<uint32_t>(bits * channels / 8);
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes but counts the padding, while the data chunk
  // carries the unpadded length. For 5 bytes of PCM, padded is 8, this field is 44 and the file
  // has 52 bytes.
  put_u32(h + 4, padded + 36);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put_u32(h + 16, 16);
  put_u16(h + 20, 1);
  put_u16(h + 22, static_cast<uint16_t>(channels));
  // The rate comes from the record's pitch, not from the frequency kept in its SampleData.
  put_u32(h + 24, static_cast<uint32_t>(frequency));
  put_u32(h + 28, block * static_cast<uint32_t>(frequency));
  put_u16(h + 32, static_cast<uint16_t>(block));
  put_u16(h + 34, static_cast<uint16_t>(bits));
  std::memcpy(h + 36, "data", 4);
  put_u32(h + 40, length);
}

struct MemFree {
  void operator()(void* p) const { mem_free(p); }
};

// The header, the PCM as WAVE keeps it (unsigned 8-bit, little-endian
// 16-bit) and the padding to a multiple of 4, every write checked.
ErrorCode write_wave(const SampleRecord* r, const uint8_t* pcm, uint32_t length, const char* name)
{
  const SampleData* d = r->data;
  const uint32_t padded = (length + 3) & ~3u;
  uint8_t header[kWaveHeader];
  wave_header(header, length, padded, d->channels, d->bits, r->pitch);
  FileHandle* f = vfs_open(name, VFS_WRITE | VFS_ADAPTERS, nullptr);
  if (!f) {
    set_error_arg_string(name);
    return ERR_WRITEFILE;
  }
  const uint8_t zeros[4] = {};
  ErrorCode code = ERR_NONE;
  // The first failed write skips the others, yet the file is still closed below, and a close error
  // is reported only when no write failed before it.
  if (vfs_write(f, header, kWaveHeader) != kWaveHeader || vfs_write(f, pcm, length) != length ||
      vfs_write(f, zeros, padded - length) != padded - length)
    code = ERR_WRITE;
  if (!vfs_close(f) && !code) code = ERR_CLOSEFILE;
  return code;
}

ErrorCode save_wave(const SampleRecord* r, const char* file)
{
  const SampleData* d = r->data;
  const uint32_t length = static_cast<uint32_t>(r->length);
  uint8_t* converted = nullptr;
  const uint8_t* pcm = sample_plain_pcm(d, &converted);
  // Must outlive the save_beside call, since pcm may point into this copy.
  std::unique_ptr<uint8_t, MemFree> copy(converted);
  if (!pcm) return ERR_MEM;
  return save_beside(file, [&](const char* name) { return write_wave(r, pcm, length, name); });
}

}  // namespace

void sample_set_saver_hook(SampleSaverHook hook) { g_saver = hook; }

ErrorCode sample_save(const SampleRecord* r, const char* file, int32_t format)
{
  if (format == SMPFMT_WAVE) return save_wave(r, file);
  const SampleData* d = r->data;
  SampleSaverRecord record{};
  record.data = d->data;
  record.length = r->length;
  record.frames = d->frames;
  record.channels = d->channels;
  record.bits = d->bits;
  record.frequency = r->pitch;
  // Signedness is taken from the record's format but byte order from the data's flags, because
  // SampleFormat cannot express big-endian.
  record.flags = (r->format == SAMPLEFMT_MONO8U || r->format == SAMPLEFMT_STEREO8U ? 0u : 2u) |
                 (d->flags & STREAMFLAG_BIG_ENDIAN ? 1u : 0u);
  record.format = format;
  ErrorCode code = ERR_UNKNOWNSMPOUT;
  if (g_saver && g_saver(file, &record, &code)) return code;
  return ERR_UNKNOWNSMPOUT;
}
