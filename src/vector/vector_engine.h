// Vector engines: the record through which an engine is called (the
// inbuilt one, whose entry points the inbuilt engine's code installs, or a
// plug-in's), the current engine, the choice by name, and the vector fonts
// engines make from TrueType fonts.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "pantomime/vector.h"

struct FontHandle;

enum VectorEngineSlot : int {
  VSLOT_GET_PATH_EXTENTS = 0,
  VSLOT_DRAW_PATH,
  VSLOT_TRANSLATE_PATH,
  VSLOT_GET_CURRENT_POINT,
  VSLOT_CREATE_VECTOR_FONT,
  VSLOT_FREE_VECTOR_FONT,
  VSLOT_OPEN_FONT,
  VSLOT_CLOSE_FONT,
  VSLOT_COUNT
};

// Code kinds as the plug-in interface numbers them: a foreign engine is
// never called.
constexpr uint32_t VECTOR_CODE_NATIVE = 0, VECTOR_CODE_FOREIGN = 2;

struct VectorEngine {
  void* slots[VSLOT_COUNT];  // the entry points in slot order (NULL: yields nothing)
  uint32_t vector_flags;     // VECTORFLAG_MATRIX: the engine applies the matrix
  uint32_t code_kind;
  const void* owner;  // the plug-in's PluginInfo; NULL for the inbuilt engine
  char name[256];     // the plug-in's module file name; empty for the inbuilt engine
};

// The inbuilt engine (flags 1) on FreeType (vector/inbuilt).
VectorEngine* vec_inbuilt_engine();
bool vec_engine_is_inbuilt(const VectorEngine* engine);
const VectorEngine* vec_current_engine();
void vec_set_current_engine(const VectorEngine* engine);

// The plug-in host answers which loaded plug-in with the vector capability
// has this module file name (".pmp" included, any case); NULL for none.
using VectorEngineLookup = const VectorEngine* (*)(const char* file_name);
void vec_set_engine_lookup(VectorEngineLookup lookup);
// "default" (any case) is the inbuilt engine; any other name gets ".pmp"
// unless it ends so and is looked up. NULL for none (the name as compared
// in compared, at most 255 bytes).
const VectorEngine* vec_engine_find(const char* name, char* compared, size_t compared_size);
// The name that finds the engine again: "default", or its module file name.
const char* vec_engine_name(const VectorEngine* engine);

// The calls; a missing entry or a foreign engine yields nothing.
void vec_engine_get_extents(const VectorEngine* e, PathExtentsRequest* request);
int vec_engine_draw_path(const VectorEngine* e, DrawPathRequest* request);
void vec_engine_translate_path(const VectorEngine* e, TranslatePathRequest* request);
void vec_engine_current_point(const VectorEngine* e, const void* stream, const PathStyleParams* style, double* x,
                              double* y);

// ---- Vector fonts -----------------------------------------------------------
// The font's vector font for the engine, made by the engine's
// CreateVectorFont from the font's face on first use. ERR_VFONT when the
// engine makes none (or is foreign), ERR_MEM.
ErrorCode font_vector_font_get(FontHandle* font, const VectorEngine* engine, void** out);
// The engine's FreeVectorFont for a non-zero handle (not for the foreign kind).
void font_vector_font_free(void* engine, void* font);
// Rebinds every text record of the stream, whose handles belong to from, to
// the vector font of the same font for engine to. ERR_VFONT for a handle
// whose font is gone.
ErrorCode vec_path_bind_fonts(uint8_t* stream, int32_t used, const VectorEngine* from, const VectorEngine* to);
