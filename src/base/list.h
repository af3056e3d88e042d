// Doubly linked lists with merged head and tail sentinels. A ListHeader's
// first and last words double as the sentinel nodes: an empty list has first
// pointing at the tail word and last pointing at the header itself. Every
// record kept in such a list begins with a ListNode.
#pragma once

// may_alias: the header's words are read through ListNode pointers.
struct __attribute__((may_alias)) ListNode {
  ListNode* succ;
  ListNode* pred;
};

struct __attribute__((may_alias)) ListHeader {
  ListNode* first;
  ListNode* tail;  // always NULL
  ListNode* last;
};

void list_init(ListHeader* list);
void list_add_tail(ListHeader* list, ListNode* node);
ListNode* list_remove_head(ListHeader* list);  // NULL when empty
void list_insert_after(ListNode* pred, ListNode* node);
// pred NULL: at the head; pred whose successor is NULL (the header's tail word
// taken as a node): at the tail; else behind pred.
void list_insert(ListHeader* list, ListNode* node, ListNode* pred);
void list_remove(ListNode* node);

int list_is_empty(const ListHeader* list);
// The real first/last node, NULL when the list is empty.
ListNode* list_head(const ListHeader* list);
ListNode* list_tail_node(const ListHeader* list);
// The node after n, NULL when n is the last one.
ListNode* list_next(const ListNode* n);
