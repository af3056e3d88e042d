// pmapplet: wraps a binary chunk into a ".pma" applet (test tool).
#include <charconv>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <iterator>
#include <string>
#include <vector>

#include "applet_writer.h"

namespace {

const char* kUsage =
    "usage: pmapplet [options] CHUNK -o OUTPUT\n"
    "Sections are written in this order, the code section last:\n"
    "  --version M.m             applet version (tag 10)\n"
    "  --encoding utf8|latin1|N  text encoding (tag 35)\n"
    "  --title TEXT  --version-string TEXT  --copyright TEXT  --author TEXT\n"
    "  --description TEXT  --identifier TEXT      title strings (tags 11-15, 34)\n"
    "  --flags N                 applet flags (tag 32; three more values from version 6 on)\n"
    "  --label NAME=LINE         label (repeatable, one tag 9)\n"
    "  --source-map FIRST,LAST,START,FILE          (repeatable, one tag 8)\n"
    "  --source-map-chunk FIRST,LAST,START,FILE,CHUNK  (repeatable, one tag 27)\n"
    "  --link NAME=PATH          linked file stored inline (repeatable, one tag 26)\n"
    "  --link-external NAME=SIZE@OFFSET   linked file elsewhere in the container\n"
    "  --link-dropped NAME       dropped linked-file entry\n"
    "  --constant NAME=NUMBER  --constant-string NAME=TEXT   user constants (tag 31)\n"
    "  --declared PATH           declared-object section payload from a file (tag 2)\n"
    "  --section TAG:HEX         raw section, payload in hex (repeatable, in order)\n"
    "  --section-file TAG:PATH   raw section, payload from a file (repeatable, in order)\n"
    "  --icon-block PATH         bytes written after the code chunk\n"
    "  --icon WxH[:FLAGS]=PATH   icon entry (repeatable; builds the icon block)\n"
    "  --pack                    write a packed applet (PMZ)\n";

bool read_file(const std::string& path, AppletBytes& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  out.assign(std::istreambuf_iterator<char>(f), {});
  return true;
}

bool parse_u32(std::string_view s, uint32_t& v) {
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    base = 16;
  }
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, base);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool parse_double(std::string_view s, double& v) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::vector<std::string> split(const std::string& s, char sep, size_t max_parts) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (parts.size() + 1 < max_parts) {
    size_t at = s.find(sep, start);
    if (at == std::string::npos) break;
    parts.push_back(s.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(s.substr(start));
  return parts;
}

struct RawSection {
  uint8_t tag;
  AppletBytes payload;
};

[[noreturn]] void die(const std::string& msg) {
  std::fprintf(stderr, "pmapplet: %s\n", msg.c_str());
  std::exit(1);
}

uint8_t tag_arg(const std::string& s) {
  uint32_t t;
  if (!parse_u32(s, t) || t > 255) die("bad section tag '" + s + "'");
  return uint8_t(t);
}

}  // namespace

