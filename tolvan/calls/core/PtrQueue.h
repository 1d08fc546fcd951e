// A doubly linked list of untyped pointers, each node allocated on its own:
// the queue a video view keeps its waiting frames in. Positions are the
// nodes themselves (null: none); the list never frees the values it holds.
// Not thread-safe: its owner locks around it. Portable.
#pragma once

#include <cstddef>

class CPtrQueue {
 public:
  struct tagNode;
  typedef tagNode* POSITION;

  // The block size is kept for the owner's record; nodes come one by one.
  explicit CPtrQueue(int blockSize = 10) : m_nBlockSize(blockSize) {}
  ~CPtrQueue() { RemoveAll(); }
  CPtrQueue(const CPtrQueue&) = delete;
  CPtrQueue& operator=(const CPtrQueue&) = delete;

  int GetCount() const { return m_nCount; }
  bool IsEmpty() const { return m_nCount == 0; }
  int GetBlockSize() const { return m_nBlockSize; }
  POSITION GetHeadPosition() const { return m_pHead; }
  POSITION GetTailPosition() const { return m_pTail; }
  void* GetHead() const;  // null when empty
  void* GetAt(POSITION at) const;

  POSITION AddHead(void* value);
  POSITION AddTail(void* value);
  // All values of another list, in its order, before the head or after the tail.
  void AddHeadList(const CPtrQueue& other);
  void AddTailList(const CPtrQueue& other);
  // The value of the node removed; null when the list is empty.
  void* RemoveHead();
  void* RemoveTail();
  // A null position inserts at the head (before) or the tail (after).
  POSITION InsertBefore(POSITION at, void* value);
  POSITION InsertAfter(POSITION at, void* value);
  void RemoveAt(POSITION at);
  void RemoveAll();

  // The node at index (0 the head), null past the end or for a negative index.
  POSITION FindIndex(int index) const;
  // The first node holding value from start on (the head when start is null).
  POSITION Find(void* value, POSITION start = nullptr) const;
  // The value at pos, and pos moved to the next (or previous) node.
  void* GetNext(POSITION& pos) const;
  void* GetPrev(POSITION& pos) const;

 private:
  POSITION m_pHead = nullptr;
  POSITION m_pTail = nullptr;
  int m_nCount = 0;
  int m_nBlockSize;
};
