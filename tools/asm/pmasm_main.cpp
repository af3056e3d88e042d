// pmasm: assembles a listing into a binary chunk (test tool).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "assembler.h"

// The result is the exit status: 2 for a usage problem, against 1 for failures to read, assemble
// or write.
static int usage() {
  std::fprintf(stderr, "usage: pmasm [-o output] [input]   (input '-' or none: standard input)\n");
  return 2;
}

int main(int argc, char** argv) {
  std::string in_path, out_path;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
      out_path = argv[++i];
    else if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0)
      return usage();
    else if (in_path.empty())
      in_path = argv[i];
    else
      return usage();
  }
  std::string text;
  if (in_path.empty() || in_path == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), {});
  } else {
    std::ifstream f(in_path, std::ios::binary);
    if (!f) {
      std::fprintf(stderr, "pmasm: cannot open %s\n", in_path.c_str());
      return 1;
    }
    text.assign(std::istreambuf_iterator<char>(f), {});
  }
  std::vector<uint8_t> bytes;
  std::string error;
  if (!asm_assemble(text, bytes, error)) {
    std::fprintf(stderr, "%s:%s\n", in_path.empty() ? "<stdin>" : in_path.c_str(), error.c_str() + 5);
    return 1;
  }
  if (out_path.empty()) {
    // Standard input has no name to derive an output name from, so it needs -o.
    if (in_path.empty() || in_path == "-") return usage();
    out_path = in_path;
    size_t dot = out_path.rfind('.');
    // The extension is cut only if no '/' follows the dot: "a/prog.txt" becomes "a/prog.pmb",
    // while "dir.x/prog" keeps its directory and becomes "dir.x/prog.pmb".
    if (dot != std::string::npos && out_path.find('/', dot) == std::string::npos) out_path.resize(dot);
    out_path += ".pmb";
  }
  std::FILE* out = out_path == "-" ? stdout : std::fopen(out_path.c_str(), "wb");
  if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
    std::fprintf(stderr, "pmasm: cannot write %s\n", out_path.c_str());
    return 1;
  }
  // With "-o -" the bytes went to stdout, which was not opened here and is left open.
  if (out != stdout) std::fclose(out);
  return 0;
}
