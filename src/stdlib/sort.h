// Sorting the items t[0] .. t[n-1] of a script list in place: the quicksort
// of the system library's Sort, shared with the directory listings.
#pragma once

#include "base/error_codes.h"

struct VmState;

// The items of the table at index: t[0], t[1], ... up to the first nil;
// with stop_at_empty also up to the first empty string.
int sort_count_items(VmState* s, int table, int stop_at_empty);

// Sorts t[lo .. hi] of the table at index (a positive stack index). cmp is
// the stack index of a comparison function (x before y when cmp(x, y) is not
// 0), or 0 for the machine's less-than. Errors of cmp or of the comparison
// are raised through the caller. 0, or ERR_SORTFUNC for an order function
// that contradicts itself (the list is left partly sorted).
ErrorCode sort_quick(VmState* s, int table, int lo, int hi, int cmp);
