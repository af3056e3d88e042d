/*
 * Cuts a job's text into measured, positioned runs in a single pass, with tags removed and doubled
 * brackets reduced to one. The main loop handles blanks, line feeds and tabs itself and hands the
 * rest to word(), which places a word on the current line first; only then does end_word() decide
 * whether it wraps, and move_word() shifts what was placed. Wrap and tab choices are either made
 * here and recorded, or read from tables handed in. Trimming works on a finished layout and
 * measures again the runs it shortens.
 */
#include "text/layout/text_layout.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "display/special_position.h"
#include "text/layout/text_extent.h"
#include "text/layout/text_tags.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

ErrorCode measure(TextRun* r, int encoding)
{
  return text_style_extent(r->text, r->length, encoding, &r->extent, &r->style);
}

// One pass over the text. The pending run is the text not yet in a run: it
// starts at the pen (the pen moves only when a run ends, so while a run is
// pending the pen is its x) and stays pending across blanks and words of its
// style.
class Layouter {
 public:
  Layouter(VmState* vm, const TextLayoutInput& in, TextLayout* out)
      : vm_(vm), in_(in), job_(*in.job), out_(*out), style_(in.job->style)
  {
  }

  ErrorCode run()
  {
    const char* text = job_.text && job_.text[0] ? job_.text : " ";
    const size_t n = std::strlen(text);
    // Sized once for the whole pass, because runs keep pointers into this buffer and a
    // reallocation would leave them dangling. It is large enough since no input byte writes more
    // than one byte.
    out_.cleaned.assign(n + 1, 0);
    FontHandle* font = text_style_font(&job_.style);
    if (!font) return ERR_MEM;
    height_ = font->height;
    out_.font_height = height_;
    RunExtent space{};
    if (ErrorCode code = text_style_extent(" ", 1, job_.encoding, &space, &job_.style)) return code;
    // Taken from the job's own style, so justified blanks have one width even where tags change
    // the font.
    out_.space_width = space.advance;
    pen_ = in_.start_x;
    const bool justified = job_.alignment == special_position::JUSTIFIED;
    for (size_t i = 0; i < n;) {
      const char c = text[i];
      ErrorCode code = ERR_NONE;
      if (c == '\r') {
        i++;
      } else if (c == '\n') {
        code = flush();
        new_line();
        next_word_start_ = true;
        i++;
      } else if (c == ' ' || (c == '\t' && !in_.tab_stops)) {
        if (justified) {
          // Justified text gets no blanks in its runs: each blank ends the run and only moves the
          // pen, so that every word can be shifted on its own later.
          code = flush();
          pen_ += out_.space_width;
        } else {
          append(' ', false);
        }
        next_word_start_ = true;
        i++;
      } else if (c == '\t') {
        code = tab();
        i++;
      } else {
        code = word(text, &i);
      }
      if (code) return code;
    }
    // The last run is still pending when the text ends, and the final pen position is known only
    // once it is measured.
    if (ErrorCode code = flush()) return code;
    out_.pen_x = pen_;
    out_.pen_y = line_y_;
    return ERR_NONE;
  }

 private:
  struct Pending {
    bool active = false;
    int32_t start = 0;  // in the cleaned text
    int64_t x = 0;
    int32_t word_start = 0;
    TextStyle style{};
  };

  void append(char c, bool word_start)
  {
    // Position and style are fixed at the first byte; a later style change must therefore flush
    // before more text is appended.
    if (!pending_.active) pending_ = Pending{true, size_, pen_, word_start ? 1 : 0, style_};
    out_.cleaned[static_cast<size_t>(size_++)] = c;
  }

  TextRun make_run(int32_t start, int32_t length, int64_t x, int32_t word_start, const TextStyle& style) const
  {
    TextRun r{};
    r.text = out_.cleaned.data() + start;
    r.length = length;
    r.x = x;
    r.y = line_y_;
    r.word_start = word_start;
    r.style = style;
    return r;
  }

  ErrorCode flush()
  {
    if (!pending_.active) return ERR_NONE;
    pending_.active = false;
    TextRun r = make_run(pending_.start, size_ - pending_.start, pending_.x, pending_.word_start, pending_.style);
    if (ErrorCode code = measure(&r, job_.encoding)) return code;
    pen_ = r.x + r.extent.advance;
    out_.runs.push_back(r);
    return ERR_NONE;
  }

  void new_line()
  {
    pen_ = 0;
    line_y_ += height_;
    line_words_ = 0;
  }

