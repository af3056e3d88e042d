#include "applet_writer.h"

#include <zlib.h>

#include <cstring>

void applet_put_u8(AppletBytes& out, uint8_t v) { out.push_back(v); }
void applet_put_u16(AppletBytes& out, uint16_t v) {
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}
void applet_put_u32(AppletBytes& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}
void applet_put_double(AppletBytes& out, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  for (int s = 56; s >= 0; s -= 8) out.push_back(uint8_t(bits >> s));
}
void applet_put_zstr(AppletBytes& out, std::string_view s) {
  out.insert(out.end(), s.begin(), s.end());
  out.push_back(0);
}
// Length-prefixed text; a text longer than a u16 is cut (the format cannot hold it).
void applet_put_lstr(AppletBytes& out, std::string_view s) {
  if (s.size() > 0xFFFF) s = s.substr(0, 0xFFFF);
  applet_put_u16(out, uint16_t(s.size()));
  out.insert(out.end(), s.begin(), s.end());
}

static bool at_least(int major, int minor, int want_major, int want_minor) {
  return major > want_major || (major == want_major && minor >= want_minor);
}

void encode_gradient(AppletBytes& out, const AppletGradient& g) {
  applet_put_u8(out, g.type);
  for (uint32_t v : {g.centre_x, g.centre_y, g.balance, g.angle}) applet_put_u32(out, v);
  applet_put_u8(out, uint8_t(g.stops.size()));
  for (const auto& [colour, position] : g.stops) {
    applet_put_u32(out, colour);
    applet_put_u32(out, position);
  }
}

void encode_backfill(AppletBytes& out, const AppletBackfill& b, int major, int minor) {
  applet_put_u8(out, b.type);
  switch (b.type) {
    case 1: applet_put_u32(out, b.color); break;
    case 2: applet_put_u32(out, b.color); applet_put_u32(out, b.end_color); break;
    case 3: applet_put_u32(out, b.brush); break;
    case 4:
      for (uint32_t v : {b.brush, b.x, b.y, b.color, b.end_color}) applet_put_u32(out, v);
      if (at_least(major, minor, 3, 2)) applet_put_u8(out, b.scale_picture);
      if (at_least(major, minor, 6, 0)) applet_put_u8(out, b.smooth_scale);
      break;
    default: break;
  }
}

static void put_regions(AppletBytes& out, const std::vector<AppletRegion>& regions) {
  applet_put_u32(out, uint32_t(regions.size()));
  for (const AppletRegion& r : regions)
    for (uint32_t v : {r.type, r.x, r.y, r.width, r.height}) applet_put_u32(out, v);
}

AppletBytes encode_display_declaration(const AppletDisplayDeclaration& d, int major, int minor) {
  AppletBytes out;
  for (uint32_t v : {d.bgpic, d.x, d.y, d.width, d.height, d.color, d.flags, d.ignored, d.scale_width,
                     d.scale_height})
    applet_put_u32(out, v);
  put_regions(out, d.drag_regions);
  put_regions(out, d.size_regions);
  applet_put_lstr(out, d.title);
  if (at_least(major, minor, 4, 7)) {
    applet_put_u8(out, d.fill_style);
    applet_put_u32(out, d.gradient_end_color);
    applet_put_u16(out, uint16_t(d.gradient_angle));
    for (uint32_t v : {d.texture_brush, d.texture_x, d.texture_y}) applet_put_u32(out, v);
  }
  if (at_least(major, minor, 5, 0)) encode_gradient(out, d.gradient);
  if (at_least(major, minor, 5, 2)) applet_put_lstr(out, d.reserved_text);
  if (at_least(major, minor, 5, 3)) applet_put_u8(out, d.orientation);
  if (at_least(major, minor, 6, 0)) {
    applet_put_u8(out, d.monitor);
    applet_put_u8(out, d.has_menu ? 1 : 0);
    applet_put_u32(out, d.has_menu ? d.menu_id : 0xFFFFFFFF);
    applet_put_u8(out, d.mode);
    applet_put_u8(out, d.desktop);
    applet_put_u16(out, uint16_t(d.screen_width));
    applet_put_u16(out, uint16_t(d.screen_height));
    applet_put_u8(out, d.screen_depth);
    applet_put_u8(out, d.hide_title_bar);
    encode_backfill(out, d.backfill, major, minor);
    for (const std::string& t : d.reserved_texts) applet_put_lstr(out, t);
  }
  return out;
}