int main(int argc, char** argv) {
  std::string chunk_path, out_path;
  bool pack = false;
  int major = -1, minor = 0;
  int encoding = -1;
  std::vector<std::pair<uint8_t, std::string>> strings;
  std::optional<uint32_t> flags;
  std::vector<AppletLabel> labels;
  std::vector<AppletSourceMapEntry> map8, map27;
  std::vector<AppletLinkedFile> links;
  std::vector<AppletUserConstant> constants;
  std::optional<AppletBytes> declared;
  std::vector<RawSection> raws;
  AppletBytes icon;
  std::vector<AppletIcon> icons;

  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) die(a + " needs a value");
      return argv[++i];
    };
    auto string_tag = [&](uint8_t tag) { strings.emplace_back(tag, value()); };
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "-o") {
      out_path = value();
    } else if (a == "--pack") {
      pack = true;
    } else if (a == "--version") {
      auto p = split(value(), '.', 2);
      uint32_t mj, mn;
      if (p.size() != 2 || !parse_u32(p[0], mj) || !parse_u32(p[1], mn) || mj > 255 || mn > 255)
        die("--version wants M.m");
      major = int(mj);
      minor = int(mn);
    } else if (a == "--encoding") {
      std::string v = value();
      uint32_t n;
      if (v == "utf8" || v == "utf-8") encoding = 1;
      else if (v == "latin1" || v == "iso8859_1") encoding = 0;
      else if (parse_u32(v, n) && n < 256) encoding = int(n);
      else die("bad --encoding '" + v + "'");
    } else if (a == "--title") { string_tag(kTagTitle);
    } else if (a == "--version-string") { string_tag(kTagVersionString);
    } else if (a == "--copyright") { string_tag(kTagCopyright);
    } else if (a == "--author") { string_tag(kTagAuthor);
    } else if (a == "--description") { string_tag(kTagDescription);
    } else if (a == "--identifier") { string_tag(kTagIdentifier);
    } else if (a == "--flags") {
      uint32_t f;
      if (!parse_u32(value(), f)) die("bad --flags value");
      flags = f;
    } else if (a == "--label") {
      auto p = split(value(), '=', 2);
      AppletLabel l;
      if (p.size() != 2 || !parse_u32(p[1], l.line)) die("--label wants NAME=LINE");
      l.name = p[0];
      labels.push_back(l);
    } else if (a == "--source-map" || a == "--source-map-chunk") {
      bool chunk = a == "--source-map-chunk";
      auto p = split(value(), ',', chunk ? 5 : 4);
      AppletSourceMapEntry e;
      if (p.size() != (chunk ? 5u : 4u) || !parse_u32(p[0], e.first_line) || !parse_u32(p[1], e.last_line) ||
          !parse_u32(p[2], e.file_start_line))
        die(a + " wants FIRST,LAST,START,FILE" + (chunk ? ",CHUNK" : ""));
      e.file = p[3];
      if (chunk) e.chunk = p[4];
      (chunk ? map27 : map8).push_back(e);
    } else if (a == "--link") {
      auto p = split(value(), '=', 2);
      AppletLinkedFile f;
      if (p.size() != 2) die("--link wants NAME=PATH");
      f.name = p[0];
      if (!read_file(p[1], f.data)) die("cannot read " + p[1]);
      links.push_back(f);
    } else if (a == "--link-external") {
      auto p = split(value(), '=', 2);
      AppletLinkedFile f;
      f.kind = AppletLinkedFile::External;
      auto q = p.size() == 2 ? split(p[1], '@', 2) : std::vector<std::string>{};
      if (q.size() != 2 || !parse_u32(q[0], f.size) || !parse_u32(q[1], f.offset))
        die("--link-external wants NAME=SIZE@OFFSET");
      f.name = p[0];
      links.push_back(f);
    } else if (a == "--link-dropped") {
      AppletLinkedFile f;
      f.kind = AppletLinkedFile::Dropped;
      f.name = value();
      links.push_back(f);
    } else if (a == "--constant" || a == "--constant-string") {
      auto p = split(value(), '=', 2);
      if (p.size() != 2 || p[0].empty()) die(a + " wants NAME=VALUE");
      AppletUserConstant c;
      c.name = p[0];
      c.is_string = a == "--constant-string";
      if (c.is_string) c.text = p[1];
      else if (!parse_double(p[1], c.number)) die("bad number in " + a);
      constants.push_back(c);
    } else if (a == "--declared") {
      AppletBytes b;
      std::string path = value();
      if (!read_file(path, b)) die("cannot read " + path);
      declared = b;
    } else if (a == "--section" || a == "--section-file") {
      auto p = split(value(), ':', 2);
      RawSection r{tag_arg(p[0]), {}};
      if (a == "--section-file") {
        if (p.size() != 2 || !read_file(p[1], r.payload)) die("--section-file wants TAG:PATH (readable)");
      } else if (p.size() == 2) {
        const std::string& h = p[1];
        if (h.size() % 2) die("odd number of hex digits in --section");
        for (size_t k = 0; k < h.size(); k += 2) {
          uint32_t byte;
          if (!parse_u32("0x" + h.substr(k, 2), byte)) die("bad hex in --section");
          r.payload.push_back(uint8_t(byte));
        }
      }
      raws.push_back(std::move(r));
    } else if (a == "--icon") {
      auto p = split(value(), '=', 2);
      auto size_flags = split(p[0], ':', 2);
      auto wh = split(size_flags[0], 'x', 2);
      uint32_t iw, ih, fl = 0;
      if (p.size() != 2 || wh.size() != 2 || !parse_u32(wh[0], iw) || !parse_u32(wh[1], ih) || iw > 0xFFFF ||
          ih > 0xFFFF || (size_flags.size() == 2 && (!parse_u32(size_flags[1], fl) || fl > 255)))
        die("--icon wants WxH[:FLAGS]=PATH");
      AppletIcon icon_entry{uint16_t(iw), uint16_t(ih), uint8_t(fl), {}};
      if (!read_file(p[1], icon_entry.data)) die("cannot read " + p[1]);
      icons.push_back(std::move(icon_entry));
    } else if (a == "--icon-block") {
      std::string path = value();
      if (!read_file(path, icon)) die("cannot read " + path);
    } else if (!a.empty() && a[0] == '-') {
      die("unknown option " + a + " (see --help)");
    } else if (chunk_path.empty()) {
      chunk_path = a;
    } else {
      die("more than one chunk given");
    }
  }
  if (chunk_path.empty() || out_path.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (!icons.empty()) {
    if (!icon.empty()) die("--icon and --icon-block exclude each other");
    icon = encode_icon_block(icons);
  }
  AppletBytes chunk;
  if (!read_file(chunk_path, chunk)) die("cannot read " + chunk_path);

  AppletWriter w;
  if (major >= 0) w.version(uint8_t(major), uint8_t(minor));
  if (encoding >= 0) w.encoding(uint8_t(encoding));
  for (const auto& [tag, text] : strings) w.zstr_section(tag, text);
  if (flags) w.applet_flags(*flags, major >= 6);
  if (!labels.empty()) w.labels(labels);
  if (!map8.empty()) w.source_map(map8);
  if (!map27.empty()) w.source_map_with_chunks(map27);
  if (!links.empty()) w.linked_files(links);
  if (!constants.empty()) w.user_constants(constants);
  if (declared) w.section(kTagDeclaredObjects, *declared);
  for (const RawSection& r : raws) w.section(r.tag, r.payload);
  // A packed applet keeps its icon block behind the packed stream.
  AppletBytes applet = pack ? pak_pack_bytes(w.finish(chunk), std::string_view("PMZ\0", 4), icon)
                            : w.finish(chunk, icon);

  std::FILE* f = std::fopen(out_path.c_str(), "wb");
  if (!f || std::fwrite(applet.data(), 1, applet.size(), f) != applet.size()) die("cannot write " + out_path);
  std::fclose(f);
  return 0;
}
