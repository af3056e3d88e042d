/*
 * Creates, copies, moves and frees the job records of text draws. Ownership differs by origin:
 * text_job_make only borrows the text pointer, while text_job_clone allocates the text and both
 * tables, and text_job_release is meant for such clones. The style is copied by plain assignment
 * in both.
 */
#include "text/layout/text_job.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/mem.h"
#include "display/special_position.h"

TextJob text_job_make(const TextStyle& style, const char* text)
{
  TextJob job{};
  job.style = style;
  job.text = text;
  job.alignment = special_position::LEFT;
  job.encoding = text_default_encoding();
  return job;
}

void text_job_free_tables(TextJob* job)
{
  mem_free(job->wrap_table);
  mem_free(job->tab_table);
  job->wrap_table = job->tab_table = nullptr;
  job->wrap_count = job->tab_table_count = 0;
}

namespace {

template <typename T>
T* duplicate(const T* from, size_t count)
{
  // NULL stays NULL, and a count of 0 still allocates one element, so a NULL copy of a table that
  // exists can only mean failed memory.
  if (!from) return nullptr;
  auto* copy = static_cast<T*>(mem_alloc(std::max<size_t>(count, 1) * sizeof(T), 1));
  if (copy && count) std::memcpy(copy, from, count * sizeof(T));
  return copy;
}

}  // namespace

bool text_job_clone(const TextJob& from, TextJob* to)
{
  TextJob copy = from;
  const char* text = from.text ? from.text : "";
  copy.text = duplicate(text, std::strlen(text) + 1);
  copy.wrap_table = duplicate(from.wrap_table, static_cast<size_t>(std::max(from.wrap_count, 0)));
  copy.tab_table = duplicate(from.tab_table, static_cast<size_t>(std::max(from.tab_table_count, 0)));
  if (!copy.text || (from.wrap_table && !copy.wrap_table) || (from.tab_table && !copy.tab_table)) {
    // By now the three pointers hold copies or NULL, so this frees the partial clone and leaves
    // the source's memory alone.
    text_job_release(&copy);
    return false;
  }
  *to = copy;
  return true;
}

void text_job_shift(TextJob* job, int64_t dx, int64_t dy)
{
  // The sum is made in 64 bits and clamped, so a far move stops at the int32 limits instead of
  // wrapping round.
  const auto moved = [](int32_t v, int64_t d) {
    return static_cast<int32_t>(std::clamp<int64_t>(v + d, INT32_MIN, INT32_MAX));
  };
  job->cursor_x = moved(job->cursor_x, dx);
  job->left_margin = moved(job->left_margin, dx);
  job->wrap = moved(job->wrap, dx);
  for (int i = 0; i < job->tab_count; i++) job->tabs[i] = moved(job->tabs[i], dx);
  job->cursor_y = moved(job->cursor_y, dy);
}

bool text_cursor_is_constant(int x, int y)
{
  // A place constant with its offset of up to +-4999.
  const auto near = [](int value, int place) { return value >= place - 4999 && value <= place + 4999; };
  namespace sp = special_position;
  // CENTER at -100000 covers -104999 to -95001 and LEFT at -90000 covers -94999 to -85001, so the
  // ranges do not overlap.
  return near(x, sp::CENTER) || near(x, sp::LEFT) || near(x, sp::RIGHT) || near(y, sp::CENTER) ||
         near(y, sp::TOP) || near(y, sp::BOTTOM);
}

void text_job_release(TextJob* job)
{
  mem_free(const_cast<char*>(job->text));
  job->text = nullptr;
  text_job_free_tables(job);
}
