// Applet writer for tests: builds ".pma" files section by section and packs
// them. Sections are serialised at once in call order, so a test knows every
// byte offset while it builds (for linked files and declared objects that
// point into the container). Everything is big-endian.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using AppletBytes = std::vector<uint8_t>;

// Section tags.
enum AppletTag : uint8_t {
  kTagSkipped = 0,
  kTagCode = 1,
  kTagDeclaredObjects = 2,
  kTagDisplaySize = 3,
  kTagDisplayTitle = 4,
  kTagDisplayColor = 5,
  kTagDisplayPosition = 6,
  kTagLegacyDesktop = 7,
  kTagSourceMap = 8,
  kTagLabels = 9,
  kTagVersion = 10,
  kTagTitle = 11,
  kTagVersionString = 12,
  kTagCopyright = 13,
  kTagAuthor = 14,
  kTagDescription = 15,
  kTagLegacyMode = 16,
  kTagLegacyBackfill = 17,
  kTagDisplayBorderless = 18,
  kTagDisplayFixed = 19,
  kTagDisplaySizeable = 20,
  kTagLegacyHideTitleBar = 21,
  kTagLegacyScreenSize = 22,
  kTagLegacyScreenDepth = 23,
  kTagDisplayHidePointer = 24,
  kTagDisplayNoModeSwitch = 25,
  kTagLinkedFiles = 26,
  kTagSourceMapChunks = 27,
  kTagDisplayScale = 28,
  kTagNoDisplayRequest = 29,
  kTagDisplayNoHide = 30,
  kTagUserConstants = 31,
  kTagAppletFlags = 32,
  kTagScrambledSourceMap = 33,
  kTagIdentifier = 34,
  kTagEncoding = 35,
};

struct AppletLabel {
  uint32_t line = 0;
  std::string name;
};

struct AppletSourceMapEntry {
  uint32_t first_line = 0;
  uint32_t last_line = 0;
  uint32_t file_start_line = 0;
  std::string file;
  std::string chunk;  // written only in the section with chunk names
};

struct AppletLinkedFile {
  enum Kind { Inline, External, Dropped };
  Kind kind = Inline;
  std::string name;
  AppletBytes data;     // Inline: the bytes that follow the entry
  uint32_t size = 0;    // External: size and offset from the applet's start
  uint32_t offset = 0;
};

struct AppletUserConstant {
  std::string name;
  bool is_string = false;
  std::string text;   // is_string
  double number = 0;  // !is_string
};

// One record of the declared-object section. The kind record is raw bytes
// (see encode_display_declaration for displays).
struct AppletDeclaredObject {
  uint8_t kind = 0;
  uint32_t id = 1;
  uint32_t name_offset = 0, name_length = 0;
  uint32_t data_offset = 0, data_size = 0;
  uint32_t value = 0xFFFFFFFF;  // -1 = none
  uint32_t flags = 0;
  uint32_t line = 0;
  bool with_loader_names = true;  // applet version 6.0 and later
  std::string loader, adapter;
  AppletBytes kind_record;
};

struct AppletGradient {
  uint8_t type = 2;
  uint32_t centre_x = 500000, centre_y = 500000, balance = 500000, angle = 0;  // millionths
  std::vector<std::pair<uint32_t, uint32_t>> stops;  // {colour, position in millionths}
};

struct AppletBackfill {
  uint8_t type = 0xFF;  // -1 = none as a byte; 1-4 carry fields
  uint32_t color = 0xFFFFFFFF, end_color = 0xFFFFFFFF, brush = 0, x = 0, y = 0;
  uint8_t scale_picture = 0, smooth_scale = 0;
};

struct AppletRegion {
  uint32_t type = 0, x = 0, y = 0, width = 0, height = 0;
};

// Display declaration fields in file order (defaults of a fresh declaration).
struct AppletDisplayDeclaration {
  uint32_t bgpic = 0;
  uint32_t x = uint32_t(-100000), y = uint32_t(-100000);
  uint32_t width = 640, height = 480;
  uint32_t color = 0;
  uint32_t flags = 0;
  uint32_t ignored = 0;
  uint32_t scale_width = 0, scale_height = 0;
  std::vector<AppletRegion> drag_regions, size_regions;
  std::string title = "Pantomime";
  // from 4.7
  uint8_t fill_style = 1;
  uint32_t gradient_end_color = 0;
  int16_t gradient_angle = 0;
  uint32_t texture_brush = 0, texture_x = 0, texture_y = 0;
  AppletGradient gradient;  // from 5.0
  std::string reserved_text;  // from 5.2
  uint8_t orientation = 0;  // from 5.3
  // from 6.0
  uint8_t monitor = 0;
  bool has_menu = false;
  uint32_t menu_id = 0xFFFFFFFF;
  uint8_t mode = 1, desktop = 0;
  int16_t screen_width = -1, screen_height = -1;
  uint8_t screen_depth = 0xFF, hide_title_bar = 0;
  AppletBackfill backfill;
  std::string reserved_texts[3];
};

