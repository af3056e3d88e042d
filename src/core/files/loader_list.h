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
// compare in the current TextMode; an empty item names nothing.
// Returns 1 when the list admits the name.
int loaderlist_match(const char* loaders, const char* name, int plugin_wildcard);

// True for NULL, "" and "default" in any case.
int loaderlist_is_default(const char* loaders);
