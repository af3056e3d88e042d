// InKeyStr: a line typed at the text cursor. While it is typed the display's
// layers are on and every character is echoed by a raw Print of its own, a
// PRINT layer, so that BACKSPACE takes the echo away with its layer. At the
// end the echoes go, the display gets its own layers setting back, and the
// whole line is printed once where the input began.
#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "core/args/command_args.h"
#include "core/events/event_dispatcher.h"
#include "core/events/event_keys.h"
#include "core/events/event_queue.h"
#include "core/vm/vm.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "layers/layer_list.h"
#include "stdlib/string/string_chars.h"
#include "text/text_commands.h"

namespace {

enum InputType : int { INPUT_ALL = 0, INPUT_ALPHANUMERICAL, INPUT_ALPHABETICAL, INPUT_NUMERICAL, INPUT_HEXNUMERICAL };

constexpr int kMostCharacters = 1024;

bool admits(int type, uint32_t c)
{
  const bool digit = c >= '0' && c <= '9';
  switch (type) {
    case INPUT_ALL: return c == ' ' || char_isgraph(c);
    case INPUT_ALPHANUMERICAL: return c == ' ' || char_isalnum(c);
    case INPUT_ALPHABETICAL: return c == ' ' || char_isalpha(c);
    case INPUT_NUMERICAL: return digit;
    case INPUT_HEXNUMERICAL: return digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    default: return false;
  }
}

// The key events of one batch that matter here, in queue order.
struct TypedEvent {
  uint32_t type;  // RAW_KEY (key down) or RAW_VANILLA_KEY
  int32_t key;
};

// Every event queued now, taken under the queue's lock; the batch leaves
// the queue. Only the display's key downs and characters are kept.
std::vector<TypedEvent> take_batch(const EventDisplay* display)
{
  std::vector<TypedEvent> batch;
  event_purge_old();
  event_queue_lock();
  for (QueuedEvent* q = event_queue_head(); q; q = q->next) {
    if (q->display != display) continue;
    if ((q->type == RAW_KEY && q->first) || q->type == RAW_VANILLA_KEY) batch.push_back({q->type, q->third});
  }
  event_free_first(-1, 0);
  event_queue_unlock();
  return batch;
}

// The newest PRINT layer of the current picture: the last echo, which Undo
// of PRINT would take too.
void remove_newest_echo(VmState* s)
{
  pmLayer* newest = nullptr;
  for (pmLayer* l = layer_first(current_bgpic()); l; l = layer_next(l))
    if (l->kind == OBJ_PRINT) newest = l;
  if (newest) remove_layer_record(s, newest, 0, nullptr, nullptr, 0);
}

class LineInput {
 public:
  LineInput(VmState* s, OutputState* o, int type, int most, bool password)
      : s_(s), o_(o), type_(type), most_(most), password_(password), utf8_(text_mode() == TEXTMODE_UTF8),
        layers_were_on_(o->layers_on), start_x_(o->cursor_x), start_y_(o->cursor_y)
  {
    // Room for the most characters at their widest, and the terminator.
    text_.reserve(static_cast<size_t>(kMostCharacters) * 4 + 1);
    o_->layers_on = 1;
  }

  // One event; *done is set once the input is complete.
  ErrorCode take(const TypedEvent& e, bool* done)
  {
    if (e.type == RAW_VANILLA_KEY) return add(static_cast<uint32_t>(e.key), done);
    switch (e.key) {
      case KEY_BACKSPACE: remove_last(); return ERR_NONE;
      case KEY_TAB: return add(' ', done);
      case KEY_ENTER:
      case KEY_RETURN: *done = true; return ERR_NONE;
      default: return ERR_NONE;
    }
  }

  // The echoes go and the layers setting comes back.
  void end_echo()
  {
    for (const Typed& t : typed_)
      if (t.echoed) remove_newest_echo(s_);
    o_->layers_on = layers_were_on_;
  }

  // The line printed once where it began; the typed text is the result.
  int finish()
  {
    end_echo();
    o_->cursor_x = start_x_;
    o_->cursor_y = start_y_;
    const std::string shown = password_ ? std::string(count(), '*') : text_;
    if (!shown.empty())
      if (ErrorCode code = text_print(s_, shown.c_str(), 1, encoding())) return code;
    vm_push_lstring(s_, text_.data(), text_.size());
    return 1;
  }

 private:
  struct Typed {
    size_t bytes;
    int32_t cursor_x, cursor_y;  // where its echo began
    bool echoed;                 // its echo made a layer
  };

  int count() const { return static_cast<int>(typed_.size()); }
  int encoding() const { return utf8_ ? ENCODING_UTF8 : 0; }

  ErrorCode add(uint32_t c, bool* done)
  {
    if (!admits(type_, c)) return ERR_NONE;
    if (most_ > 0 && count() >= most_) return ERR_NONE;
    if (count() >= kMostCharacters) {
      *done = true;
      return ERR_NONE;
    }
    // The typed text is in the script's TextMode, a password's too: one
    // byte per character for ISO-8859-1 (the classes admit nothing above
    // 255 there), UTF-8 otherwise.
    char bytes[8];
    const int n = utf8_ ? utf8_encode(bytes, c) : (bytes[0] = static_cast<char>(c), bytes[1] = '\0', 1);
    if (n == 0) return ERR_NONE;
    Typed t{static_cast<size_t>(n), o_->cursor_x, o_->cursor_y, false};
    const int layers_before = layer_count(current_bgpic());
    if (ErrorCode code = text_print(s_, password_ ? "*" : bytes, 1, encoding())) return code;
    t.echoed = layer_count(current_bgpic()) > layers_before;
    text_.append(bytes, static_cast<size_t>(n));
    typed_.push_back(t);
    return ERR_NONE;
  }

  void remove_last()
  {
    if (typed_.empty()) return;
    const Typed t = typed_.back();
    typed_.pop_back();
    text_.resize(text_.size() - t.bytes);
    if (t.echoed) remove_newest_echo(s_);
    o_->cursor_x = t.cursor_x;
    o_->cursor_y = t.cursor_y;
  }

  VmState* s_;
  OutputState* o_;
  int type_, most_;
  bool password_, utf8_;
  int32_t layers_were_on_;
  int32_t start_x_, start_y_;
  std::string text_;
  std::vector<Typed> typed_;
};

}  // namespace

int cmd_in_key_str(VmState* s)
{
  arg_check_count(s, 1, 3, 0, 0);
  const int type = arg_check_int(s, 1);
  const int most = arg_opt_int(s, 2, 0);
  const bool password = arg_opt_int(s, 3, 0) != 0;
  DisplayRecord* d = nullptr;
  if (ErrorCode code = display_current_required(&d)) return code;
  OutputState* o = output_current();
  if (ErrorCode code = output_normal_refusal(o, d)) return code;
  LineInput input(s, o, type, most, password);
  for (;;) {
    bool done = false;
    for (const TypedEvent& e : take_batch(&d->ev)) {
      if (ErrorCode code = input.take(e, &done)) {
        input.end_echo();
        return code;
      }
      if (done) break;
    }
    if (done) break;
    wait_system_event(s, 1);
    ErrorCode code = ERR_NONE;
    if (poll_system_events(s, 2, &code)) {
      if (!code) break;  // a quit ends the input as ENTER does
      input.end_echo();
      return code;
    }
  }
  return input.finish();
}
