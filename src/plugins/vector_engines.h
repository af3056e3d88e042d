// The vector engines of loaded plug-ins: one VectorEngine record per
// plug-in with the vector capability, made when SetVectorEngine first names
// it, its slots the plug-in's eight vector entry points and its flags the
// ExtensionFlags word of the capability.
#pragma once

// Installs the lookup into the vector library.
void plugin_vector_engines_install();
// Frees the records (before the plug-ins are unloaded); the inbuilt engine
// becomes current again.
void plugin_vector_engines_free();
