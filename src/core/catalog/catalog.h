// Message catalogs: translations of the built-in texts (and of scripts' own
// texts), one file per program and language, as an IFF "CTLG" form or as
// plain text with one string a line.
#pragma once

#include <cstddef>

struct MessageCatalog;

// Searches the catalog folders for the user's language; NULL when English,
// unknown, missing, malformed or out of memory.
MessageCatalog* catalog_open(const char* name);
MessageCatalog* cat_open(const char* name, int version);
// Parses catalog data (copied); NULL when it is refused.
MessageCatalog* catalog_from_memory(const void* data, size_t size);
// The text of index in the current text mode, else def; a NULL catalog gives def.
const char* catalog_get_string(MessageCatalog* catalog, int index, const char* def);
const char* cat_get_string(MessageCatalog* catalog, int index, const char* def);
void catalog_close(MessageCatalog* catalog);
void cat_close(MessageCatalog* catalog);
// Number of strings of a text catalog, -1 for an IFF catalog (tests).
int catalog_string_count(const MessageCatalog* catalog);