  ErrorCode tab()
  {
    // The pen is stale while a run is pending, so the run has to end before a stop is looked up.
    if (ErrorCode code = flush()) return code;
    int32_t stop = -1;
    if (in_.tab_table) {
      if (tab_index_ < in_.tab_count) stop = in_.tab_table[tab_index_];
      // A table that has run out, or an entry that names no existing stop, counts as a new line.
      if (stop < -1 || stop >= job_.tab_count) stop = -1;
    } else {
      for (int k = 0; k < job_.tab_count; k++) {
        // Stops are compared with the left margin included, and must lie strictly beyond the pen:
        // margin 10, pen 30 and stops 40 and 80 pick 80, which puts the pen at 70.
        if (pen_ + job_.left_margin < job_.tabs[k]) {
          stop = k;
          break;
        }
      }
      // A stop at or past the right limit leaves no room for text, so the tab starts a new line
      // instead.
      if (stop >= 0 && in_.wrap > 0 && job_.tabs[stop] >= in_.wrap) stop = -1;
    }
    tab_index_++;
    out_.tab_record.push_back(stop);
    if (stop < 0)
      new_line();
    else
      pen_ = int64_t{job_.tabs[stop]} - job_.left_margin;
    next_word_start_ = true;
    return ERR_NONE;
  }

  ErrorCode word(const char* text, size_t* at)
  {
    const bool starts_word = next_word_start_;
    next_word_start_ = false;
    const int32_t begin = size_;
    const size_t first_run = out_.runs.size();
    size_t i = *at;
    while (text[i] && !is_blank(text[i])) {
      const char c = text[i];
      const bool first = size_ == begin;
      // Tested before the tag cases, so "[[" writes a single "[" with tag parsing off as well.
      if ((c == '[' || c == ']') && text[i + 1] == c) {
        append(c, first && starts_word);
        i += 2;
      } else if (c == ']' && !in_.raw) {
        return ERR_TEXTSYNTAX;
      } else if (c == '[' && !in_.raw) {
        TextStyle s = style_;
        int used = 0;
        if (ErrorCode code = text_parse_tag(vm_, text + i, &s, &colours_, &used)) return code;
        // A tag that leaves the style as it was does not split the run.
        if (!text_style_equal(s, style_))
          if (ErrorCode code = flush()) return code;
        style_ = s;
        i += static_cast<size_t>(used);
      } else {
        append(c, first && starts_word);
        i++;
      }
    }
    *at = i;
    return end_word(begin, first_run);
  }

  // The largest x + box width + right margin over the word's runs, the
  // pending one measured as it stands.
  ErrorCode right_edge(size_t first_run, int64_t* right)
  {
    *right = std::numeric_limits<int64_t>::min();
    for (size_t k = first_run; k < out_.runs.size(); k++) {
      const TextRun& r = out_.runs[k];
      *right = std::max(*right, r.x + r.extent.box_width + r.extent.margin_right);
    }
    // Measured without flushing, so checking the width does not cut a run that may still grow.
    if (pending_.active) {
      TextRun r = make_run(pending_.start, size_ - pending_.start, pending_.x, 0, pending_.style);
      if (ErrorCode code = measure(&r, job_.encoding)) return code;
      *right = std::max(*right, r.x + r.extent.box_width + r.extent.margin_right);
    }
    return ERR_NONE;
  }

  ErrorCode advance_of(int32_t start, int32_t length, const TextStyle& style, int64_t* advance)
  {
    RunExtent e{};
    if (ErrorCode code = text_style_extent(out_.cleaned.data() + start, length, job_.encoding, &e, &style))
      return code;
    *advance = e.advance;
    return ERR_NONE;
  }

  ErrorCode end_word(int32_t begin, size_t first_run)
  {
    // Words made only of tags take a number too, which keeps the numbering in step between a
    // recorded layout and one that reads its table.
    const int32_t number = words_++;
    if (size_ == begin) return ERR_NONE;  // only tags: nothing to place
    line_words_++;
    bool wraps = false;
    if (in_.wrap_table) {
      // Entries are used up in order, so the table must ascend; an entry that is never matched
      // holds back those after it.
      if (wrap_index_ < in_.wrap_count && in_.wrap_table[wrap_index_] == number) {
        wraps = true;
        wrap_index_++;
      }
    } else if (in_.wrap > 0) {
      int64_t right = 0;
      if (ErrorCode code = right_edge(first_run, &right)) return code;
      wraps = right > in_.wrap;
    }
    if (!wraps) return ERR_NONE;
    // Where the word starts: inside the run that holds its first byte when
    // that run began before it.
    TextRun* holder = first_run < out_.runs.size() && out_.runs[first_run].text < out_.cleaned.data() + begin
                          ? &out_.runs[first_run]
                          : nullptr;
    // Without a style change inside the word, the run that holds its start is still pending and
    // may carry earlier words of the line.
    const bool pending_holds = !holder && pending_.active && pending_.start < begin;
    // Holds when the word is wholly pending from its first byte, since the pen then still stands
    // at its start.
    int64_t word_x = pen_;
    if (holder || pending_holds) {
      const int32_t start = holder ? static_cast<int32_t>(holder->text - out_.cleaned.data()) : pending_.start;
      int64_t prefix = 0;
      // The advance of the text before the word, blanks included, gives its x: a run at 20 with a
      // prefix of 45 puts the word at 65.
      if (ErrorCode code = advance_of(start, begin - start, holder ? holder->style : pending_.style, &prefix))
        return code;
      word_x = (holder ? holder->x : pending_.x) + prefix;
    } else if (first_run < out_.runs.size()) {
      word_x = out_.runs[first_run].x;
    }
    // A word alone at the start of a line stays there.
    if (line_words_ == 1 && word_x <= 0) return ERR_NONE;
    // A first word that began at a positive start_x does get here and moves down, as the line
    // below offers more room.
    if (!in_.wrap_table) out_.wrap_record.push_back(number);
    return move_word(begin, first_run, word_x, holder != nullptr, pending_holds);
  }

