/*
 * Converts script volume and panning to hundredths of a decibel, and those to 16.16 gains. The
 * ends of each range are answered before the formula, since the logarithm of 0 is not finite.
 */
#include "platform/audio_levels.h"

#include <cmath>

namespace {
// The results are bounded (|x| <= 10000), so the plain cast cannot overflow.
int32_t trunc_db(double x) { return static_cast<int32_t>(std::trunc(x)); }
}  // namespace

// Goes through a whole percentage first: volume 1 is 1.56 percent, cut to 1, and gives -4605.
int32_t volume_to_db(int volume)
{
  int percent = static_cast<int>(std::trunc(volume / 64.0 * 100.0));
  if (percent <= 0) return AUDIO_DB_SILENT;
  return trunc_db(1000.0 * std::log(percent / 100.0));
}

int32_t pan_to_db(int pan)
{
  if (pan <= 0) return -10000;
  if (pan >= 255) return 10000;
  if (pan == 128) return 0;
  // 127 passes on to the last formula, where log10(128 / 128) makes it 0, the same as 128.
  if (pan < 127) return trunc_db(2000.0 * std::log10(pan / 127.0));
  return trunc_db(-2000.0 * std::log10((255 - pan) / 128.0));
}

int32_t db_to_gain(int32_t db)
{
  if (db <= AUDIO_DB_SILENT) return 0;
  if (db >= 0) return 65536;
  return static_cast<int32_t>(std::lround(std::pow(10.0, db / 2000.0) * 65536.0));
}
