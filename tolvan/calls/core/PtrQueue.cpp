/*
 * Implements the list over nodes that are each allocated with new and freed with delete when
 * removed, while the values they carry are never touched. Every insertion and removal keeps
 * m_pHead, m_pTail and m_nCount in step, so the head's prev and the tail's next are always null.
 * RemoveHead and RemoveTail go through RemoveAt, so unlinking is written once. A position stays
 * usable until its own node is removed.
 */
#include "PtrQueue.h"

struct CPtrQueue::tagNode {
  tagNode* next;
  tagNode* prev;
  void* value;
};

void* CPtrQueue::GetHead() const { return m_pHead ? m_pHead->value : nullptr; }

void* CPtrQueue::GetAt(POSITION at) const { return at ? at->value : nullptr; }

CPtrQueue::POSITION CPtrQueue::AddHead(void* value) {
  // The new node points forward to the old head and back to nothing; on an empty list it becomes
  // the tail as well.
  POSITION node = new tagNode{m_pHead, nullptr, value};
  if (m_pHead) m_pHead->prev = node;
  else m_pTail = node;
  m_pHead = node;
  ++m_nCount;
  return node;
}

CPtrQueue::POSITION CPtrQueue::AddTail(void* value) {
  POSITION node = new tagNode{nullptr, m_pTail, value};
  if (m_pTail) m_pTail->next = node;
  else m_pHead = node;
  m_pTail = node;
  ++m_nCount;
  return node;
}

void CPtrQueue::AddHeadList(const CPtrQueue& other) {
  // Adding a list to itself would never end: the walk below would keep meeting the nodes it had
  // just added.
  if (&other == this) return;
  // Walking the other list from its tail and pushing each value onto the head keeps that list's
  // order: {7, 1} adds 1 and then 7, giving 7, 1, ... .
  for (POSITION p = other.m_pTail; p; p = p->prev) AddHead(p->value);
}

void CPtrQueue::AddTailList(const CPtrQueue& other) {
  if (&other == this) return;
  for (POSITION p = other.m_pHead; p; p = p->next) AddTail(p->value);
}

void* CPtrQueue::RemoveHead() {
  if (!m_pHead) return nullptr;
  void* value = m_pHead->value;
  RemoveAt(m_pHead);
  return value;
}

void* CPtrQueue::RemoveTail() {
  if (!m_pTail) return nullptr;
  void* value = m_pTail->value;
  RemoveAt(m_pTail);
  return value;
}

CPtrQueue::POSITION CPtrQueue::InsertBefore(POSITION at, void* value) {
  if (!at || at == m_pHead) return AddHead(value);
  POSITION node = new tagNode{at, at->prev, value};
  at->prev->next = node;
  at->prev = node;
  ++m_nCount;
  return node;
}

CPtrQueue::POSITION CPtrQueue::InsertAfter(POSITION at, void* value) {
  if (!at || at == m_pTail) return AddTail(value);
  POSITION node = new tagNode{at->next, at, value};
  at->next->prev = node;
  at->next = node;
  ++m_nCount;
  return node;
}

void CPtrQueue::RemoveAt(POSITION at) {
  if (!at) return;
  // A node without a prev is the head, and one without a next is the tail, so the list's ends move
  // past it.
  if (at->prev) at->prev->next = at->next;
  else m_pHead = at->next;
  if (at->next) at->next->prev = at->prev;
  else m_pTail = at->prev;
  delete at;
  // The last node gone: head and tail are null again.
  if (--m_nCount == 0) m_pHead = m_pTail = nullptr;
}

void CPtrQueue::RemoveAll() {
  while (m_pHead) {
    POSITION next = m_pHead->next;
    delete m_pHead;
    m_pHead = next;
  }
  m_pTail = nullptr;
  m_nCount = 0;
}

CPtrQueue::POSITION CPtrQueue::FindIndex(int index) const {
  if (index < 0 || index >= m_nCount) return nullptr;
  POSITION p = m_pHead;
  while (index-- > 0) p = p->next;
  return p;
}

CPtrQueue::POSITION CPtrQueue::Find(void* value, POSITION start) const {
  // The start node itself is tested, not only the nodes after it.
  for (POSITION p = start ? start : m_pHead; p; p = p->next)
    if (p->value == value) return p;
  return nullptr;
}

void* CPtrQueue::GetNext(POSITION& pos) const {
  if (!pos) return nullptr;
  void* value = pos->value;
  pos = pos->next;
  return value;
}

void* CPtrQueue::GetPrev(POSITION& pos) const {
  if (!pos) return nullptr;
  void* value = pos->value;
  pos = pos->prev;
  return value;
}
