/*
 * A byte ring guarded by one mutex and one condition variable that both sides wait on. The
 * producer loops through wait_turn, takes the generation, decodes, then calls write or mark_end
 * with that generation; the reader alternates read and wait_data. A reset makes the generation
 * taken earlier stale, so late writes and end marks do nothing. Stopping only wakes the waiters,
 * so the producer thread must be joined before the ring is freed.
 */
#include "platform/decode_ring.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

struct DecodeRing {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<uint8_t> data;
  size_t threshold = 0;
  size_t read = 0, write = 0, fill = 0;
  uint64_t generation = 0;
  // Example with size 300 and threshold 200: set once fill reaches 200, cleared when a read leaves
  // 199 or less. It gates only wait_turn; a write already under way may go on to 300.
  bool full = false;      // the producer waits until a read takes the level below the threshold
  bool ended = false;     // the producer reached the end of this generation
  bool end_pending = false;  // that end is still to be reported to the reader
  bool stop = false;
};

DecodeRing* decode_ring_init(size_t size, size_t threshold)
{
  if (size == 0) return nullptr;
  DecodeRing* r = new (std::nothrow) DecodeRing;
  if (!r) return nullptr;
  try {
    r->data.resize(size);
  } catch (...) {
    delete r;
    return nullptr;
  }
  // A threshold of 0 could never clear full again, and one above size could never set it.
  r->threshold = std::clamp<size_t>(threshold, 1, size);
  return r;
}

void decode_ring_free(DecodeRing* ring) { delete ring; }

int decode_ring_wait_turn(DecodeRing* r)
{
  std::unique_lock<std::mutex> hold(r->lock);
  r->changed.wait(hold, [r] { return r->stop || (!r->full && !r->ended); });
  return r->stop ? 0 : 1;
}

uint64_t decode_ring_generation(DecodeRing* r)
{
  std::lock_guard<std::mutex> hold(r->lock);
  return r->generation;
}

int decode_ring_write(DecodeRing* r, uint64_t generation, const void* data, size_t bytes)
{
  const uint8_t* from = static_cast<const uint8_t*>(data);
  const size_t size = r->data.size();
  std::unique_lock<std::mutex> hold(r->lock);
  while (bytes) {
    // The lock is released while waiting, so a reset can come between two pieces of one write; the
    // generation is therefore checked again on each pass.
    r->changed.wait(hold, [r, size, generation] { return r->stop || r->generation != generation || r->fill < size; });
    if (r->stop) return 0;
    if (r->generation != generation) return 1;
    size_t n = std::min(bytes, size - r->fill);
    // The copy splits at the end of the buffer: with size 10, write 8 and n 5, 2 bytes go to 8..9,
    // 3 to 0..2, and write becomes 3.
    size_t first = std::min(n, size - r->write);
    std::memcpy(r->data.data() + r->write, from, first);
    std::memcpy(r->data.data(), from + first, n - first);
    r->write = (r->write + n) % size;
    r->fill += n;
    from += n;
    bytes -= n;
    if (r->fill >= r->threshold) r->full = true;
    r->changed.notify_all();
  }
  return 1;
}

void decode_ring_mark_end(DecodeRing* r, uint64_t generation)
{
  std::lock_guard<std::mutex> hold(r->lock);
  // An end found before a seek must not end the data that follows it.
  if (r->generation != generation) return;
  r->ended = r->end_pending = true;
  r->changed.notify_all();
}

void decode_ring_request_stop(DecodeRing* r)
{
  std::lock_guard<std::mutex> hold(r->lock);
  r->stop = true;
  r->changed.notify_all();
}

size_t decode_ring_read(DecodeRing* r, void* out, size_t bytes, int* end)
{
  if (end) *end = 0;
  const size_t size = r->data.size();
  std::lock_guard<std::mutex> hold(r->lock);
  size_t n = std::min(bytes, r->fill);
  size_t first = std::min(n, size - r->read);
  std::memcpy(out, r->data.data() + r->read, first);
  std::memcpy(static_cast<uint8_t*>(out) + first, r->data.data(), n - first);
  r->read = (r->read + n) % size;
  r->fill -= n;
  if (r->fill < r->threshold) r->full = false;
  // Tested after the copy, so the read that takes the last bytes also reports the end.
  if (r->fill == 0 && r->end_pending) {
    r->end_pending = false;
    if (end) *end = 1;
  }
  if (n) r->changed.notify_all();
  return n;
}

int decode_ring_wait_data(DecodeRing* r, int timeout_ms)
{
  std::unique_lock<std::mutex> hold(r->lock);
  auto ready = [r] { return r->stop || r->fill > 0 || r->ended; };
  if (timeout_ms < 0) {
    r->changed.wait(hold, ready);
  } else {
    r->changed.wait_for(hold, std::chrono::milliseconds(timeout_ms), ready);
  }
  // Worked out from the state, not from the wait's result. Once the end has been reported, ended
  // keeps the wait from blocking and this gives 0.
  return r->fill > 0 || r->end_pending;
}

void decode_ring_reset(DecodeRing* r)
{
  std::lock_guard<std::mutex> hold(r->lock);
  r->read = r->write = r->fill = 0;
  // Clearing ended lets a producer that had finished leave wait_turn and decode from the new
  // position.
  r->full = r->ended = r->end_pending = false;
  r->generation++;
  r->changed.notify_all();
}

int decode_ring_drained(DecodeRing* r)
{
  std::lock_guard<std::mutex> hold(r->lock);
  return r->ended && !r->end_pending && r->fill == 0;
}

size_t decode_ring_fill(DecodeRing* r)
{
  std::lock_guard<std::mutex> hold(r->lock);
  return r->fill;
}
