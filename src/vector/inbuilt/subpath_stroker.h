// The stroker operations stock FreeType lacks: a sub-path whose open flag
// is decided when it ends, and adding an outline's contours without
// rewinding what the stroker holds. A sub-path's segments are recorded
// and replayed into the FreeType stroker once its end says how.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H

#include <cstdint>
#include <vector>

class SubPathStroker {
 public:
  explicit SubPathStroker(FT_Stroker stroker) : stroker_(stroker) {}

  // stroker_begin_open_subpath: a sub-path begins at the point (any
  // sub-path not yet ended is dropped).
  void begin_open_subpath(FT_Vector point);
  void line_to(FT_Vector to);
  void cubic_to(FT_Vector c1, FT_Vector c2, FT_Vector to);
  // stroker_end_subpath_as: the sub-path goes to the stroker as if it had
  // been begun with this open flag. A sub-path of which FreeType would make
  // no segment is not ended at all: its stroker faults ending one open.
  FT_Error end_subpath_as(bool open);
  bool in_subpath() const { return active_; }

 private:
  struct Segment {
    uint8_t points;  // 1 line, 3 cubic
    FT_Vector p[3];
  };
  FT_Stroker stroker_;
  bool active_ = false;
  FT_Vector start_{};
  std::vector<Segment> segments_;
};

// stroker_parse_outline_append: every contour of the outline added as
// FT_Stroker_ParseOutline does, without rewinding the stroker first. With
// open_of_contour each contour takes its own flag, else opened for all.
FT_Error stroker_parse_outline_append(FT_Stroker stroker, const FT_Outline* outline, bool opened,
                                      const uint8_t* open_of_contour = nullptr);
