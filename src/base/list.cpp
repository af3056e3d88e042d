#include "base/list.h"

// The header seen as two overlapping nodes: the head sentinel {first, tail}
// and the tail sentinel {tail, last}.
static ListNode* head_sentinel(ListHeader* list) { return reinterpret_cast<ListNode*>(&list->first); }
static ListNode* tail_sentinel(ListHeader* list) { return reinterpret_cast<ListNode*>(&list->tail); }

void list_init(ListHeader* list) {
  list->first = tail_sentinel(list);
  list->tail = nullptr;
  list->last = head_sentinel(list);
}

void list_insert_after(ListNode* pred, ListNode* node) {
  ListNode* succ = pred->succ;
  node->succ = succ;
  node->pred = pred;
  succ->pred = node;
  pred->succ = node;
}

void list_add_tail(ListHeader* list, ListNode* node) { list_insert_after(list->last, node); }

ListNode* list_remove_head(ListHeader* list) {
  ListNode* node = list->first;
  if (node->succ == nullptr) return nullptr;  // the tail sentinel: empty
  list_remove(node);
  return node;
}

void list_insert(ListHeader* list, ListNode* node, ListNode* pred) {
  if (pred == nullptr) {
    list_insert_after(head_sentinel(list), node);
  } else if (pred->succ == nullptr) {
    list_add_tail(list, node);
  } else {
    list_insert_after(pred, node);
  }
}

void list_remove(ListNode* node) {
  node->pred->succ = node->succ;
  node->succ->pred = node->pred;
}

int list_is_empty(const ListHeader* list) { return list->first->succ == nullptr; }

ListNode* list_head(const ListHeader* list) { return list_is_empty(list) ? nullptr : list->first; }

ListNode* list_tail_node(const ListHeader* list) { return list_is_empty(list) ? nullptr : list->last; }

ListNode* list_next(const ListNode* n) { return n->succ->succ == nullptr ? nullptr : n->succ; }
