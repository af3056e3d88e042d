/*
 * Measures the box around all runs of a layout and then moves the runs of each line inside it. The
 * box is final before any line is shifted, since the free space of a line is counted against it.
 * Runs are changed in place, and lines are told apart by their y alone, so runs must arrive in
 * line order.
 */
#include "text/layout/text_geometry.h"

#include <algorithm>
#include <limits>

#include "display/special_position.h"

namespace {

// Runs [first, last) share one line.
struct Line {
  size_t first, last;
};

std::vector<Line> lines_of(const std::vector<TextRun>& runs)
{
  std::vector<Line> lines;
  for (size_t i = 0; i < runs.size(); i++)
    if (i == 0 || runs[i].y != runs[i - 1].y)
      lines.push_back({i, i + 1});
    else
      lines.back().last = i + 1;
  return lines;
}

// Hands n pixels out one at a time, left to right, over the word-start runs
// after the first; each pixel moves that run and the rest of the line.
void justify(std::vector<TextRun>& runs, const Line& line, int64_t n, int64_t space_width, bool line_below)
{
  std::vector<size_t> gaps;
  for (size_t i = line.first + 1; i < line.last; i++)
    if (runs[i].word_start) gaps.push_back(i);
  if (gaps.empty()) return;
  const int64_t count = static_cast<int64_t>(gaps.size());
  // Without a line directly below, 50 free pixels over 2 gaps with a 10-pixel space give 25 > 20,
  // and nothing moves.
  if (!line_below && n / count > 2 * space_width) return;  // a last line with wide gaps keeps its places
  int64_t shift = 0;
  size_t g = 0;
  for (size_t i = line.first + 1; i < line.last; i++) {
    if (g < gaps.size() && gaps[g] == i) {
      // The remainder goes to the leftmost gaps: 7 pixels over 3 gaps add 3, 2 and 2, so the words
      // move by 3, 5 and 7 and the last one ends at the edge.
      shift += n / count + (static_cast<int64_t>(g) < n % count ? 1 : 0);
      g++;
    }
    runs[i].x += shift;
  }
}

}  // namespace

void text_align(TextLayout* layout, int64_t first_line_offset, int64_t wrap, int alignment, TextGeometry* out)
{
  std::vector<TextRun>& runs = layout->runs;
  const bool one_line = std::all_of(runs.begin(), runs.end(), [](const TextRun& r) { return r.y == 0; });
  out->first_line_offset = one_line ? first_line_offset : 0;
  if (one_line)
    for (TextRun& r : runs) r.x -= first_line_offset;

  // Starting left and top at 0 keeps both offsets from becoming positive, even when all ink lies
  // further in.
  int64_t left = 0, top = 0, right = std::numeric_limits<int64_t>::min(), bottom = 0, last_y = 0;
  int64_t ink_right = std::numeric_limits<int64_t>::min();
  for (const TextRun& r : runs) {
    const RunExtent& e = r.extent;
    left = std::min(left, std::min(e.left, 0) + e.margin_left + r.x);
    top = std::min<int64_t>(top, e.margin_top);
    right = std::max(right, r.x + e.box_width + e.margin_right);
    bottom = std::max<int64_t>(bottom, e.margin_bottom);
    last_y = std::max(last_y, r.y);
    ink_right = std::max(ink_right, r.x + e.right + 1);
  }
  out->left_offset = left;
  out->top_offset = top;
  out->width = right - left;
  // The wrap width counts from x 0, so overhang to the left is added: wrap 100 with left -2 allows
  // 102.
  if (wrap > 0) out->width = std::min(out->width, wrap - left);
  out->width = std::max<int64_t>(out->width, 1);
  out->height = bottom + last_y + layout->font_height - top + 1;

  // Lines align to the widest ink, not to the wrap width, unless the cut box is narrower.
  const int64_t edge = std::min(ink_right, out->width - 1);
  const std::vector<Line> lines = lines_of(runs);
  for (size_t l = 0; l < lines.size(); l++) {
    const Line& line = lines[l];
    const TextRun& last = runs[line.last - 1];
    const int64_t free = edge - (last.x + last.extent.right + 1);
    int64_t shift = 0;
    if (alignment == special_position::RIGHT)
      shift = free;
    else if (alignment == special_position::CENTER)
      shift = free / 2;
    if (shift)
      for (size_t i = line.first; i < line.last; i++) runs[i].x += shift;
    if (alignment == special_position::JUSTIFIED && free > 0) {
      // An empty line makes no run, so the line before it finds a y gap larger than one font
      // height and counts as a last line.
      const bool below = l + 1 < lines.size() && runs[lines[l + 1].first].y == last.y + layout->font_height;
      justify(runs, line, free, layout->space_width, below);
    }
  }
}
