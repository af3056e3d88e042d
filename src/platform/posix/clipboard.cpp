// The clipboard store inside the process. Only the script thread uses it.
#include "platform/clipboard.h"

namespace {

int g_kind = CLIP_EMPTY;
ClipboardContent g_content;

ErrorCode store_set(int kind, const ClipboardContent& content)
{
  // Any other kind, CLIP_EMPTY included, empties the store and still succeeds.
  if (kind != CLIP_TEXT && kind != CLIP_IMAGE) {
    g_kind = CLIP_EMPTY;
    g_content = ClipboardContent{};
    return ERR_NONE;
  }
  g_content = content;
  g_kind = kind;
  return ERR_NONE;
}

ErrorCode store_get(ClipboardContent* out, int* kind)
{
  *kind = g_kind;
  // On an empty store *out stays untouched, so callers must look at kind first.
  if (g_kind != CLIP_EMPTY) *out = g_content;
  return ERR_NONE;
}

int store_peek() { return g_kind; }

ErrorCode store_clear()
{
  g_kind = CLIP_EMPTY;
  g_content = ClipboardContent{};
  return ERR_NONE;
}

const ClipboardOps kStore = {store_set, store_get, store_peek, store_clear};
// A changeable copy: callers may replace entries through clipboard_ops(), and the reset restores
// them from kStore and empties the store.
ClipboardOps g_ops = kStore;

}  // namespace

ClipboardOps& clipboard_ops() { return g_ops; }

void clipboard_ops_reset()
{
  g_ops = kStore;
  store_clear();
}
