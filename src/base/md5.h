// The MD5 message digest (RFC 1321): a file's digest for the dos library, a
// string's for the string library, a buffer's for plug-ins.
#pragma once

#include <cstddef>
#include <cstdint>

struct Md5Context {
  uint32_t bits[2];   // message length in bits: low, high
  uint32_t state[4];
  uint8_t buffer[64];
};

void md5_init(Md5Context* context);
// A length of 0 or less adds nothing.
void md5_update(Md5Context* context, const void* bytes, int64_t length);
// Pads, appends the length and writes the 16 digest bytes.
void md5_final(Md5Context* context, uint8_t digest[16]);
// The four rounds over one 64-byte block (any alignment).
void md5_transform(Md5Context* context, const uint8_t block[64]);

// The text form: 32 lowercase hexadecimal digits and a terminator.
void md5_hex(const uint8_t digest[16], char text[33]);
// The text form of the digest of a buffer in one call.
void md5_hex_of(const void* bytes, size_t length, char text[33]);
