#include "base/md5.h"

#include <cstring>

namespace {

constexpr uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// The sine-derived constants of RFC 1321.
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

}  // namespace

void md5_init(Md5Context* c)
{
  c->bits[0] = c->bits[1] = 0;
  c->state[0] = 0x67452301;
  c->state[1] = 0xefcdab89;
  c->state[2] = 0x98badcfe;
  c->state[3] = 0x10325476;
}

// One step of a round: a = b + ((a + f(b, c, d) + x[k] + t) <<< r).
#define MD5_STEP(f, a, b, c, d, k, t, r) \
  a += f(b, c, d) + x[k] + (t);          \
  a = rotl(a, r) + b;
#define MD5_F(b, c, d) ((d) ^ ((b) & ((c) ^ (d))))
#define MD5_G(b, c, d) ((c) ^ ((d) & ((b) ^ (c))))
#define MD5_H(b, c, d) ((b) ^ (c) ^ (d))
#define MD5_I(b, c, d) ((c) ^ ((b) | ~(d)))

void md5_transform(Md5Context* ctx, const uint8_t block[64])
{
  uint32_t x[16];
  for (int i = 0; i < 16; i++)  // little-endian words, byte by byte: any alignment
    x[i] = uint32_t(block[4 * i]) | (uint32_t(block[4 * i + 1]) << 8) |
           (uint32_t(block[4 * i + 2]) << 16) | (uint32_t(block[4 * i + 3]) << 24);
  uint32_t a = ctx->state[0], b = ctx->state[1], c = ctx->state[2], d = ctx->state[3];
#pragma GCC unroll 4
  for (int i = 0; i < 16; i += 4) {
    MD5_STEP(MD5_F, a, b, c, d, i, kSine[i], 7)
    MD5_STEP(MD5_F, d, a, b, c, i + 1, kSine[i + 1], 12)
    MD5_STEP(MD5_F, c, d, a, b, i + 2, kSine[i + 2], 17)
    MD5_STEP(MD5_F, b, c, d, a, i + 3, kSine[i + 3], 22)
  }
#pragma GCC unroll 4
  for (int i = 16; i < 32; i += 4) {
    MD5_STEP(MD5_G, a, b, c, d, (5 * i + 1) & 15, kSine[i], 5)
    MD5_STEP(MD5_G, d, a, b, c, (5 * i + 6) & 15, kSine[i + 1], 9)
    MD5_STEP(MD5_G, c, d, a, b, (5 * i + 11) & 15, kSine[i + 2], 14)
    MD5_STEP(MD5_G, b, c, d, a, (5 * i + 16) & 15, kSine[i + 3], 20)
  }
#pragma GCC unroll 4
  for (int i = 32; i < 48; i += 4) {
    MD5_STEP(MD5_H, a, b, c, d, (3 * i + 5) & 15, kSine[i], 4)
    MD5_STEP(MD5_H, d, a, b, c, (3 * i + 8) & 15, kSine[i + 1], 11)
    MD5_STEP(MD5_H, c, d, a, b, (3 * i + 11) & 15, kSine[i + 2], 16)
    MD5_STEP(MD5_H, b, c, d, a, (3 * i + 14) & 15, kSine[i + 3], 23)
  }
#pragma GCC unroll 4
  for (int i = 48; i < 64; i += 4) {
    MD5_STEP(MD5_I, a, b, c, d, (7 * i) & 15, kSine[i], 6)
    MD5_STEP(MD5_I, d, a, b, c, (7 * i + 7) & 15, kSine[i + 1], 10)
    MD5_STEP(MD5_I, c, d, a, b, (7 * i + 14) & 15, kSine[i + 2], 15)
    MD5_STEP(MD5_I, b, c, d, a, (7 * i + 21) & 15, kSine[i + 3], 21)
  }
  ctx->state[0] += a;
  ctx->state[1] += b;
  ctx->state[2] += c;
  ctx->state[3] += d;
}

void md5_update(Md5Context* c, const void* bytes, int64_t length)
{
  if (length <= 0) return;
  const auto* p = static_cast<const uint8_t*>(bytes);
  size_t n = static_cast<size_t>(length);
  size_t have = (c->bits[0] >> 3) & 63;
  uint64_t bits = (uint64_t(c->bits[1]) << 32 | c->bits[0]) + (uint64_t(n) << 3);
  c->bits[0] = static_cast<uint32_t>(bits);
  c->bits[1] = static_cast<uint32_t>(bits >> 32);
  if (have) {
    size_t take = 64 - have;
    if (n < take) {
      std::memcpy(c->buffer + have, p, n);
      return;
    }
    std::memcpy(c->buffer + have, p, take);
    md5_transform(c, c->buffer);
    p += take;
    n -= take;
  }
  for (; n >= 64; p += 64, n -= 64) md5_transform(c, p);
  std::memcpy(c->buffer, p, n);
}

void md5_final(Md5Context* c, uint8_t digest[16])
{
  uint8_t length[8];
  for (int i = 0; i < 4; i++) {
    length[i] = static_cast<uint8_t>(c->bits[0] >> (8 * i));
    length[4 + i] = static_cast<uint8_t>(c->bits[1] >> (8 * i));
  }
  size_t have = (c->bits[0] >> 3) & 63;
  static const uint8_t kPad[64] = {0x80};
  md5_update(c, kPad, static_cast<int64_t>(have < 56 ? 56 - have : 120 - have));
  md5_update(c, length, 8);
  for (int i = 0; i < 4; i++)
    for (int k = 0; k < 4; k++) digest[4 * i + k] = static_cast<uint8_t>(c->state[i] >> (8 * k));
  std::memset(c, 0, sizeof *c);
}

void md5_hex(const uint8_t digest[16], char text[33])
{
  static const char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 16; i++) {
    text[2 * i] = kHex[digest[i] >> 4];
    text[2 * i + 1] = kHex[digest[i] & 15];
  }
  text[32] = 0;
}

void md5_hex_of(const void* bytes, size_t length, char text[33])
{
  Md5Context c;
  uint8_t digest[16];
  md5_init(&c);
  md5_update(&c, bytes, static_cast<int64_t>(length));
  md5_final(&c, digest);
  md5_hex(digest, text);
}
