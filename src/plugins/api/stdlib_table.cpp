// StdLibApiTable: the C library, with names in the current TextMode.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "base/text_encoding.h"
#include "platform/console.h"
#include "platform/plugin_libc.h"
#include "plugins/api/api_slot.h"
#include "plugins/api/api_tables.h"

namespace {

// A name as the file system takes it: UTF-8. Empty for a name that does not
// convert (no file has it).
std::string fs_name(const char* name)
{
  if (!name) return {};
  if (text_mode() == TEXTMODE_UTF8) return name;
  char* utf8 = text_convert_encoding(name, TEXTMODE_LATIN1, TEXTMODE_UTF8);
  std::string out = utf8 ? utf8 : "";
  std::free(utf8);
  return out;
}

FILE* api_fopen(const char* name, const char* mode)
{
  const std::string n = fs_name(name);
  return n.empty() || !mode ? nullptr : std::fopen(n.c_str(), mode);
}

int api_vsscanf_unsupported(const char*, const char*, va_list)
{
  debug_print("*** vsscanf() not supported on this platform ***\n");
  return 0;
}

int api_stricmp(const char* a, const char* b) { return text_compare_nocase(a, b); }
int api_strnicmp(const char* a, const char* b, size_t n) { return text_compare_nocase_n(a, b, n); }
int api_tolower(int c) { return static_cast<int>(char_to_lower(static_cast<uint32_t>(c))); }
int api_toupper(int c) { return static_cast<int>(char_to_upper(static_cast<uint32_t>(c))); }
char* api_strlwr(char* text)
{
  if (text) lowercase_in_place(text);
  return text;
}
char* api_strupr(char* text)
{
  if (text) uppercase_in_place(text);
  return text;
}

// A plug-in that trusted a 0 read a struct timeval nobody had filled.
int api_gettimeofday_unsupported(void*, void*)
{
  debug_print("*** gettimeofday() not supported on this platform ***\n");
  errno = ENOSYS;
  return -1;
}

int64_t api_time(int64_t* out)
{
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  if (out) *out = now;
  return now;
}

// Adding 1.5 x 2^52 leaves the nearest integer (halves to even, in the
// current rounding mode) in the low bits of the double.
int round_to_int(double value)
{
  const double shifted = value + 6755399441055744.0;
  int64_t bits;
  std::memcpy(&bits, &shifted, sizeof bits);
  return static_cast<int>(static_cast<int32_t>(bits));
}

PluginTime g_time;

PluginTime* to_record(const std::tm* tm)
{
  if (!tm) return nullptr;
  g_time = PluginTime{56, tm->tm_sec, tm->tm_min, tm->tm_hour, tm->tm_mday, tm->tm_mon, tm->tm_year,
                      tm->tm_wday, tm->tm_yday, tm->tm_isdst, 0, 0};
  return &g_time;
}

std::tm from_record(const PluginTime* t)
{
  std::tm tm{};
  tm.tm_sec = t->sec;
  tm.tm_min = t->min;
  tm.tm_hour = t->hour;
  tm.tm_mday = t->mday;
  tm.tm_mon = t->mon;
  tm.tm_year = t->year;
  tm.tm_wday = t->wday;
  tm.tm_yday = t->yday;
  tm.tm_isdst = t->isdst;
  return tm;
}

PluginTime* api_localtime(const int64_t* time)
{
  if (!time) return nullptr;
  std::tm tm{};
  return platform_localtime(*time, 0, &tm) ? to_record(&tm) : nullptr;
}

PluginTime* api_gmtime(const int64_t* time)
{
  if (!time) return nullptr;
  std::tm tm{};
  return platform_localtime(*time, 1, &tm) ? to_record(&tm) : nullptr;
}

char g_asctime[64];

char* api_asctime(const PluginTime* t)
{
  if (!t) return nullptr;
  const std::tm tm = from_record(t);
  return std::strftime(g_asctime, sizeof g_asctime, "%a %b %e %H:%M:%S %Y\n", &tm) ? g_asctime : nullptr;
}

char* api_ctime(const int64_t* time)
{
  PluginTime* t = api_localtime(time);
  return t ? api_asctime(t) : nullptr;
}

int64_t api_mktime(PluginTime* t)
{
  if (!t) return -1;
  std::tm tm = from_record(t);
  const int64_t seconds = static_cast<int64_t>(std::mktime(&tm));
  *t = PluginTime{56, tm.tm_sec, tm.tm_min, tm.tm_hour, tm.tm_mday, tm.tm_mon, tm.tm_year, tm.tm_wday, tm.tm_yday,
                  tm.tm_isdst, 0, 0};
  return seconds;
}

size_t api_strftime(char* buffer, size_t size, const char* format, const PluginTime* t)
{
  if (!buffer || !format || !t) return 0;
  const std::tm tm = from_record(t);
  return std::strftime(buffer, size, format, &tm);
}

double api_difftime(int64_t later, int64_t earlier, double* out)
{
  const double d = static_cast<double>(later - earlier);
  if (out) *out = d;
  return d;
}

void api_clearerr(FILE* f) { std::clearerr(f); }
int api_fileno(FILE* f) { return platform_fileno(f); }

void fill_stat(const PlatformStat& s, PluginStat* out)
{
  out->flags = s.directory ? PLUGINSTAT_DIRECTORY : 0;
  if (s.readable) out->flags |= PLUGINSTAT_READ;
  if (s.writable) out->flags |= PLUGINSTAT_WRITE;
  if (s.executable) out->flags |= PLUGINSTAT_EXECUTE;
  out->size = s.size;
  out->atime = s.atime;
  out->mtime = s.mtime;
  out->ctime = s.ctime;
}

int api_fstat(int descriptor, PluginStat* out)
{
  PlatformStat s;
  if (!out || !platform_fstat(descriptor, &s)) return -1;
  fill_stat(s, out);
  return 0;
}

int api_stat(const char* name, PluginStat* out)
{
  const std::string n = fs_name(name);
  PlatformStat s;
  if (!out || n.empty() || !platform_stat(n.c_str(), &s)) return -1;
  fill_stat(s, out);
  return 0;
}

int api_rename(const char* from, const char* to)
{
  const std::string a = fs_name(from), b = fs_name(to);
  return a.empty() || b.empty() || std::rename(a.c_str(), b.c_str()) != 0 ? -1 : 0;
}

int api_remove(const char* name)
{
  const std::string n = fs_name(name);
  return n.empty() || std::remove(n.c_str()) != 0 ? -1 : 0;
}

int api_get_errno() { return errno; }
void api_set_errno(int value) { errno = value; }
FILE* api_stdin() { return stdin; }
FILE* api_stdout() { return stdout; }
FILE* api_stderr() { return stderr; }
int* api_errno_location() { return &errno; }

char* api_strdup(const char* text)
{
  if (!text) return nullptr;
  const size_t n = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

const StdLibApiTable kTable = {
    .malloc = std::malloc,
    .calloc = std::calloc,
    .realloc = std::realloc,
    .free = std::free,
    .strdup = api_strdup,
    .api_fopen = api_fopen,
    .fclose = std::fclose,
    .fseek = std::fseek,
    .ftell = std::ftell,
    .fread = std::fread,
    .fwrite = std::fwrite,
    .fgetc = std::fgetc,
    .fputc = std::fputc,
    .ferror = std::ferror,
    .feof = std::feof,
    .vfprintf = std::vfprintf,
    .vsnprintf = std::vsnprintf,
    .vprintf = std::vprintf,
    .qsort = std::qsort,
    .api_vsscanf_unsupported = api_vsscanf_unsupported,
    .strtod = std::strtod,
    .strtol = std::strtol,
    .strtoul = std::strtoul,
    .api_stricmp = api_stricmp,
    .api_strnicmp = api_strnicmp,
    .api_tolower = api_tolower,
    .api_toupper = api_toupper,
    .api_strlwr = api_strlwr,
    .api_strupr = api_strupr,
    .api_gettimeofday_unsupported = api_gettimeofday_unsupported,
    .api_time = api_time,
    .round_to_int = round_to_int,
    .api_localtime = api_localtime,
    .api_gmtime = api_gmtime,
    .api_asctime = api_asctime,
    .api_ctime = api_ctime,
    .api_mktime = api_mktime,
    .api_strftime = api_strftime,
    .clock = std::clock,
    .api_difftime = api_difftime,
    .api_clearerr = api_clearerr,
    .api_fileno = api_fileno,
    .fflush = std::fflush,
    .api_fstat = api_fstat,
    .api_stat = api_stat,
    .null45 = nullptr,
    .ungetc = std::ungetc,
    .api_rename = api_rename,
    .api_remove = api_remove,
    .api_get_errno = api_get_errno,
    .api_set_errno = api_set_errno,
    .strerror = std::strerror,
    .api_stdin = api_stdin,
    .api_stdout = api_stdout,
    .api_stderr = api_stderr,
    .api_errno_location = api_errno_location,
    .fputs = std::fputs,
    .fgets = std::fgets,
};

}  // namespace

const StdLibApiTable* stdlib_api_table() { return &kTable; }
