// UtilityApiTable: Base64, CRC-32 and MD5 over buffers.
#include <zlib.h>

#include <cstring>

#include "base/md5.h"
#include "plugins/api/api_tables.h"
#include "stdlib/base64.h"

namespace {

int api_base64_encode(const void* source, int length, char* destination, int* out_length)
{
  if (length < 0 || !destination) return 0;
  size_t count = 0;
  ErrorCode code = base64_encode(nullptr, nullptr, reinterpret_cast<uint8_t*>(destination),
                                 static_cast<const uint8_t*>(source), static_cast<size_t>(length), &count, 1);
  if (out_length) *out_length = static_cast<int>(count);
  return code == ERR_NONE;
}

int api_base64_decode(const char* source, int length, void* destination, int* out_length)
{
  if (length < 0 || !destination) return 0;
  size_t count = 0;
  ErrorCode code = base64_decode(source, static_cast<uint8_t*>(destination), nullptr, static_cast<size_t>(length),
                                 &count);
  if (out_length) *out_length = static_cast<int>(count);
  return code == ERR_NONE;
}

uint32_t api_crc32(const void* data, int length)
{
  if (length <= 0 || !data) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(crc32(0, static_cast<const Bytef*>(data), static_cast<uInt>(length)));
}

void api_md5_hex(const void* data, int length, char* destination)
{
  if (length <= 0 || !data || !destination) return;
  md5_hex_of(data, static_cast<size_t>(length), destination);
}

const UtilityApiTable kTable = {
    .api_base64_encode = api_base64_encode,
    .api_base64_decode = api_base64_decode,
    .api_crc32 = api_crc32,
    .api_md5_hex = api_md5_hex,
    .null4 = nullptr,
};

}  // namespace

const UtilityApiTable* utility_api_table() { return &kTable; }
