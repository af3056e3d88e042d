// pmdis: disassembles a binary chunk, or the code section of an applet, into
// the listing syntax of pmasm (test tool).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "applet/applet_writer.h"
#include "disassembler.h"

int main(int argc, char** argv) {
  std::string in_path, out_path;
  for (int i = 1; i < argc; ++i) {
    // Bad usage, a second input name included, ends with status 2; failures to read, decode or
    // write end with 1.
    if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
      out_path = argv[++i];
    } else if (in_path.empty() && std::strcmp(argv[i], "-h") != 0 && std::strcmp(argv[i], "--help") != 0) {
      in_path = argv[i];
    } else {
      std::fprintf(stderr, "usage: pmdis [-o listing] FILE   (a chunk, or a .pma applet)\n");
      return 2;
    }
  }
  if (in_path.empty()) {
    std::fprintf(stderr, "usage: pmdis [-o listing] FILE   (a chunk, or a .pma applet)\n");
    return 2;
  }
  std::vector<uint8_t> data;
  // A lone "-" as the input name reads standard input, just as "-" as the output name means
  // standard output.
  if (in_path == "-") {
    data.assign(std::istreambuf_iterator<char>(std::cin), {});
  } else {
    std::ifstream f(in_path, std::ios::binary);
    if (!f) {
      std::fprintf(stderr, "pmdis: cannot open %s\n", in_path.c_str());
      return 1;
    }
    data.assign(std::istreambuf_iterator<char>(f), {});
  }
  std::string error, listing;
  // The size test comes first because memcmp reads four bytes; the fourth is the zero byte that is
  // part of both marks.
  if (data.size() >= 4 && (std::memcmp(data.data(), "PMA\0", 4) == 0 || std::memcmp(data.data(), "PMZ\0", 4) == 0)) {
    std::vector<uint8_t> chunk;
    if (!applet_find_code(data.data(), data.size(), chunk, error)) {
      std::fprintf(stderr, "pmdis: %s: %s\n", in_path.c_str(), error.c_str());
      return 1;
    }
    // From here on an applet and a bare chunk take the same path. Data without either mark is
    // passed on as a chunk, and it is up to the decoder to refuse it.
    data = std::move(chunk);
  }
  if (!asm_disassemble_chunk(data.data(), data.size(), listing, error)) {
    std::fprintf(stderr, "pmdis: %s: %s\n", in_path.c_str(), error.c_str());
    return 1;
  }
  if (out_path.empty() || out_path == "-") {
    std::fwrite(listing.data(), 1, listing.size(), stdout);
  } else {
    std::FILE* f = std::fopen(out_path.c_str(), "wb");
    // A short write counts as a failure too. The test of f must stay first, since fwrite needs an
    // open file.
    if (!f || std::fwrite(listing.data(), 1, listing.size(), f) != listing.size()) {
      std::fprintf(stderr, "pmdis: cannot write %s\n", out_path.c_str());
      return 1;
    }
    std::fclose(f);
  }
  return 0;
}
