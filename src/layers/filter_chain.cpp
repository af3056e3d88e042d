#include "layers/filter_chain.h"

bool filters_any_enabled(const FilterSlot* slots)
{
  for (int i = 0; i < FILTER_SLOT_COUNT; i++)
    if (slots[i].enabled) return true;
  return false;
}
