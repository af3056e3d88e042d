// Settings of the plug-in host fixed when the player is built.
#pragma once

// The module name of the image plug-in for scalable pictures that is handed
// the applet's linked files by a name of its own (":::chunk<offset>:<size>*
// <container>/<inner name>"); only its versions 1.0 and 1.1 get that name.
#ifndef PM_SCALABLE_PICTURE_PLUGIN
#define PM_SCALABLE_PICTURE_PLUGIN "vectorpicture"
#endif
inline constexpr const char* kScalablePicturePlugin = PM_SCALABLE_PICTURE_PLUGIN;
