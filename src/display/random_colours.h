// The fixed table GetRandomColor picks from: 246 colours of 0xRGB, four
// bits a channel (each widened by 17 to eight bits when picked).
#pragma once

#include <cstdint>

constexpr int kRandomColourCount = 246;
extern const uint16_t kRandomColours[kRandomColourCount];
