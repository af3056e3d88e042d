/*
 * Checks the conversions from volume and pan settings to hundredths of a decibel, and from there
 * to a gain in which 65536 is unity.
 */
#include <gtest/gtest.h>

#include "platform/audio_levels.h"

TEST(AudioLevels, VolumeToHundredthsOfADecibel) {
  struct Case { int volume; int32_t db; };
  // 1 is percent 1; 64 is full; 65 lies above 0 dB, which the output ignores.
  const Case cases[] = {{0, -10000}, {-3, -10000}, {1, -4605}, {2, -3506}, {16, -1386},
                        {32, -693},  {48, -287},   {63, -20},  {64, 0},     {65, 9}};
  // The expected numbers follow whole percents: volume 2 is 3.125 percent, cut to 3, and 1000 *
  // ln(0.03) = -3506.6 is cut to -3506.
  for (const Case& c : cases) EXPECT_EQ(volume_to_db(c.volume), c.db) << "volume " << c.volume;
}

TEST(AudioLevels, PanToHundredthsOfADecibel) {
  struct Case { int pan; int32_t db; };
  const Case cases[] = {{0, -10000}, {1, -4207},  {64, -595},  {126, -6},   {127, 0},   {128, 0},
                        {129, 13},   {200, 733},  {254, 4214}, {255, 10000}, {-1, -10000}, {300, 10000}};
  for (const Case& c : cases) EXPECT_EQ(pan_to_db(c.pan), c.db) << "pan " << c.pan;
}

TEST(AudioLevels, DecibelsToGain) {
  EXPECT_EQ(db_to_gain(0), 65536);
  EXPECT_EQ(db_to_gain(-1), 65461);
  EXPECT_EQ(db_to_gain(-600), 32846);  // 10^-0.3: half the amplitude, near enough
  EXPECT_EQ(db_to_gain(-9999), 1);
  // The formula would still give 0.66 here, which rounds to 1, so silence at -10000 is a case of
  // its own.
  EXPECT_EQ(db_to_gain(-10000), 0);
  EXPECT_EQ(db_to_gain(-20000), 0);
}
