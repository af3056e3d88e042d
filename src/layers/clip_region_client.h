// What the layer system answers the display floor's clip regions: whether a
// layer uses a region, and the mask of a brush that a MASK region is made of.
#pragma once

struct DisplayClient;

// Fills those entries of the display client.
void clip_region_client_install(DisplayClient* client);
