/*
 * Holds the process-wide switches and routes numbered tags to them. A tag the core switch
 * statement does not answer goes through the registered handlers in order until one returns
 * non-zero. The variadic forms are loops over the single-tag functions, and callback_pcall uses
 * the same path to count nesting around a script callback. The state is shared by all machines,
 * since the vm argument is only passed on to handlers.
 */
#include "core/runtime/runtime_tags.h"

#include <cstdarg>

#include "core/error/error.h"
#include "core/runtime/run_records.h"
#include "base/mem.h"
#include "core/vm/vm.h"

namespace {

int g_quiet = 0;
int g_preloading = 0;
int g_handler_nesting = 0;
// The one switch that starts on; runtime_tags_reset must restore the same value.
int g_exit_on_error = 1;
int g_positions_valid = 0;
int g_plugin_init_phase = 0;

template <typename Handler>
struct HandlerNode {
  HandlerNode* next;
  Handler handler;
};

HandlerNode<RuntimeSetHandler>* g_set_handlers = nullptr;
HandlerNode<RuntimeGetHandler>* g_get_handlers = nullptr;

template <typename Handler>
ErrorCode append(HandlerNode<Handler>*& head, Handler handler) {
  auto* node = static_cast<HandlerNode<Handler>*>(mem_alloc(sizeof(HandlerNode<Handler>), 1));
  if (!node) return ERR_MEM;
  node->handler = handler;
  HandlerNode<Handler>** tail = &head;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
  return ERR_NONE;
}

template <typename Handler>
void free_all(HandlerNode<Handler>*& head) {
  while (head) {
    HandlerNode<Handler>* next = head->next;
    mem_free(head);
    head = next;
  }
}

}  // namespace

int runtime_set_attr(VmState* vm, int tag, int value) {
  switch (tag) {
    case RTTAG_QUIET: g_quiet = value; return 1;
    case RTTAG_PRELOADING: g_preloading = value; return 1;
    case RTTAG_ERROR_HANDLER_NESTING:
      // A counter and not a flag: any non-zero value adds one level and 0 takes one away, so two
      // entries need two releases.
      if (value)
        ++g_handler_nesting;
      else if (g_handler_nesting > 0)
        --g_handler_nesting;  // never below 0, so a stray release cannot wedge it
      return 1;
    case RTTAG_EXIT_ON_ERROR: g_exit_on_error = value; return 1;
    case RTTAG_POSITIONS_VALID: g_positions_valid = value; return 1;
    default: break;
  }
  // Reached only by tags not handled above, so a handler cannot override a core switch.
  for (auto* n = g_set_handlers; n; n = n->next)
    if (n->handler(vm, tag, value)) return 1;
  return 0;
}

ErrorCode callback_pcall(VmState* vm, int nargs, int nresults) {
  runtime_set_attr(vm, RTTAG_ERROR_HANDLER_NESTING, 1);
  // A script error comes back as a code instead of unwinding past this function, so the level is
  // released on failure too.
  ErrorCode code = vm_pcall(vm, nargs, nresults, 0);
  runtime_set_attr(vm, RTTAG_ERROR_HANDLER_NESTING, 0);
  return code;
}

int runtime_get_attr(VmState* vm, int tag, int32_t* out) {
  switch (tag) {
    case RTTAG_QUIET: *out = g_quiet; return 1;
    case RTTAG_PRELOADING: *out = g_preloading; return 1;
    case RTTAG_ERROR_HANDLER_NESTING: *out = g_handler_nesting; return 1;
    case RTTAG_EXIT_ON_ERROR: *out = g_exit_on_error; return 1;
    default: break;  // tag 22 is answered by handlers only
  }
  for (auto* n = g_get_handlers; n; n = n->next)
    if (n->handler(vm, tag, out)) return 1;
  return 0;
}

int runtime_set_attrs(VmState* vm, int tag, ...) {
  va_list ap;
  va_start(ap, tag);
  int taken = 0;
  // The next tag is read only after its value, and the closing 0 has no value. The list 1, 1, 11,
  // 0, 0 turns quiet on and exit-on-error off, and returns 2.
  for (; tag != 0; tag = va_arg(ap, int)) {
    int value = va_arg(ap, int);
    taken += runtime_set_attr(vm, tag, value);
  }
  va_end(ap);
  return taken;
}

int runtime_get_attrs(VmState* vm, int tag, ...) {
  va_list ap;
  va_start(ap, tag);
  int answered = 0;
  for (; tag != 0; tag = va_arg(ap, int)) {
    int32_t* out = va_arg(ap, int32_t*);
    // A local receives the answer, so a handler that writes a value and then declines cannot
    // change the caller's variable. A NULL out still counts as answered.
    int32_t value = 0;
    if (runtime_get_attr(vm, tag, &value)) {
      if (out) *out = value;
      ++answered;
    }
  }
  va_end(ap);
  return answered;
}

ErrorCode runtime_set_handler_add(RuntimeSetHandler handler) { return append(g_set_handlers, handler); }
ErrorCode runtime_get_handler_add(RuntimeGetHandler handler) { return append(g_get_handlers, handler); }

void runtime_handlers_free() {
  free_all(g_set_handlers);
  free_all(g_get_handlers);
}

int runtime_quiet() { return g_quiet; }
int runtime_preloading() { return g_preloading; }
int runtime_error_handler_nesting() { return g_handler_nesting; }
int runtime_exit_on_error() { return g_exit_on_error; }
int runtime_positions_valid() { return g_positions_valid; }
int plugin_init_phase() { return g_plugin_init_phase; }
void set_plugin_init_phase(int on) { g_plugin_init_phase = on != 0; }

// Resets the switches only; registered handlers stay until runtime_handlers_free.
void runtime_tags_reset() {
  g_quiet = g_preloading = g_handler_nesting = g_positions_valid = g_plugin_init_phase = 0;
  g_exit_on_error = 1;
}
