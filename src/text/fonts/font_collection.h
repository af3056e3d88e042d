// One face of a font collection (".ttc") copied out into a file of its own,
// which FreeType then opens like any ".ttf".
#pragma once

#include <cstddef>
#include <cstdint>

// Copies the face whose table directory starts at offset in the collection
// at path into a new owner-only temporary file, also registered for
// deletion at shutdown. 1 with its name in buffer, 0 when the collection is
// unreadable or corrupt (no file is left then).
int font_collection_copy(const char* path, uint32_t offset, char* buffer, size_t size);
