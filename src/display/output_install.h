// What start-up installs for drawing before any display exists: the
// windowless output and the position rules of the event system. (A header
// of its own: start-up needs no drawing record.)
#pragma once

void windowless_output_install();
