// Image plug-ins as picture loaders: the walk of the IMAGE loader list that
// picture_open and picture_identify try before the built-in readers, and
// the picture handles such a plug-in's image lives in.
#pragma once

// Installs the walk and the identification into the picture layer.
void image_plugins_install();