  // Moves the word to the next line, its runs from x 0 on; the run holding
  // its start is split there.
  ErrorCode move_word(int32_t begin, size_t first_run, int64_t word_x, bool split_run, bool split_pending)
  {
    if (split_pending) {
      // Made before line_y_ changes, because make_run stamps the current line's y on the run. The
      // word itself stays pending, so text after it can still join its run.
      TextRun prefix = make_run(pending_.start, begin - pending_.start, pending_.x, pending_.word_start, pending_.style);
      if (ErrorCode code = measure(&prefix, job_.encoding)) return code;
      out_.runs.push_back(prefix);
      pending_.start = begin;
      pending_.x = 0;
      pending_.word_start = 1;
      pen_ = 0;
      line_y_ += height_;
      line_words_ = 1;
      return ERR_NONE;
    }
    line_y_ += height_;
    line_words_ = 1;
    size_t from = first_run;
    if (split_run) {
      TextRun& holder = out_.runs[first_run];
      const int32_t prefix = static_cast<int32_t>(out_.cleaned.data() + begin - holder.text);
      // A copy, since the insert below may move the vector's storage and invalidate the holder
      // reference.
      TextRun rest = holder;
      rest.text += prefix;
      rest.length -= prefix;
      rest.x = word_x;  // shifted to 0 below
      rest.word_start = 1;
      holder.length = prefix;
      if (ErrorCode code = measure(&holder, job_.encoding)) return code;
      if (ErrorCode code = measure(&rest, job_.encoding)) return code;
      out_.runs.insert(out_.runs.begin() + static_cast<std::ptrdiff_t>(first_run) + 1, rest);
      from = first_run + 1;
    }
    // The word keeps its inner spacing: with word_x 90, runs at 90 and 110 go to 0 and 20, and a
    // pen at 130 goes to 40.
    for (size_t k = from; k < out_.runs.size(); k++) {
      out_.runs[k].x -= word_x;
      out_.runs[k].y = line_y_;
    }
    pen_ -= word_x;
    if (pending_.active) pending_.x -= word_x;
    return ERR_NONE;
  }

  VmState* vm_;
  const TextLayoutInput& in_;
  const TextJob& job_;
  TextLayout& out_;
  TextStyle style_;
  Pending pending_;
  // Handed to every tag parse of the pass, so what one tag leaves in it is there for the next.
  std::vector<uint32_t> colours_;
  int32_t size_ = 0;
  int32_t height_ = 0;
  int64_t pen_ = 0, line_y_ = 0;
  // False at first, so the opening word of a text that begins without a blank is not marked as
  // following one.
  bool next_word_start_ = false;
  int32_t words_ = 0;       // words ended so far
  int32_t line_words_ = 0;  // of them on the current line
  int32_t wrap_index_ = 0, tab_index_ = 0;
};

}  // namespace

ErrorCode text_layout(VmState* vm, const TextLayoutInput& in, TextLayout* out)
{
  *out = TextLayout{};
  return Layouter(vm, in, out).run();
}

ErrorCode text_trim_line_ends(TextLayout* layout, int alignment, int encoding)
{
  std::vector<TextRun>& runs = layout->runs;
  // Going backwards keeps the indexes still to visit valid after an erase. It also lets the run
  // before an erased one become the line's last and be trimmed in turn.
  for (size_t i = runs.size(); i-- > 0;) {
    TextRun& r = runs[i];
    const bool last_of_line = i + 1 == runs.size() || runs[i + 1].y != r.y;
    // Trailing blanks matter only where they would show as underline or shift an aligned line, so
    // plain LEFT runs keep theirs.
    if (!last_of_line || (!(r.style.flags & TEXTSTYLE_UNDERLINED) && alignment == special_position::LEFT)) continue;
    int32_t length = r.length;
    while (length > 0 && r.text[length - 1] == ' ') length--;
    if (length == r.length) continue;
    if (length == 0) {
      // Text of blanks alone can end up with no runs at all.
      runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    r.length = length;
    if (ErrorCode code = measure(&r, encoding)) return code;
  }
  return ERR_NONE;
}
