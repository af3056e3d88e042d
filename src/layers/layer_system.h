// The layer system's seams, filled at start-up before any library opens:
// the display client's compositor (compose_rect), its LAYERS answer, the
// refresh-list push of a layer drawn off screen, a video layer's new frame
// and a layer-scaled display's picture and layers at a new scale; the ANIM
// layer kind and the anim library's add_anim_layer; the object-usage answers
// (layer_use.h); the release of a picture's layers (bgpic_store.h); and the
// layer count and name lookup of the drawing-option reader.
#pragma once

struct DisplayClient;

void layer_system_install(DisplayClient* client);
