// The ring between a decoder thread and the reader of a streamed sound:
// three seconds of PCM that the decoder fills until two are waiting, then
// sleeps until the reader has taken the level below that threshold again.
//
// A fill count tells a full ring from an empty one, and a write never
// overwrites bytes not yet read: the producer waits for room. The producer's
// end of data is reported to the reader once, after it drained the ring. A
// reset (after a seek) empties the ring and bumps its generation, so data
// the producer decoded before the seek is dropped instead of written.
#pragma once

#include <cstddef>
#include <cstdint>

struct DecodeRing;

// NULL when out of memory, or for a size of 0.
DecodeRing* decode_ring_init(size_t size, size_t threshold);
void decode_ring_free(DecodeRing* ring);

// ---- The producer -------------------------------------------------------------
// Blocks while the ring is at or above its threshold or the producer has
// ended. 0 once a stop was asked, else 1.
int decode_ring_wait_turn(DecodeRing* ring);
// The generation of the data the producer decodes now.
uint64_t decode_ring_generation(DecodeRing* ring);
// Writes all bytes, waiting for room; data of an older generation is
// dropped. 0 once a stop was asked, else 1.
int decode_ring_write(DecodeRing* ring, uint64_t generation, const void* data, size_t bytes);
// The producer reached the end of its data (or failed): the reader sees the
// end once the ring is empty.
void decode_ring_mark_end(DecodeRing* ring, uint64_t generation);
// Asks the producer to stop: every wait returns.
void decode_ring_request_stop(DecodeRing* ring);

// ---- The reader ---------------------------------------------------------------
// Copies up to bytes; *end (may be NULL) := 1 once when the ring is empty
// after the producer's end, else 0. The bytes copied.
size_t decode_ring_read(DecodeRing* ring, void* out, size_t bytes, int* end);
// Blocks until there is data, an end to report or a stop, or timeout_ms
// passed; 1 when there is something to take.
int decode_ring_wait_data(DecodeRing* ring, int timeout_ms);
// 1 when the producer's end has been reported and nothing is left: later
// reads give nothing without waiting.
int decode_ring_drained(DecodeRing* ring);
// Empties the ring and lets the producer run again (after a seek).
void decode_ring_reset(DecodeRing* ring);
size_t decode_ring_fill(DecodeRing* ring);
