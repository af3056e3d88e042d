// CRC-32 of the ISO-HDLC family (reflected polynomial 0xEDB88320, start value
// 0xFFFFFFFF, final inversion), the same as zlib's crc32.
#pragma once

#include <cstddef>
#include <cstdint>

// Builds the table; start-up calls it once. crc32_buffer builds it on first use too.
void crc32_table_init();
uint32_t crc32_buffer(const void* bytes, size_t length);
// Continues a CRC over more bytes: crc32_update(crc32_buffer(a), b) == CRC of a+b.
uint32_t crc32_update(uint32_t crc, const void* bytes, size_t length);
