// What start-up reads back of the system library's End: the exit value.
#pragma once

int end_value();  // the value given to End, 0 when none was given