AppletBytes encode_icon_block(const std::vector<AppletIcon>& icons) {
  AppletBytes out{'I', 0, 0};
  for (const AppletIcon& i : icons) {
    applet_put_u16(out, i.width);
    applet_put_u16(out, i.height);
    applet_put_u8(out, i.flags);
    applet_put_u32(out, uint32_t(i.data.size()));
    out.insert(out.end(), i.data.begin(), i.data.end());
  }
  applet_put_u16(out, 0);
  return out;
}

// ---------------------------------------------------------------------------
AppletWriter::AppletWriter() : out_{'P', 'M', 'A', 0} {}

void AppletWriter::raw(const AppletBytes& bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }

void AppletWriter::section(uint8_t tag, const AppletBytes& payload) {
  out_.push_back(tag);
  raw(payload);
}

uint32_t AppletWriter::skipped(const AppletBytes& data) {
  out_.push_back(kTagSkipped);
  applet_put_u32(out_, uint32_t(data.size()));
  uint32_t at = offset();
  raw(data);
  return at;
}

void AppletWriter::version(uint8_t major, uint8_t minor) { section(kTagVersion, {major, minor}); }

void AppletWriter::encoding(uint8_t enc) { section(kTagEncoding, {enc}); }

void AppletWriter::zstr_section(uint8_t tag, std::string_view s) {
  out_.push_back(tag);
  applet_put_zstr(out_, s);
}

void AppletWriter::labels(const std::vector<AppletLabel>& labels) {
  out_.push_back(kTagLabels);
  applet_put_u32(out_, uint32_t(labels.size()));
  for (const AppletLabel& l : labels) {
    applet_put_u32(out_, l.line);
    applet_put_zstr(out_, l.name);
  }
}

static void put_source_map(AppletBytes& out, const std::vector<AppletSourceMapEntry>& entries, bool chunks) {
  applet_put_u32(out, uint32_t(entries.size()));
  for (const AppletSourceMapEntry& e : entries) {
    applet_put_u32(out, e.first_line);
    applet_put_u32(out, e.last_line);
    applet_put_u32(out, e.file_start_line);
    applet_put_zstr(out, e.file);
    if (chunks) applet_put_zstr(out, e.chunk);
  }
}

void AppletWriter::source_map(const std::vector<AppletSourceMapEntry>& entries) {
  out_.push_back(kTagSourceMap);
  put_source_map(out_, entries, false);
}

void AppletWriter::source_map_with_chunks(const std::vector<AppletSourceMapEntry>& entries) {
  out_.push_back(kTagSourceMapChunks);
  put_source_map(out_, entries, true);
}

std::vector<uint32_t> AppletWriter::linked_files(const std::vector<AppletLinkedFile>& files, uint32_t ignored) {
  std::vector<uint32_t> where;
  out_.push_back(kTagLinkedFiles);
  applet_put_u32(out_, uint32_t(files.size()));
  applet_put_u32(out_, ignored);
  for (const AppletLinkedFile& f : files) {
    applet_put_zstr(out_, f.name);
    switch (f.kind) {
      case AppletLinkedFile::Inline:
        applet_put_u32(out_, uint32_t(f.data.size()));
        where.push_back(offset());
        raw(f.data);
        break;
      case AppletLinkedFile::External:
        applet_put_u32(out_, 0xFFFFFFFF);
        applet_put_u32(out_, f.size);
        applet_put_u32(out_, f.offset);
        where.push_back(f.offset);
        break;
      case AppletLinkedFile::Dropped:
        applet_put_u32(out_, 0xFFFFFFFE);
        where.push_back(0);
        break;
    }
  }
  return where;
}

void AppletWriter::user_constants(const std::vector<AppletUserConstant>& constants) {
  out_.push_back(kTagUserConstants);
  for (const AppletUserConstant& c : constants) {
    applet_put_zstr(out_, c.name);
    applet_put_u8(out_, c.is_string ? 1 : 0);
    if (c.is_string)
      applet_put_zstr(out_, c.text);
    else
      applet_put_double(out_, c.number);
  }
  out_.push_back(0);  // empty name ends the section
}

