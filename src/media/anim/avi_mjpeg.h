// Motion-JPEG frames of AVI files as plain JPEG streams. Many capture
// programs leave the Huffman tables out of every frame, since the format
// fixes them to the standard ones, and mark the APP0 segment "AVI1"; a JPEG
// decoder wants the tables in the stream.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes one DHT segment of the standard tables adds.
constexpr size_t MJPEG_DHT_BYTES = 420;

// Copies the frame into out segment by segment, with the DHT segment of
// the standard tables put before the scan when no DHT came before it, and
// an APP0 "AVI1" identifier made "JFIF". out must hold size +
// MJPEG_DHT_BYTES bytes. The stream's length, or 0 when the frame is no
// JPEG stream (no SOI first, a segment running past the frame).
size_t mjpeg_complete_stream(const uint8_t* frame, size_t size, uint8_t* out);
