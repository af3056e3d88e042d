// Base64 (both ways) and MD5 of one large buffer: our coders against
// OpenSSL's, measured in the same run, printed as ratios ours / reference
// (below 1.00 ours is faster). The coreutils figures come from codecs.sh.
//
//   pmcodecbench [MEGABYTES] [RUNS]
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "stdlib/base64.h"
#include "base/md5.h"

namespace {

// Times each call of body on the steady clock and returns the middle of the sorted times: with 5
// runs index 2, the third smallest; with 4 also index 2, the larger of the middle two.
double median_ms(int runs, const std::function<void()>& body)
{
  std::vector<double> times;
  for (int i = 0; i < runs; i++) {
    auto start = std::chrono::steady_clock::now();
    body();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void row(const char* what, double ours, double reference)
{
  std::printf("%-14s ours %8.2f ms   openssl %8.2f ms   ratio %.2f\n", what, ours, reference, ours / reference);
}

}  // namespace

int main(int argc, char** argv)
{
  size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
  int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  size_t n = megabytes << 20;
  std::vector<uint8_t> data(n);
  // A fixed nonzero start gives the same bytes on every run, and the xorshift steps below can't
  // turn a nonzero state into zero.
  uint32_t x = 2463534242u;
  for (auto& b : data) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    b = static_cast<uint8_t>(x);
  }

  char ours_hex[33];
  double md5_ours = median_ms(runs, [&] { md5_hex_of(data.data(), n, ours_hex); });
  unsigned char ref_digest[16];
  double md5_ref = median_ms(runs, [&] {
    unsigned int len = 0;
    EVP_Digest(data.data(), n, ref_digest, &len, EVP_md5(), nullptr);
  });
  uint8_t ours_digest[16];
  // Each pair of hex digits becomes one byte (i = 3 reads characters 6 and 7), so the comparison
  // with OpenSSL's binary digest doesn't depend on letter case.
  for (int i = 0; i < 16; i++) std::sscanf(ours_hex + 2 * i, "%2hhx", &ours_digest[i]);
  if (std::memcmp(ours_digest, ref_digest, 16) != 0) {
    std::fprintf(stderr, "MD5 digests differ\n");
    return 1;
  }
  row("md5", md5_ours, md5_ref);

  // EVP_EncodeBlock ends its text with a null byte that its returned length leaves out, hence the
  // extra byte.
  std::vector<uint8_t> text(base64_encoded_size(n) + 1), ref_text(base64_encoded_size(n) + 1);
  size_t chars = 0;
  double enc_ours = median_ms(runs, [&] { base64_encode(nullptr, nullptr, text.data(), data.data(), n, &chars, 1); });
  int ref_chars = 0;
  double enc_ref = median_ms(runs, [&] { ref_chars = EVP_EncodeBlock(ref_text.data(), data.data(), static_cast<int>(n)); });
  // EVP_EncodeBlock writes no line breaks, so the texts match only if ours has none either.
  if (chars != static_cast<size_t>(ref_chars) || std::memcmp(text.data(), ref_text.data(), chars) != 0) {
    std::fprintf(stderr, "Base64 texts differ\n");
    return 1;
  }
  row("base64 encode", enc_ours, enc_ref);

  // EVP_DecodeBlock writes whole groups of three bytes, with zeros for padding: 64 MB leaves one
  // byte over, so it writes n + 2.
  std::vector<uint8_t> back(base64_decoded_max(chars) + 4), ref_back(base64_decoded_max(chars) + 4);
  size_t count = 0;
  // Both decoders read our text, already shown equal to OpenSSL's.
  double dec_ours = median_ms(runs, [&] {
    base64_decode(reinterpret_cast<const char*>(text.data()), back.data(), nullptr, chars, &count);
  });
  double dec_ref = median_ms(runs, [&] { EVP_DecodeBlock(ref_back.data(), text.data(), static_cast<int>(chars)); });
  if (count != n || std::memcmp(back.data(), data.data(), n) != 0) {
    std::fprintf(stderr, "Base64 round trip failed\n");
    return 1;
  }
  row("base64 decode", dec_ours, dec_ref);
  return 0;
}