void AppletWriter::applet_flags(uint32_t flags, bool extra, uint32_t x1, uint32_t x2, uint8_t x3) {
  out_.push_back(kTagAppletFlags);
  applet_put_u32(out_, flags);
  if (extra) {
    applet_put_u32(out_, x1);
    applet_put_u32(out_, x2);
    applet_put_u8(out_, x3);
  }
}

void AppletWriter::declared_objects(const std::vector<AppletDeclaredObject>& objects) {
  out_.push_back(kTagDeclaredObjects);
  applet_put_u32(out_, uint32_t(objects.size()));
  for (const AppletDeclaredObject& o : objects) {
    applet_put_u8(out_, o.kind);
    for (uint32_t v : {o.id, o.name_offset, o.name_length, o.data_offset, o.data_size, o.value, o.flags, o.line})
      applet_put_u32(out_, v);
    if (o.with_loader_names) {
      applet_put_lstr(out_, o.loader);
      applet_put_lstr(out_, o.adapter);
    }
    raw(o.kind_record);
  }
}

AppletBytes AppletWriter::finish(const AppletBytes& chunk, const AppletBytes& icon_block,
                                 const AppletBytes& trailing) {
  out_.push_back(kTagCode);
  applet_put_u32(out_, uint32_t(chunk.size()));
  raw(chunk);
  raw(icon_block);
  raw(trailing);
  AppletBytes done = std::move(out_);
  out_ = {'P', 'M', 'A', 0};
  return done;
}

