#include "platform/random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

int secure_random_bytes(void* buffer, size_t count)
{
  auto* p = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    ssize_t n = getrandom(p, count, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    p += n;
    count -= static_cast<size_t>(n);
  }
  return 1;
}

void platform_random_seed(uint32_t seed) { std::srand(seed); }

int platform_random() { return std::rand(); }
