// The first filling of the display client (display/display_client.h): what
// the layer system offers displays before its picture store and compositor
// exist. A display's own picture is one colour bitmap (or a gradient, or a
// tiled brush) kept in a list of the display pictures; the back buffers are
// a pair of bitmaps of the picture's size, the base buffer holding the
// picture; composing copies the base buffer into the work buffer. Brushes
// are realized through the brush store, selections end through
// end_select; there are no videos yet.
//
// The picture store and the compositor replace these entries as they come.
#pragma once

// Fills display_client() and the brush store's display resolver. Start-up
// calls it before any library opens.
void display_client_seed_install();