// ---------------------------------------------------------------------------
AppletBytes pak_pack_bytes(const AppletBytes& data, std::string_view magic, const AppletBytes& after) {
  AppletBytes out;
  for (size_t i = 0; i < 4; ++i) out.push_back(i < magic.size() ? uint8_t(magic[i]) : 0);
  out.insert(out.end(), 4, 0);
  uLongf bound = compressBound(uLong(data.size()));
  size_t head = out.size();
  out.resize(head + bound);
  // compress2 with Z_DEFAULT_COMPRESSION is deflate's default level and window.
  if (compress2(out.data() + head, &bound, data.data(), uLong(data.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    return {};
  out.resize(head + bound);
  out.insert(out.end(), after.begin(), after.end());
  return out;
}

bool pak_unpack_bytes(const uint8_t* data, size_t size, AppletBytes& out, size_t* consumed, std::string& error) {
  if (size < 8) {
    error = "pack container shorter than its 8-byte header";
    return false;
  }
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    error = "inflateInit failed";
    return false;
  }
  z.next_in = const_cast<Bytef*>(data + 8);
  z.avail_in = uInt(size - 8);
  out.clear();
  uint8_t buf[16384];
  int rc;
  do {
    z.next_out = buf;
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
  } while (rc == Z_OK);
  if (consumed) *consumed = 8 + size_t(z.total_in);
  inflateEnd(&z);
  if (rc != Z_STREAM_END) {
    error = rc == Z_BUF_ERROR ? "zlib stream ends early" : "bad zlib stream";
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
namespace {

struct Walker {
  const uint8_t* p;
  size_t n;
  size_t pos = 4;
  bool u32(uint32_t& v) {
    if (n - pos < 4) return false;
    v = uint32_t(p[pos]) << 24 | uint32_t(p[pos + 1]) << 16 | uint32_t(p[pos + 2]) << 8 | p[pos + 3];
    pos += 4;
    return true;
  }
  bool skip(size_t k) {
    if (n - pos < k) return false;
    pos += k;
    return true;
  }
  bool zstr() {
    while (pos < n)
      if (p[pos++] == 0) return true;
    return false;
  }
  bool lstr() {
    if (n - pos < 2) return false;
    size_t len = size_t(p[pos]) << 8 | p[pos + 1];
    return skip(2 + len);
  }
};

}  // namespace

bool applet_find_code(const uint8_t* data, size_t size, AppletBytes& chunk, std::string& error) {
  AppletBytes plain;
  if (size >= 4 && std::memcmp(data, "PMZ\0", 4) == 0) {
    if (!pak_unpack_bytes(data, size, plain, nullptr, error)) return false;
    data = plain.data();
    size = plain.size();
  }
  if (size < 4 || std::memcmp(data, "PMA\0", 4) != 0) {
    error = "not an applet (no PMA magic)";
    return false;
  }
  Walker w{data, size};
  int major = 0, minor = 0;
  auto eof = [&] {
    error = "applet ends before its code section";
    return false;
  };
  while (w.pos < size) {
    uint8_t tag = data[w.pos++];
    uint32_t k = 0, cnt = 0;
    bool ok = true;
    switch (tag) {
      case kTagSkipped: ok = w.u32(k) && w.skip(k); break;
      case kTagCode:
        if (!w.u32(k) || size - w.pos < k) return eof();
        chunk.assign(data + w.pos, data + w.pos + k);
        return true;
      case kTagDisplaySize: case kTagLegacyScreenSize: ok = w.skip(4); break;
      case kTagDisplayTitle: ok = w.lstr(); break;
      case kTagDisplayColor: ok = w.skip(4); break;
      case kTagDisplayPosition: ok = w.skip(8); break;
      case kTagLegacyDesktop: case kTagNoDisplayRequest: break;
      case kTagSourceMap: case kTagSourceMapChunks:
        ok = w.u32(cnt);
        for (uint32_t i = 0; ok && i < cnt; ++i)
          ok = w.skip(12) && w.zstr() && (tag == kTagSourceMap || w.zstr());
        break;
      case kTagLabels:
        ok = w.u32(cnt);
        for (uint32_t i = 0; ok && i < cnt; ++i) ok = w.skip(4) && w.zstr();
        break;
      case kTagVersion:
        ok = w.pos + 2 <= size;
        if (ok) {
          major = data[w.pos];
          minor = data[w.pos + 1];
          w.pos += 2;
        }
        break;
      case kTagTitle: case kTagVersionString: case kTagCopyright: case kTagAuthor:
      case kTagDescription: case kTagIdentifier: ok = w.zstr(); break;
      case kTagLegacyMode: case kTagDisplayBorderless: case kTagDisplayFixed: case kTagDisplaySizeable:
      case kTagLegacyHideTitleBar: case kTagLegacyScreenDepth: case kTagDisplayHidePointer:
      case kTagDisplayNoModeSwitch: case kTagDisplayNoHide: case kTagEncoding: ok = w.skip(1); break;
      case kTagDisplayScale: ok = w.skip(10); break;
      case kTagUserConstants:
        for (;;) {
          if (w.pos >= size) { ok = false; break; }
          if (data[w.pos] == 0) { ++w.pos; break; }
          if (!w.zstr() || w.pos >= size) { ok = false; break; }
          uint8_t kind = data[w.pos++];
          if (!(kind ? w.zstr() : w.skip(8))) { ok = false; break; }
        }
        break;
      case kTagLinkedFiles:
        ok = w.u32(cnt) && w.skip(4);
        for (uint32_t i = 0; ok && i < cnt; ++i) {
          uint32_t e = 0;
          ok = w.zstr() && w.u32(e);
          if (ok && e == 0xFFFFFFFF) ok = w.skip(8);
          else if (ok && e != 0xFFFFFFFE) ok = w.skip(e);
        }
        break;
      case kTagAppletFlags: ok = w.skip(major >= 6 ? 13 : 4); break;
      case kTagLegacyBackfill: {
        if (w.pos >= size) { ok = false; break; }
        uint8_t t = data[w.pos++];
        ok = w.skip(t == 1 ? 4 : t == 2 ? 8 : t == 3 ? 4 : 0);
        if (ok && t == 4) ok = w.skip(20 + (at_least(major, minor, 3, 2) ? 1 : 0) + (major >= 6 ? 1 : 0));
        break;
      }
      default: {
        if (tag > kTagEncoding) {
          error = "unknown section tag " + std::to_string(tag);
          return false;
        }
        // Records this walker does not parse: look for a code section ahead.
        for (size_t at = w.pos; at + 9 <= size; ++at) {
          if (data[at] != kTagCode) continue;
          uint32_t len = uint32_t(data[at + 1]) << 24 | uint32_t(data[at + 2]) << 16 |
                         uint32_t(data[at + 3]) << 8 | data[at + 4];
          if (len >= 4 && len <= size - at - 5 && std::memcmp(data + at + 5, "\x1bPMB", 4) == 0) {
            chunk.assign(data + at + 5, data + at + 5 + len);
            return true;
          }
        }
        return eof();
      }
    }
    if (!ok) return eof();
  }
  return eof();
}
