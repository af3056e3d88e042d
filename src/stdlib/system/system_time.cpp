// Waiting, stop-watch timers, the current date and time and conversions
// between date texts and timestamps.
#include <cmath>
#include <cstdio>

#include "core/args/command_args.h"
#include "core/events/event_library.h"
#include "core/events/event_wait.h"
#include "core/objects/object_data.h"
#include "base/mem.h"
#include "platform/calendar.h"
#include "platform/clock.h"
#include "platform/system_text.h"
#include "stdlib/date_text.h"
#include "stdlib/dos/dos_files.h"
#include "stdlib/system/system_commands.h"

namespace {

struct TimerRecord {
  ObjectHeader header;     // OBJ_TIMER
  TimeValue start;         // when the timer last started running; {0, 0} while paused
  int64_t accumulated_us;  // running time collected before start (may be set below 0)
  int32_t paused;
};

ObjectHeader* g_timers = nullptr;

int64_t now_us()
{
  TimeValue t;
  current_time_sec_usec(&t);
  return int64_t{t.seconds} * 1000000 + t.microseconds;
}

int64_t elapsed_us(const TimerRecord* t)
{
  if (t->paused) return t->accumulated_us;
  return now_us() - (int64_t{t->start.seconds} * 1000000 + t->start.microseconds) + t->accumulated_us;
}

void run_from(TimerRecord* t, int64_t accumulated_us)
{
  current_time_sec_usec(&t->start);
  t->accumulated_us = accumulated_us;
  t->paused = 0;
}

ErrorCode timer_arg(VmState* s, int index, TimerRecord** out)
{
  ObjectRef ref;
  arg_check_object_ref(&ref, s, index);
  *out = reinterpret_cast<TimerRecord*>(object_list_find(g_timers, ref));
  return *out ? ERR_NONE : object_not_found(ref, ERR_FINDTIMER);
}

void timer_free(VmState* s, TimerRecord* t)
{
  object_list_unlink(&g_timers, &t->header);
  objdata_free_all(s, &t->header.data);
  mem_free(t);
}

// A restart in place: elapsed 0, running, its object data dropped.
void timer_restart(VmState* s, TimerRecord* t)
{
  objdata_free_all(s, &t->header.data);
  run_from(t, 0);
}

void push_date(VmState* s, const DateFields& f)
{
  char text[DATE_TEXT_SIZE];
  date_format_text(f, text);
  vm_push_string(s, text);
}

// A date argument: ERR_INVALIDDATE unless it has exactly `length` characters
// and a known month name. The fields read leniently.
ErrorCode date_arg(VmState* s, int index, size_t length, DateFields* fields, const char** text)
{
  size_t n = 0;
  *text = arg_check_string(s, index, &n);
  if (n != length || !date_read_fields(*text, n, fields)) return ERR_INVALIDDATE;
  return ERR_NONE;
}

// A date argument that must name a real moment: valid calendar day, hour
// 0-23, minute and second 0-59, every field in its digits, and a year of at
// least min_year. Month 0-11 in the result.
ErrorCode exact_date_arg(VmState* s, int index, int min_year, DateFields* f)
{
  const char* text;
  ErrorCode code = date_arg(s, index, DATE_TEXT_LENGTH, f, &text);
  if (code) return code;
  if (!date_parse_text(text, f) || !date_is_valid(f->year, f->month + 1, f->day) || f->year < min_year)
    return ERR_INVALIDDATE;
  return ERR_NONE;
}

// Dates end with the calendar's last valid year, so every date text written
// here reads back.
constexpr double kLastSecond = 32503679999.0;  // 31-Dec-2999 23:59:59 UTC
constexpr int kLastYear = 2999;

ErrorCode seconds_to_date(VmState* s, double seconds, int utc)
{
  DateFields f;
  if (!(seconds >= 0 && seconds <= kLastSecond) ||
      !calendar_seconds_to_fields(static_cast<int64_t>(seconds), utc, &f) || f.year > kLastYear)
    return ERR_INTERNAL;
  push_date(s, f);
  return 1;
}

}  // namespace

ObjectHeader** system_timer_list() { return &g_timers; }

void system_timers_free_all(VmState* s)
{
  while (g_timers) timer_free(s, reinterpret_cast<TimerRecord*>(g_timers));
}

// ---- Waiting and timers ----

int cmd_wait(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  double duration = std::trunc(arg_check_number(s, 1));
  int unit = arg_opt_int(s, 2, 2);
  if (!(duration > 0)) return 0;
  double ms = unit == 2 ? duration * 20 : unit == 0 ? duration * 1000 : duration;
  return wait_milliseconds(s, ms > 2147483647.0 ? 2147483647 : static_cast<int>(ms));
}

