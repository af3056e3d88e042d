// The registry of font files: every face found in the font path folders,
// the system's font folders and "Fonts" of the current directory, by family
// and style, so that a face opens by its name. Built on the first lookup,
// dropped when a font path is added, rebuilt for each listing. The name
// reader and the style words serve the native font engine too.
#pragma once

#include <cstddef>
#include <cstdint>

struct FileHandle;

// One face, or one bitmap font contents file.
struct FontFileEntry {
  FontFileEntry* next;
  const char* path;
  const char* full_name;  // the family, or family, blank and style
  const char* family;
  int32_t weight;  // 80 unless a style word sets it
  int32_t slant;   // 0 unless a style word sets it
  int32_t bitmap;  // 1 for a bitmap font contents file with sizes
  uint32_t collection_offset;  // the face's table directory inside a ".ttc" file, else 0
  uint32_t resource_offset;    // the face's window inside a ".dfont" file, else 0
  uint32_t resource_length;
  int32_t size_count;
  const uint8_t* sizes;  // the distinct pixel heights of a bitmap font
};

// Builds the registry when it is empty. listing 1 registers each face once
// (GetAvailableFonts); 0 also registers a plain face under its bare family.
void font_registry_build(int listing);
void font_registry_free();
// Scans one file of a font folder by its name's ending (".ttf", ".otf",
// ".ttc", ".dfont", ".font"; names under 6 characters are passed over).
void font_registry_scan_file(const char* path, const char* name, int listing);
const FontFileEntry* font_registry_first();
// Registers a face: nothing when an entry of the same full name (without
// regard to case) exists, so the first file scanned wins. The style words
// set weight and slant. 1 added, 0 not (a duplicate, or no memory).
int font_registry_add(const char* path, const char* family, const char* style, int bitmap,
                      uint32_t collection_offset, uint32_t resource_offset, uint32_t resource_length,
                      const uint8_t* sizes, int size_count);

// Where a face lies: the file's path (or a temporary copy of a collection
// face, temporary 1, deleted by whoever opens it), and the window of a
// resource face (offset and length 0 for a whole file).
struct FontFileHit {
  char path[1024];
  uint32_t offset;
  uint32_t length;
  int temporary;
};
// The file holding a face, building the registry when needed. With weight
// -1 name is compared with the full names; else with the families, and
// weight and slant must match too. Bitmap fonts never match; whole_files
// passes over collection and resource faces. 1 found (hit filled), 0 not.
int font_find_file(const char* name, int weight, int slant, int whole_files, FontFileHit* hit);

// The family (name id 1) and style (name id 2) of the sfnt face whose table
// directory begins at the handle's position, table offsets counted from
// base. 1 read, 0 when it is no sfnt face or has no usable names. Names keep
// at most 255 bytes once zero bytes are dropped.
int sfnt_read_family_style(FileHandle* file, char family[256], char style[256], uint32_t base);

// A style word: kind 0 sets the weight, 1 the slant.
struct FontStyleWord {
  const char* word;
  int32_t kind;
  int32_t value;
};
enum : int32_t { FONT_STYLE_WEIGHT = 0, FONT_STYLE_SLANT = 1 };
// The row of a word (without regard to case), or none.
const FontStyleWord* font_style_word_find(const char* word);
// True for the styles of a family's plain face ("regular", "plain",
// "normal", "book", "roman", without regard to case).
bool font_style_is_regular(const char* style);
