// Fitting a picture into a box with its proportions kept: the size of the
// fitted picture and the bars left around it. The window's keep-proportions
// paint and the display's letterbox share it.
#pragma once

// The largest picture_w : picture_h size that fits box_w x box_h: the full
// box width and the height that goes with it, or, when that height is more
// than the box holds, the full box height and the width that goes with it
// (each truncated). A picture or box under 1 pixel gives 0 x 0.
void fit_size_keep_aspect(int box_w, int box_h, int picture_w, int picture_h, int* out_w,
                          int* out_h);

struct Letterbox {
  int width, height;              // the fitted picture
  int left, top, right, bottom;   // the bars: left = (box - fitted) / 2, right the rest
};

// The fitted size of the picture in the box and the four bars around it.
Letterbox letterbox_fit(int box_w, int box_h, int picture_w, int picture_h);
