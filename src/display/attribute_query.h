// GetAttribute(type, id, attr [, param]): the one generic query of objects.
// Each object kind's library adds the row that answers its attributes; the
// command checks the kind, answers ATTRCOUNT for every kind itself and hands
// the rest to the row (plug-in kinds to their registered callback).
#pragma once

struct VmState;

// Answers attribute attr of the object the command's argument 2 names
// (argument 4 is the optional param): the number of results pushed, or an
// ErrorCode (>= 1000).
using AttributeRow = int (*)(VmState* s, int attr);

// A row's one-number answer: pushes it and returns 1.
int attribute_number(VmState* s, double value);

// Adds (or replaces) the row of a built-in kind (1..58).
void attribute_row_add(int type, AttributeRow row);

// The command.
int cmd_get_attribute(VmState* s);
