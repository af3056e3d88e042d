/*
 * Exercises a byte ring that passes decoded data from a producer to a reader. The producer waits
 * for its turn while the fill level is at or above a threshold, writes under a generation number
 * and marks the end; the reader drains the ring and is told of the end once. A reset starts a new
 * generation, so late writes of the old one are dropped, and a stop request wakes a blocked
 * producer. To the producer, a result of 1 means go on and 0 means stop.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <numeric>
#include <thread>
#include <vector>

#include "platform/decode_ring.h"

namespace {

struct RingDeleter {
  void operator()(DecodeRing* r) const { decode_ring_free(r); }
};
using RingPtr = std::unique_ptr<DecodeRing, RingDeleter>;

std::vector<uint8_t> counting(size_t n, uint8_t from = 0)
{
  std::vector<uint8_t> v(n);
  std::iota(v.begin(), v.end(), from);
  return v;
}

}  // namespace

TEST(DecodeRing, WrapsAndTellsFullFromEmpty) {
  RingPtr ring(decode_ring_init(10, 8));
  uint64_t g = decode_ring_generation(ring.get());
  std::vector<uint8_t> out(10);
  ASSERT_EQ(decode_ring_write(ring.get(), g, counting(7).data(), 7), 1);
  EXPECT_EQ(decode_ring_read(ring.get(), out.data(), 5, nullptr), 5u);
  // Eight more bytes wrap past the end; write and read positions then meet
  // with the ring full, which must not read as empty.
  ASSERT_EQ(decode_ring_write(ring.get(), g, counting(8, 7).data(), 8), 1);
  EXPECT_EQ(decode_ring_fill(ring.get()), 10u);
  EXPECT_EQ(decode_ring_read(ring.get(), out.data(), 10, nullptr), 10u);
  // Bytes 5 and 6 were left from the first write and 7 to 14 follow, so ten bytes count up from 5.
  EXPECT_EQ(out, counting(10, 5));
  EXPECT_EQ(decode_ring_read(ring.get(), out.data(), 10, nullptr), 0u);
}

TEST(DecodeRing, ProducerPausesAtTheThresholdUntilTheLevelDrops) {
  RingPtr ring(decode_ring_init(100, 60));
  uint64_t g = decode_ring_generation(ring.get());
  ASSERT_EQ(decode_ring_write(ring.get(), g, counting(70).data(), 70), 1);
  std::atomic<int> turns{0};
  std::thread producer([&] {
    if (decode_ring_wait_turn(ring.get())) turns++;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // A slow producer thread also leaves 0 here, so the sleep can miss an error but not cause a
  // failure.
  EXPECT_EQ(turns.load(), 0);
  std::vector<uint8_t> out(20);
  decode_ring_read(ring.get(), out.data(), 5, nullptr);  // 65: still at or above 60
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(turns.load(), 0);
  decode_ring_read(ring.get(), out.data(), 10, nullptr);  // 55: below
  producer.join();
  EXPECT_EQ(turns.load(), 1);
}

TEST(DecodeRing, OversizeWriteWaitsForRoomAndKeepsEveryByte) {
  RingPtr ring(decode_ring_init(64, 48));
  const std::vector<uint8_t> data = counting(1000);
  std::thread producer([&] {
    uint64_t g = decode_ring_generation(ring.get());
    // 1000 bytes go through a ring of 64: the call blocks until the reader below has made room, so
    // it needs its own thread.
    EXPECT_EQ(decode_ring_write(ring.get(), g, data.data(), data.size()), 1);
    decode_ring_mark_end(ring.get(), g);
  });
  std::vector<uint8_t> got;
  int ends = 0;
  for (;;) {
    uint8_t buf[7];
    int end = 0;
    size_t n = decode_ring_read(ring.get(), buf, sizeof buf, &end);
    got.insert(got.end(), buf, buf + n);
    if (end) {
      ends++;
      break;
    }
    // A read can return 0 before the producer has written or marked the end, so the loop waits up
    // to 100 ms and tries again.
    if (!n) decode_ring_wait_data(ring.get(), 100);
  }
  producer.join();
  EXPECT_EQ(got, data);
  EXPECT_EQ(ends, 1);
}

TEST(DecodeRing, EndIsReportedOnceAfterDraining) {
  RingPtr ring(decode_ring_init(32, 16));
  uint64_t g = decode_ring_generation(ring.get());
  decode_ring_write(ring.get(), g, counting(10).data(), 10);
  decode_ring_mark_end(ring.get(), g);
  uint8_t buf[32];
  int end = -1;
  EXPECT_EQ(decode_ring_read(ring.get(), buf, 4, &end), 4u);
  EXPECT_EQ(end, 0);  // data left: no end yet
  // Of ten bytes, four are gone; the read that takes the last six carries the end with it.
  EXPECT_EQ(decode_ring_read(ring.get(), buf, 32, &end), 6u);
  EXPECT_EQ(end, 1);
  EXPECT_EQ(decode_ring_read(ring.get(), buf, 32, &end), 0u);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(decode_ring_wait_data(ring.get(), 0), 0);
}

TEST(DecodeRing, ResetDropsWhatWasDecodedBeforeIt) {
  RingPtr ring(decode_ring_init(32, 16));
  uint64_t old = decode_ring_generation(ring.get());
  decode_ring_write(ring.get(), old, counting(5).data(), 5);
  decode_ring_mark_end(ring.get(), old);
  decode_ring_reset(ring.get());
  EXPECT_EQ(decode_ring_fill(ring.get()), 0u);
  // The stale write returns 1 although its bytes are dropped, since 0 would tell the producer to
  // stop.
  EXPECT_EQ(decode_ring_write(ring.get(), old, counting(5).data(), 5), 1);
  decode_ring_mark_end(ring.get(), old);
  EXPECT_EQ(decode_ring_fill(ring.get()), 0u);
  EXPECT_EQ(decode_ring_wait_data(ring.get(), 0), 0);  // neither data nor an end of the old generation
  uint64_t now = decode_ring_generation(ring.get());
  EXPECT_NE(now, old);
  EXPECT_EQ(decode_ring_wait_turn(ring.get()), 1);  // the producer runs again
}

TEST(DecodeRing, StopReleasesAWaitingProducer) {
  RingPtr ring(decode_ring_init(16, 8));
  uint64_t g = decode_ring_generation(ring.get());
  std::atomic<int> result{-1};
  // 40 bytes cannot fit into 16 and nobody reads, so the stop request is what lets this write
  // return, with 0.
  std::thread producer([&] { result = decode_ring_write(ring.get(), g, counting(40).data(), 40); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  decode_ring_request_stop(ring.get());
  producer.join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_EQ(decode_ring_wait_turn(ring.get()), 0);
}
