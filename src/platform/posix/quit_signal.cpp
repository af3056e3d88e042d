#include "platform/quit_signal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace {

int fd()
{
  static const int made = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  return made;
}

}  // namespace

void quit_signal_raise()
{
  if (fd() < 0) return;
  uint64_t one = 1;
  ssize_t n = write(fd(), &one, sizeof one);
  (void)n;  // a full counter stays readable
}

void quit_signal_clear()
{
  if (fd() < 0) return;
  uint64_t count = 0;
  ssize_t n = read(fd(), &count, sizeof count);
  (void)n;  // nothing to read: already clear
}

int quit_signal_fd() { return fd(); }
