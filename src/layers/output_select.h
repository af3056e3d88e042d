// Redirecting drawing: SelectBrush, SelectMask and SelectAlphaChannel make a
// brush's colour bitmap, mask or alpha plane the drawing target through the
// output's proxy picture; the first drawing prepares the target (it gets the
// plane it lacks, and layers that show it keep their pixels); EndSelect and
// every blit that needs normal output end the selection.
#pragma once

#include "base/error_codes.h"
#include "display/records.h"

struct VmState;
struct DisplayRecord;

// Fills an output proxy for a target: kind BGPIC, the target's ObjectRef,
// all three triples set to the handles given (none for a selection, whose
// targets the OutputDevice holds), all three sizes to width x height, and
// the proxy fields. With clear it is zeroed first and gets an empty layer list.
void output_proxy_init(BgPicRecord* proxy, int proxy_kind, void* target, int frame, ObjectRef ref,
                       BitmapHandle* bitmap, BitmapHandle* mask, BitmapHandle* alpha, int width, int height,
                       int clear);

// The output kinds of a selection: a brush's (or picture's master) colour
// bitmap, mask or alpha plane through the output proxy.
inline bool output_kind_is_selection(int kind)
{
  return kind == OBJ_BRUSH || kind == OBJ_MASK || kind == OBJ_ALPHACHANNEL;
}

// object_type: BGPIC 1, BRUSH 3, ANIM 4, LAYER 22; output_kind: BRUSH 3,
// MASK 28, ALPHACHANNEL 30; index: the anim frame (1-based) or layer frame;
// mode SELMODE_NORMAL or SELMODE_COMBO; value the combo alpha mode.
ErrorCode select_output(VmState* s, int object_type, ObjectRef ref, int output_kind, int index, int mode, int value);
// Run by every drawing routine before its first drawing into a proxy target.
ErrorCode prepare_output_target(VmState* s);
// Ends any selection of the output: normal output (or the double buffer a
// selection paused) comes back, with the saved cursor and margins.
ErrorCode end_select(VmState* s, OutputState* output, int no_redraw);
// The output kind draws into a selected brush, mask or alpha plane whose
// proxy has not been drawn into yet.
bool output_needs_prepare(const OutputState* output);

// The display's output device kept in *saved (when given) and the output
// put back to the display itself (kind DISPLAY, no targets, not a video
// bitmap); restore writes the kept device back. Around drawing that must
// reach the display whatever is selected (queued video frames).
void display_output_save(DisplayRecord* d, OutputDevice* saved);
void display_output_restore(DisplayRecord* d, const OutputDevice& saved);
