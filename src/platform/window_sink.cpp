/*
 * Keeps the one process-wide sink, zero-filled on first use, and wraps calls through it so that an
 * empty entry yields 0 or the built-in text.
 */
#include "platform/window_sink.h"

#include "platform/display_window.h"

WindowEventSink& window_event_sink()
{
  static WindowEventSink sink{};
  return sink;
}

int window_post(DisplayWindow* w, uint32_t type, int32_t a, int32_t b, int32_t c, void* payload)
{
  auto post = window_event_sink().post;
  return post ? post(w->display, type, a, b, c, payload) : 0;
}

const char* window_text(int id, const char* builtin)
{
  auto text = window_event_sink().text;
  const char* t = text ? text(id, builtin) : nullptr;
  return t ? t : builtin;
}
