// Packets read ahead for one stream of a playing video. Plain: the video's
// lock guards it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

extern "C" {
#include <libavcodec/packet.h>
}

struct PacketQueue {
  std::deque<AVPacket*> packets;
  size_t bytes = 0;
  int64_t duration = 0;  // stream time base

  ~PacketQueue() { clear(); }
  bool empty() const { return packets.empty(); }
  // Takes the packet's data; false when out of memory (the packet is dropped).
  bool push(AVPacket* packet)
  {
    AVPacket* p = av_packet_alloc();
    if (!p) {
      av_packet_unref(packet);
      return false;
    }
    av_packet_move_ref(p, packet);
    packets.push_back(p);
    bytes += static_cast<size_t>(p->size);
    duration += p->duration;
    return true;
  }
  void pop(AVPacket* out)
  {
    AVPacket* p = packets.front();
    packets.pop_front();
    bytes -= static_cast<size_t>(p->size);
    duration -= p->duration;
    av_packet_move_ref(out, p);
    av_packet_free(&p);
  }
  void clear()
  {
    for (AVPacket* p : packets) av_packet_free(&p);
    packets.clear();
    bytes = 0;
    duration = 0;
  }
};
