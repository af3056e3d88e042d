#include "text/layout/text_job.h"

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
