// The first filling of the display client (display/display_client.h): what
// the layer system offers displays. Pictures, their display scale and the
// back buffers are the picture store's (layers/bgpic_store.h); composing is
// the compositor's (layers/layer_system.h). Brushes and pictures declared
// before any display are realized through their stores, selections end
// through end_select; there are no videos, sprites or double buffers yet.
//
// The later systems replace these entries as they come.
#pragma once

// Fills display_client() and the brush store's display resolver. Start-up
// calls it before any library opens.
void display_client_seed_install();
