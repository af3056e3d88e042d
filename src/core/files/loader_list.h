// LoaderList matching: the one rule by which every loader and adapter choice
// decides whether a script's "loader" or "adapter" option admits a loader.
// It lives in the file layer because the file layer and the picture readers
// above it both need it; the plug-in host builds its loader lists on it.
#pragma once

// A LoaderList is '|'-separated items: "default", "inbuilt", "native",
// "plugin" or plug-in names. NULL, "" and "default" (any case) admit every
// loader. The keywords "inbuilt", "native" and "plugin" are admitted when an
// item equals them (any case). Any other name is admitted by an item that
// equals its first characters (as many as the item has, any case), and, with
// plugin_wildcard set, by an item that is a leading part of "plugin". Items
// compare in the current TextMode; an empty item (two '|' in a row, a
// trailing '|') admits every plug-in name but no keyword.
// Returns 1 when the list admits the name.
int loaderlist_match(const char* loaders, const char* name, int plugin_wildcard);

// True for NULL, "" and "default" in any case.
int loaderlist_is_default(const char* loaders);

// 1 only when loaders is no default list and one of its items names the
// loader as loaderlist_match compares them (neither the "plugin" item nor an
// empty item counts): a plug-in that admits itself only when named asks this.
int loaderlist_match_explicit(const char* loaders, const char* name);

// The loader of an object opened by the operating system's decoders.
inline const void* const LOADER_NATIVE = reinterpret_cast<const void*>(1);

// The name scripts see of the loader that opened an object: "inbuilt" for
// none (the built-in readers), "native" for LOADER_NATIVE, else the
// plug-in's module name, which the plug-in host tells through the lookup it
// installs (without one, or when it knows no name, "plugin").
using LoaderNameLookup = const char* (*)(const void* loader);
void loader_name_set_lookup(LoaderNameLookup lookup);
const char* loader_name(const void* loader);
