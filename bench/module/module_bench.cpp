// Renders a module file from its start for a number of seconds with
// module_render at 48000 Hz, in blocks of the platform output's half, and
// prints the CPU time it took (bench/module.sh compares it with other players).
//   pmmodulebench FILE SECONDS
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "media/sound/module_player.h"

int main(int argc, char** argv)
{
  if (argc != 3) {
    std::fprintf(stderr, "usage: pmmodulebench FILE SECONDS\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
  const size_t need = module_init(nullptr, file.data(), file.size(), 48000);
  if (!need) {
    std::fprintf(stderr, "not a module that plays: %s\n", argv[1]);
    return 1;
  }
  std::vector<uint64_t> block((need + 7) / 8);
  auto* m = reinterpret_cast<ModuleState*>(block.data());
  module_init(m, file.data(), file.size(), 48000);
  const long frames = std::atol(argv[2]) * 48000L;
  std::vector<int16_t> out(2 * 2400);
  long checksum = 0;
  const std::clock_t start = std::clock();
  for (long done = 0; done < frames; done += 2400) {
    module_render(m, out.data(), 2400);
    checksum += out[0] + out[4799];
  }
  const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
  std::printf("%.3f %ld\n", seconds, checksum);
  return 0;
}
