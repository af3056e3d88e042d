// The median-cut path of the quantizer (internal): histogram, boxes,
// palette, inverse colour map and the mapping with or without dithering.
#pragma once

#include "pixel/effects/quantize.h"

// Chooses the palette by median cut and maps every pixel; result 0 (and
// nothing written) when memory runs out.
void quantize_median_cut(QuantizeJob* job);

// The error the dithering passes on for an error e (-255..255): e below 16,
// then growing by one every second step up to 32 at 48, then 32; negative
// errors mirrored.
int quantize_error_limit(int error);
