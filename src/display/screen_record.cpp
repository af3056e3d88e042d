/*
 * Keeps one file-wide pointer, null until the setter stores a record.
 */
#include "display/screen_record.h"

namespace {

DisplayScreenRecord* g_record = nullptr;

}  // namespace

DisplayScreenRecord* display_screen_record() { return g_record; }

// The replaced record is not freed.
void display_set_screen_record(DisplayScreenRecord* record) { g_record = record; }