int cmd_start_timer(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  bool automatic = vm_type(s, 1) == VM_TNIL;
  ObjectRef ref{0, nullptr};
  if (!automatic) {
    ref.id = arg_check_int(s, 1);
    if (auto* old = reinterpret_cast<TimerRecord*>(object_list_find(g_timers, ref))) {
      timer_restart(s, old);
      return 0;
    }
  }
  auto* t = static_cast<TimerRecord*>(mem_alloc(sizeof(TimerRecord), 1));
  if (!t) return ERR_MEM;
  t->header.type = OBJ_TIMER;
  t->header.ref = automatic ? ObjectRef{0, t} : ref;
  run_from(t, 0);
  object_list_append(&g_timers, &t->header);
  if (!automatic) return 0;
  vm_push_light_userdata(s, t);
  return 1;
}

int cmd_get_timer(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  TimerRecord* t;
  ErrorCode code = timer_arg(s, 1, &t);
  if (code) return code;
  vm_push_number(s, static_cast<double>(elapsed_us(t) / 1000));
  return 1;
}

int cmd_pause_timer(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  TimerRecord* t;
  ErrorCode code = timer_arg(s, 1, &t);
  if (code) return code;
  if (!t->paused) {
    t->accumulated_us = elapsed_us(t);
    t->start = TimeValue{0, 0};
    t->paused = 1;
  }
  return 0;
}

int cmd_resume_timer(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  TimerRecord* t;
  ErrorCode code = timer_arg(s, 1, &t);
  if (code) return code;
  if (t->paused) run_from(t, t->accumulated_us);
  return 0;
}

int cmd_reset_timer(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  TimerRecord* t;
  ErrorCode code = timer_arg(s, 1, &t);
  if (code) return code;
  run_from(t, int64_t{arg_opt_int(s, 2, 0)} * 1000);
  return 0;
}

int cmd_stop_timer(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  TimerRecord* t;
  ErrorCode code = timer_arg(s, 1, &t);
  if (code) return code;
  timer_free(s, t);
  return 0;
}

int cmd_wait_timer(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  TimerRecord* t;
  ErrorCode code = timer_arg(s, 1, &t);
  if (code) return code;
  int64_t ms = arg_check_int(s, 2);
  int restart = arg_opt_int(s, 3, 1);
  if (t->paused) return ERR_WRONGUSAGE;
  // The wait's own clock may end a little before the timer's: wait again
  // until the timer itself has reached the time.
  for (int64_t left_us; (left_us = ms * 1000 - elapsed_us(t)) > 0;) {
    if ((code = wait_milliseconds(s, static_cast<int>((left_us + 999) / 1000))) != ERR_NONE) return code;
    // A handler served during the wait may have stopped or paused it.
    if ((code = timer_arg(s, 1, &t)) != ERR_NONE) return code;
    if (t->paused) return ERR_WRONGUSAGE;
  }
  if (restart) timer_restart(s, t);
  return 0;
}

// ---- The current date and time ----

int cmd_get_date(VmState* s)
{
  arg_check_count(s, 0, 1, 0, 0);
  int kind = arg_opt_int(s, 1, 0);
  if (kind == 0) {
    char text[256];
    format_date_time(0, text, sizeof text, nullptr, 0);
    vm_push_string(s, text_from_system(text).c_str());
    return 1;
  }
  if (kind != 1 && kind != 2) return ERR_WRONGUSAGE;
  DateFields now;
  calendar_now(kind == 2, &now);
  push_date(s, now);
  return 1;
}

int cmd_get_time(VmState* s)
{
  arg_check_count(s, 0, 1, 0, 0);
  int seconds = arg_opt_int(s, 1, 0);
  DateFields now;
  calendar_now(0, &now);
  char text[32];
  if (seconds) std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d", now.hour, now.minute, now.second);
  else std::snprintf(text, sizeof text, "%.2d:%.2d", now.hour, now.minute);
  vm_push_string(s, text);
  return 1;
}

int cmd_get_weekday(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  char text[256];
  format_date_time(3, text, sizeof text, nullptr, 0);
  vm_push_string(s, text_from_system(text).c_str());
  return 1;
}

int cmd_get_date_num(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  int kind = arg_check_int(s, 1);
  DateFields now;
  calendar_now(0, &now);
  int values[] = {now.year, now.month + 1, now.day, now.hour * 10000 + now.minute * 100 + now.second};
  vm_push_number(s, kind >= 0 && kind <= 3 ? values[kind] : 0);
  return 1;
}

