/*
 * Chains the stages of the compiler, each function building on the one before: source text is
 * parsed to a tree, the tree becomes an AsmFunction, that is encoded as a chunk, and the chunk can
 * be wrapped in an applet. Failures travel up as false with the message in error.
 */
#include "tlc.h"

#include <fstream>
#include <sstream>

#include "applet_writer.h"
#include "tlc_codegen.h"
#include "tlc_error.h"
#include "tlc_parser.h"

std::string tlc_source_name(const std::string& file_name) { return "@" + file_name; }

bool tlc_compile(std::string_view source, const std::string& file_name, AsmFunction& main, std::string& error) {
  try {
    // The result is assigned after both stages have succeeded, so a TlcFail from either leaves
    // main as it was.
    auto tree = tlc_parse(source);
    main = tlc_generate(*tree, tlc_source_name(file_name));
    return true;
  } catch (const TlcFail& f) {
    error = file_name + ":" + std::to_string(f.line) + ": " + f.message;
    return false;
  }
}

bool tlc_compile_chunk(std::string_view source, const std::string& file_name, std::vector<uint8_t>& chunk,
                       std::string& error) {
  AsmFunction main;
  if (!tlc_compile(source, file_name, main, error)) return false;
  chunk = encode_chunk(main);
  return true;
}

bool tlc_compile_applet(std::string_view source, const std::string& file_name, std::vector<uint8_t>& applet,
                        std::string& error) {
  std::vector<uint8_t> chunk;
  if (!tlc_compile_chunk(source, file_name, chunk, error)) return false;
  // Counts newlines plus one, so "a\nb" has 2 lines.
  uint32_t lines = 1;
  for (char c : source)
    if (c == '\n') lines++;
  AppletWriter w;
  w.version(7, 1);
  w.encoding(1);
  // The player maps a chunk line L to L + start - first + 1: a start of 0
  // keeps the file's own line numbers.
  AppletSourceMapEntry entry;
  entry.first_line = 1;
  entry.last_line = lines;
  entry.file_start_line = 0;
  entry.file = file_name;
  // Has to be the same text that tlc_compile puts into the chunk as its source name, so both come
  // from tlc_source_name.
  entry.chunk = tlc_source_name(file_name);
  w.source_map_with_chunks({entry});
  applet = w.finish(chunk);
  return true;
}

bool tlc_compile_file(const std::string& path, bool as_applet, std::vector<uint8_t>& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open file";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  return as_applet ? tlc_compile_applet(text, path, out, error) : tlc_compile_chunk(text, path, out, error);
}
