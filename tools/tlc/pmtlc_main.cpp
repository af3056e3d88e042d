// pmtlc: compiles a test-language file into an applet or a bare chunk.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "disassembler.h"
#include "tlc.h"

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: pmtlc [-o OUT] [--chunk] [--list] FILE.tl\n"
               "  -o OUT    output file (default: FILE with the extension .pma, or .pmc with --chunk)\n"
               "  --chunk   write the bare binary chunk instead of an applet\n"
               "  --list    print the compiled code as an assembler listing instead of writing a file\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::string out_path, in_path;
  bool chunk_only = false, list = false;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    // When -o is the last argument it has no value to take, fails this test and ends up in the
    // unknown option branch below.
    if (a == "-o" && i + 1 < argc) {
      out_path = argv[++i];
    } else if (a == "--chunk" || a == "-c") {
      chunk_only = true;
    } else if (a == "--list" || a == "-l") {
      list = true;
    } else if (a == "-h" || a == "--help") {
      usage();
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "pmtlc: unknown option %s\n", a.c_str());
      usage();
      return 2;
    } else if (in_path.empty()) {
      in_path = a;
    } else {
      usage();
      return 2;
    }
  }
  if (in_path.empty()) {
    usage();
    return 2;
  }
  std::vector<uint8_t> bytes;
  std::string error;
  // The disassembler decodes bare chunks, so --list asks for a chunk even when --chunk is not
  // given.
  if (!tlc_compile_file(in_path, !chunk_only && !list, bytes, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // The listing goes to standard output and the program ends before out_path is looked at, so -o
  // has no effect together with --list.
  if (list) {
    std::string listing;
    if (!asm_disassemble_chunk(bytes.data(), bytes.size(), listing, error)) {
      std::fprintf(stderr, "pmtlc: %s\n", error.c_str());
      return 1;
    }
    std::fputs(listing.c_str(), stdout);
    return 0;
  }
  if (out_path.empty()) {
    out_path = in_path;
    size_t dot = out_path.find_last_of('.');
    size_t slash = out_path.find_last_of('/');
    // The dot must come after the last slash to count as an extension: "a/b.tl" becomes "a/b.pma",
    // while "dir.d/test" has its dot in the directory part and becomes "dir.d/test.pma".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) out_path.resize(dot);
    out_path += chunk_only ? ".pmc" : ".pma";
  }
  std::ofstream out(out_path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // A failed open leaves the stream in its fail state and makes the write do nothing, so this test
  // catches it as well.
  if (!out) {
    std::fprintf(stderr, "pmtlc: cannot write %s\n", out_path.c_str());
    return 2;
  }
  return 0;
}