// One entry of the icon block that follows the code chunk.
struct AppletIcon {
  uint16_t width = 0, height = 0;
  uint8_t flags = 0;  // bit 0: second slot set, bit 1: mark the slot
  AppletBytes data;
};
// 'I', two zero bytes, the entries, and a zero width that ends the block.
AppletBytes encode_icon_block(const std::vector<AppletIcon>& icons);

// Big-endian pieces, for hand-built payloads.
void applet_put_u8(AppletBytes& out, uint8_t v);
void applet_put_u16(AppletBytes& out, uint16_t v);
void applet_put_u32(AppletBytes& out, uint32_t v);
void applet_put_double(AppletBytes& out, double v);
void applet_put_zstr(AppletBytes& out, std::string_view s);
void applet_put_lstr(AppletBytes& out, std::string_view s);

// Version-dependent records (major.minor is the applet version they go into).
AppletBytes encode_display_declaration(const AppletDisplayDeclaration& d, int major, int minor);
void encode_gradient(AppletBytes& out, const AppletGradient& g);
void encode_backfill(AppletBytes& out, const AppletBackfill& b, int major, int minor);

class AppletWriter {
 public:
  AppletWriter();  // starts with the plain magic "PMA\0"

  // Current length, i.e. the offset (from the applet's start) of the next byte.
  uint32_t offset() const { return uint32_t(out_.size()); }

  void raw(const AppletBytes& bytes);                      // anything, no tag
  void section(uint8_t tag, const AppletBytes& payload);   // tag byte + payload as given
  // Tag 0 holding `data`; returns the applet offset of the data's first byte.
  uint32_t skipped(const AppletBytes& data);
  void version(uint8_t major, uint8_t minor);
  void title(std::string_view s) { zstr_section(kTagTitle, s); }
  void version_string(std::string_view s) { zstr_section(kTagVersionString, s); }
  void copyright(std::string_view s) { zstr_section(kTagCopyright, s); }
  void author(std::string_view s) { zstr_section(kTagAuthor, s); }
  void description(std::string_view s) { zstr_section(kTagDescription, s); }
  void identifier(std::string_view s) { zstr_section(kTagIdentifier, s); }
  void encoding(uint8_t enc);  // 0 ISO-8859-1, 1 UTF-8
  void labels(const std::vector<AppletLabel>& labels);
  void source_map(const std::vector<AppletSourceMapEntry>& entries);              // tag 8
  void source_map_with_chunks(const std::vector<AppletSourceMapEntry>& entries);  // tag 27
  // Tag 26. Returns the applet offset of each entry's data (inline entries:
  // where their bytes were written; external: the given offset; dropped: 0).
  std::vector<uint32_t> linked_files(const std::vector<AppletLinkedFile>& files, uint32_t ignored = 0);
  void user_constants(const std::vector<AppletUserConstant>& constants);  // ends with an empty name
  // Tag 32; the three further values are written when `extra` is set (version 6 on).
  void applet_flags(uint32_t flags, bool extra = true, uint32_t x1 = 0, uint32_t x2 = 0, uint8_t x3 = 0);
  void declared_objects(const std::vector<AppletDeclaredObject>& objects);
  void zstr_section(uint8_t tag, std::string_view s);

  // Code section (tag 1: u32 length + chunk), then the icon block bytes (the
  // reader skips zero bytes and looks for 'I'), then trailing bytes. Returns
  // the finished applet; the writer is empty afterwards.
  AppletBytes finish(const AppletBytes& chunk, const AppletBytes& icon_block = {},
                     const AppletBytes& trailing = {});

 private:
  AppletBytes out_;
};

// Pack container: 4-byte magic, 4 reserved bytes, one zlib stream of `data`
// (default level, default window); `after` is appended behind the stream.
AppletBytes pak_pack_bytes(const AppletBytes& data, std::string_view magic = std::string_view("PMZ\0", 4),
                           const AppletBytes& after = {});
// Inflates a pack container of any magic; `consumed` gets 8 + stream bytes.
bool pak_unpack_bytes(const uint8_t* data, size_t size, AppletBytes& out, size_t* consumed,
                      std::string& error);

// Finds the code chunk of a plain or packed applet: walks the sections (for
// tags whose layout depends on records the walker does not parse, 2 and 33,
// it searches forward for a code section that holds a chunk signature).
bool applet_find_code(const uint8_t* data, size_t size, AppletBytes& chunk, std::string& error);
