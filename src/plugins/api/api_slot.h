// A slot filled with a function whose parameter types differ from the
// slot's only in how the interface spells them (an opaque pointer for a
// record of the player's, an int for an ErrorCode): same calling
// convention, same bits.
#pragma once

struct ApiSlot {
  void (*function)();
  template <class F>
  constexpr operator F() const
  {
    return reinterpret_cast<F>(function);
  }
};

template <class G>
ApiSlot api_slot(G* function)
{
  return ApiSlot{reinterpret_cast<void (*)()>(function)};
}
