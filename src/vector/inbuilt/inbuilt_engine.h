// The inbuilt vector engine on FreeType: the eight entry points of the
// vector-engine interface (slot order) and the draw library's smooth
// shapes. Vector fonts are the TrueType fonts' own faces.
#pragma once

#include <cstdint>

#include "pantomime/vector.h"

struct VecShapeRender;

void vec_inbuilt_get_extents(PathExtentsRequest* request);
int vec_inbuilt_draw_path(DrawPathRequest* request);
void vec_inbuilt_translate_path(TranslatePathRequest* request);
void vec_inbuilt_current_point(const void* stream, const PathStyleParams* style, double* x, double* y);
void* vec_inbuilt_create_font(void* face);
void vec_inbuilt_free_font(void* font);
void* vec_inbuilt_open_font(const void* data, int size);
void vec_inbuilt_close_font(void* face);

// Measures or renders one rounded box, circle, ellipse or arc of the draw
// library (the layers' shape seam).
void vec_render_shape(VecShapeRender* request);

// Installs vec_render_shape in the layers' shape seam; remove takes it out.
void vec_inbuilt_install_shapes();
void vec_inbuilt_remove_shapes();

struct VecOutline;
// Rasterises the outline, already at the buffer's origin, into 8-bit
// coverage rows (row 0 at the smallest y): 256 levels, or with antialias 0
// two levels written as 255 and 0. false without memory.
bool vec_rasterise(VecOutline* outline, uint8_t* buffer, int32_t bytes_per_row, int32_t width, int32_t height,
                   bool antialias);
