// Layout of styled text: the text is cleaned of its tags and cut into runs
// of one style, laid out in lines one font height apart, with tab stops
// (Print) and word wrapping by a width or by a table of line-starting
// words. A layout that measured its breaks records them, so that a later
// layout of the same job can replay them.
#pragma once

#include <cstdint>
#include <vector>

#include "base/error_codes.h"
#include "text/layout/text_job.h"

struct VmState;

struct TextLayoutInput {
  const TextJob* job;
  int raw;            // no tags: InKeyStr's echo ("[[" and "]]" still stand for one bracket)
  int tab_stops;      // Print: tabs go to the job's stops; otherwise a tab is a space
  int64_t start_x;    // the pen's first x (Print: cursor x - left margin)
  int64_t wrap;       // the wrap width, 0 for none
  // Replayed tables: a wrap table switches wrapping by width off.
  const int32_t* wrap_table;
  int32_t wrap_count;
  const int32_t* tab_table;
  int32_t tab_count;
};

struct TextLayout {
  std::vector<char> cleaned;  // the text without its tags; the runs point into it
  std::vector<TextRun> runs;
  int64_t pen_x = 0, pen_y = 0;  // where the text ends
  std::vector<int32_t> wrap_record;  // the words that wrapped by width
  std::vector<int32_t> tab_record;   // the stop of every tab, -1 for a new line
  int32_t font_height = 0;
  int32_t space_width = 0;  // of one space in the job's style
};

ErrorCode text_layout(VmState* vm, const TextLayoutInput& in, TextLayout* out);
// The last run of every line loses its trailing spaces (and is measured
// again, or disappears when nothing is left) when it is underlined or the
// alignment is not LEFT.
ErrorCode text_trim_line_ends(TextLayout* layout, int alignment, int encoding);