int cmd_get_timestamp(VmState* s)
{
  arg_check_count(s, 0, 1, 0, 0);
  int absolute = arg_opt_int(s, 1, 0);
  double now = unix_time_seconds();
  vm_push_number(s, absolute ? now : now - event_time_base());
  return 1;
}

int cmd_get_time_zone(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  int daylight = 0;
  int bias = timezone_bias(&daylight);
  vm_push_number(s, bias);
  vm_push_number(s, daylight);
  return 2;
}

// ---- Conversions ----

int cmd_compare_dates(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  bool date_only = arg_opt_int(s, 3, 0) != 0;
  size_t length = date_only ? DATE_ONLY_LENGTH : DATE_TEXT_LENGTH;
  DateFields a, b;
  const char* text;
  ErrorCode code = date_arg(s, 1, length, &a, &text);
  if (!code) code = date_arg(s, 2, length, &b, &text);
  if (code) return code;
  int pa[] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
  int pb[] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
  int result = 0;
  for (int i = 0; i < (date_only ? 3 : 6) && result == 0; i++)
    if (pa[i] != pb[i]) result = pa[i] > pb[i] ? 1 : 2;
  vm_push_number(s, result);
  return 1;
}

int cmd_parse_date(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  DateFields f;
  const char* text;
  ErrorCode code = date_arg(s, 1, DATE_TEXT_LENGTH, &f, &text);
  if (code) return code;
  vm_new_table(s);
  table_set_int(s, "mday", f.day);
  table_set_int(s, "mon", f.month + 1);
  table_set_int(s, "year", f.year);
  table_set_int(s, "hour", f.hour);
  table_set_int(s, "min", f.minute);
  table_set_int(s, "sec", f.second);
  table_set_int(s, "wday", weekday_of_date(f.year, f.month + 1, f.day));
  table_set_int(s, "yday", day_of_year(f.year, f.month + 1, f.day));
  return 1;
}

int cmd_make_date(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  arg_check_table(s, 1);
  const char* names[] = {"mday", "mon", "year", "hour", "min", "sec"};
  int v[6];
  for (int i = 0; i < 6; i++)
    if (!opt_get_int(s, 1, names[i], &v[i], nullptr)) return ERR_WRONGUSAGE;
  if (!date_is_valid(v[2], v[1], v[0]) || v[3] < 0 || v[3] > 23 || v[4] < 0 || v[4] > 59 || v[5] < 0 || v[5] > 59)
    return ERR_INVALIDDATE;
  push_date(s, DateFields{v[5], v[4], v[3], v[0], v[1] - 1, v[2]});
  return 1;
}

int cmd_validate_date(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  DateFields f;
  const char* text;
  ErrorCode code = date_arg(s, 1, DATE_TEXT_LENGTH, &f, &text);
  if (code) return code;
  vm_push_number(s, date_parse_text(text, &f) && date_is_valid(f.year, f.month + 1, f.day));
  return 1;
}

int cmd_date_to_timestamp(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  DateFields f;
  ErrorCode code = exact_date_arg(s, 1, 1970, &f);
  if (code) return code;
  int64_t seconds = -1;
  calendar_local_to_seconds(f, arg_opt_int(s, 2, -1), &seconds);
  vm_push_number(s, static_cast<double>(seconds));
  return 1;
}

int cmd_timestamp_to_date(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  double seconds = std::trunc(arg_check_number(s, 1));
  int absolute = arg_opt_int(s, 2, 0);
  // From start-up: the base has fractions, so the sum is cut, not its parts.
  if (!absolute) seconds = std::floor(seconds + event_time_base());
  return seconds_to_date(s, seconds, absolute ? 1 : 0);
}

int cmd_date_to_utc(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  DateFields f;
  ErrorCode code = exact_date_arg(s, 1, 1970, &f);
  if (code) return code;
  int64_t seconds;
  if (!calendar_local_to_seconds(f, arg_opt_int(s, 2, -1), &seconds)) return ERR_INTERNAL;
  return seconds_to_date(s, static_cast<double>(seconds), 1);
}

int cmd_utc_to_date(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  DateFields f;
  ErrorCode code = exact_date_arg(s, 1, 1970, &f);
  if (code) return code;
  int64_t seconds;
  if (!calendar_utc_to_seconds(f, &seconds)) return ERR_INTERNAL;
  return seconds_to_date(s, static_cast<double>(seconds), 0);
}
