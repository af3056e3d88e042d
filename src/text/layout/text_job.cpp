#include "text/layout/text_job.h"

#include <algorithm>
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
    text_job_release(&copy);
    return false;
  }
  *to = copy;
  return true;
}

void text_job_release(TextJob* job)
{
  mem_free(const_cast<char*>(job->text));
  job->text = nullptr;
  text_job_free_tables(job);
}
