// Print and NPrint at the text cursor, and TextOut at a position; both draw
// through text_draw.
#include <algorithm>
#include <string>

#include "base/mem.h"
#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/events/draw_attrs.h"
#include "core/vm/vm.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "display/special_position.h"
#include "layers/layer_transform.h"
#include "stdlib/string/string_chars.h"
#include "text/layout/text_draw.h"
#include "text/text_commands.h"
#include "text/text_style.h"

namespace {

// TextOut's word-wrap tables, one buffer shared by every call.
struct WrapBuffer {
  // Only ever grows, and is released by text_out_free_buffers. A job that uses it borrows the
  // pointer.
  int32_t* entries = nullptr;
  // Counted in entries, not bytes.
  size_t capacity = 0;
} g_wrap;

// Every argument through the script's "tostring", joined by single spaces.
ErrorCode joined_arguments(VmState* s, std::string* text)
{
  // The count is taken before anything is pushed, since the calls below put their own values on
  // the same stack.
  const int n = vm_get_top(s);
  for (int i = 1; i <= n; i++) {
    // The global is looked up anew for each argument, so a script's own replacement of the
    // function takes effect. Arguments "a" and 5 give "a 5".
    vm_push_string(s, "tostring");
    vm_get_table(s, VM_GLOBALS_INDEX);
    vm_push_value(s, i);
    if (ErrorCode code = vm_call(s, 1, 1)) return code;
    if (i > 1) text->push_back(' ');
    if (const char* part = vm_to_string(s, -1)) text->append(part, vm_strlen(s, -1));
    // Drops the result, so that the stack holds only the arguments again when the next one starts.
    vm_set_top(s, n);
  }
  return ERR_NONE;
}

int print(VmState* s, bool newline)
{
  arg_check_count(s, 1, 0, 0, 0);
  std::string text;
  if (ErrorCode code = joined_arguments(s, &text)) return code;
  // The line end is part of the text, so it passes through the same drawing as the rest.
  if (newline) text.push_back('\n');
  return text_print(s, text.c_str(), 0, text_default_encoding());
}

// The "wordwraptable" of TextOut's options, read into the shared buffer:
// numbers from index 0 up to the first nil.
ErrorCode read_wrap_table(VmState* s, int options, TextJob* job)
{
  vm_push_string(s, "wordwraptable");
  vm_get_table(s, options);
  // Without the option the job's wrap fields stay untouched.
  if (vm_type(s, -1) == VMAPI_TNIL) {
    vm_set_top(s, -2);
    return ERR_NONE;
  }
  if (vm_type(s, -1) != VMAPI_TTABLE) arg_raise_text(s, ERR_NUMTABLEARG, "wordwraptable");
  int32_t count = 0;
  while (true) {
    // Room for one more, so that even an empty table is one to replay.
    if (static_cast<size_t>(count) >= g_wrap.capacity) {
      // Grows to 64 entries, then 128, 256 and so on. The old block is freed only after its
      // entries are copied, so a failed allocation leaves the shared buffer usable.
      const size_t grown = std::max<size_t>(64, g_wrap.capacity * 2);
      auto* entries = static_cast<int32_t*>(mem_alloc(grown * sizeof(int32_t), 0));
      if (!entries) return ERR_MEM;
      if (count) std::copy(g_wrap.entries, g_wrap.entries + count, entries);
      mem_free(g_wrap.entries);
      g_wrap.entries = entries;
      g_wrap.capacity = grown;
    }
    vm_raw_get_index(s, -1, count);
    const int type = vm_type(s, -1);
    // Leaves both the nil and the table on the stack, which is why the cleanup after the loop
    // removes two values where each round removes one.
    if (type == VMAPI_TNIL) break;
    if (type != VMAPI_TNUMBER) arg_raise_text(s, ERR_NUMTABLEARG, "wordwraptable");
    // Tested only when another number was found, so a table of exactly TEXT_WRAP_TABLE_MAX entries
    // is still accepted.
    if (count >= TEXT_WRAP_TABLE_MAX) return ERR_INTERNAL;
    g_wrap.entries[count++] = number_to_i32(vm_to_number(s, -1));
    vm_set_top(s, -2);
  }
  vm_set_top(s, -3);
  // Borrowed from the shared buffer: the job must be drawn before the next table is read or the
  // buffers are freed.
  job->wrap_table = g_wrap.entries;
  job->wrap_count = count;
  return ERR_NONE;
}

}  // namespace

ErrorCode text_print(VmState* s, const char* text, int raw, int encoding)
{
  const OutputState* o = output_current();
  TextJob job = text_job_make(*text_current_style(), text);
  // The cursor, the margins and the tabs are copied from the current output and display at each
  // call; the right margin serves as the wrap limit.
  job.x = special_position::CENTER;
  job.cursor_x = o->cursor_x;
  job.cursor_y = o->cursor_y;
  job.left_margin = o->margin_left;
  job.wrap = o->margin_right;
  job.encoding = encoding;
  if (const DisplayRecord* d = display_current()) {
    job.tab_count = d->tab_count;
    for (int i = 0; i < d->tab_count; i++) job.tabs[i] = d->tabs[i];
  }
  TransformRecord t;
  copy_default_transform(&t);
  return text_draw(s, nullptr, nullptr, &job, OBJ_PRINT, raw, &t, nullptr, 0, nullptr);
}

int cmd_print(VmState* s) { return print(s, false); }
int cmd_nprint(VmState* s) { return print(s, true); }

int cmd_text_out(VmState* s)
{
  arg_check_count(s, 3, 5, 0, 0);
  const int x = arg_check_int(s, 1), y = arg_check_int(s, 2);
  const char* text = arg_check_string(s, 3, nullptr);
  TextJob job = text_job_make(*text_current_style(), text);
  job.x = x;
  job.y = y;
  TransformRecord t;
  ObjectAttributes a;
  const int n = vm_get_top(s);
  // The table form needs exactly four arguments with the table last; any other call is read by
  // position.
  if (n == 4 && vm_type(s, 4) == VMAPI_TTABLE) {
    opt_get_int(s, 4, "align", &job.alignment, nullptr);
    opt_get_int(s, 4, "wordwrap", &job.wrap, nullptr);
    opt_get_int(s, 4, "encoding", &job.encoding, nullptr);
    opt_get_color(s, 4, "color", &job.style.colour, nullptr);
    // Needed in this form only, because the positional form cannot change the encoding.
    if (job.encoding != 0 && job.encoding != ENCODING_UTF8) return ERR_WRONGUSAGE;
    if (ErrorCode code = read_wrap_table(s, 4, &job)) return code;
    // The text has not been measured yet, so the sizes are passed as 0 together with ATTR_NO_SIZE.
    if (ErrorCode code = read_object_attrs(s, 4, 0, 0, 0, 0, 0, &t, &a, ATTR_INIT | ATTR_NO_SIZE)) return code;
  } else {
    job.alignment = arg_opt_int(s, 4, special_position::LEFT);
    job.wrap = arg_opt_int(s, 5, 0);
    init_object_attrs(&t, &a, 0, 0, 0, 0);
  }
  if (job.wrap < 0) return ERR_WRONGUSAGE;
  if (!output_current()->layers_on) transform_check_uniform(&t);
  return text_draw(s, nullptr, nullptr, &job, OBJ_TEXTOUT, 0, &t, &a, 0, nullptr);
}

void text_out_free_buffers()
{
  mem_free(g_wrap.entries);
  // Capacity must return to 0 along with the pointer; otherwise the next table would be written
  // into freed memory instead of a new block.
  g_wrap = WrapBuffer{};
}
