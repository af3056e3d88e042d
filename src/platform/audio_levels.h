// The script's volume (0..64) and panning (0..255) as the sound output's
// hundredths of a decibel, and those as the mixer's fixed-point gains.
#pragma once

#include <cstdint>

// Silence in hundredths of a decibel; the loudest level is 0.
constexpr int32_t AUDIO_DB_SILENT = -10000;

// -10000 for 0 (and below); 64 gives 0, 32 gives -693.
int32_t volume_to_db(int volume);
// 0: -10000 (full left), 128: 0, 255: 10000 (full right); values outside
// 0..255 count as the nearer end.
int32_t pan_to_db(int pan);

// The amplitude factor of a level, 10^(db/2000), as a 16.16 number: 65536
// at 0, 0 at -10000 and below.
int32_t db_to_gain(int32_t db);
