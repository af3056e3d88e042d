// Loads arbitrary bytes as a bitmap font. The first byte picks the file the
// rest becomes: 0 the ".font" contents file (beside a valid size file "s/8"),
// 1 the size file it names (colour planes included), 2 a linked chunk
// (header, then the contents file, whose size-file names may be windows of
// the same container). Each font is opened at sizes 8 and 9 and measured and
// drawn once when it opens.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/mem.h"
#include "core/files/linked_names.h"
#include "fuzz_files.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "text/fonts/font_front_end.h"
#include "text/text_library.h"

namespace {

// A fixed 8 x 8 size file over codes 65..66 (one strip byte a row).
std::string valid_size_file()
{
  std::string f(186, '\0');
  auto put16 = [&](size_t at, int v) { f[at] = static_cast<char>(v >> 8), f[at + 1] = static_cast<char>(v); };
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) f[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  put16(50, 0x0F80);
  put16(110, 8);
  put16(114, 8);
  put16(116, 6);
  f[122] = 65;
  f[123] = 66;
  put32(124, 186 - 32);
  put16(128, 3);
  put32(130, 186 + 24 - 32);
  f += std::string(24, '\x5a');
  for (uint32_t loc : {0u << 16 | 8, 8u << 16 | 8, 16u << 16 | 8})
    for (int i = 0; i < 4; i++) f += static_cast<char>(loc >> (24 - 8 * i));
  return f;
}

std::string contents_naming(const char* name)
{
  std::string c("\x0f\x00\x00\x01", 4);
  std::string entry(name);
  entry.resize(256, '\0');
  return c + entry + std::string("\x00\x08\x00\x00", 4);
}

void try_open(const std::string& name, int linked)
{
  for (int size : {8, 9}) {
    FontHandle* font = nullptr;
    if (font_open(name.c_str(), size, 0, 1, 0, linked, &font) != ERR_NONE) continue;
    RunExtent e{};
    font_extent(font, "AB\x01z", 4, 0, 0, &e);
    BitmapHandle* mask = mask_new(nullptr, 64, 16, 1, nullptr, 0);
    BitmapHandle* colour = bitmap_new(64, 16, 0, nullptr);
    font_render(font, colour, mask, -3, 2, "AB\x01z", 4, 0, 0, nullptr, FONT_MASK_MODE);
    font_render(font, colour, nullptr, 5, -1, "ZAB", 3, 0, 0, nullptr, 0x123456);
    bitmap_free(colour);
    plane_free(mask);
    font_free(font);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1) return 0;
  const std::string folder = fuzz::private_folder();
  static const bool made = std::filesystem::create_directories(folder + "/s");
  (void)made;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto* bytes = reinterpret_cast<const uint8_t*>(rest.data());
  switch (data[0] % 3) {
    case 0:
      fuzz::write_input("s/8", reinterpret_cast<const uint8_t*>(valid_size_file().data()), valid_size_file().size());
      fuzz::write_input("f.font", bytes, rest.size());
      try_open(folder + "/f", 0);
      break;
    case 1: {
      const std::string contents = contents_naming("s/8");
      fuzz::write_input("f.font", reinterpret_cast<const uint8_t*>(contents.data()), contents.size());
      fuzz::write_input("s/8", bytes, rest.size());
      try_open(folder + "/f", 0);
      break;
    }
    default: {
      const std::string path = fuzz::write_input("chunk.bin", bytes, rest.size());
      char name[1024];
      if (make_linked_file_name("f", name, sizeof name, 0, rest.size(), 0, path.c_str())) try_open(name, 1);
      break;
    }
  }
  text_close(nullptr);
  return 0;
}
