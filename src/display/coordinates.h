// Script coordinates on the current output: special positions (#CENTER,
// #RIGHT ...) resolved against the clip region in force on the current
// background picture, or the picture, or against a given extent.
#pragma once

// value for an object of size with its anchor (a fraction of size) at that
// place; extent 0 means the clip region in force (its width from its x,
// height from its y), else the current background picture's width (height
// for y). Plain coordinates come back unchanged.
int resolve_x_coordinate(int value, int size, int extent, double anchor);
int resolve_y_coordinate(int value, int size, int extent, double anchor);

// Fills the event system's position hooks with these rules, for the
// windowless output (a display floor installs its own).
void coordinates_install_event_hooks();
