// Custom pictures cut into pieces for the wire and put together again: the
// bounds every piece is checked against (by the service and the receiver),
// the sender's queue of pieces, and the receiver's assembly, which gives a
// picture's bytes only once all its pieces arrived and the bytes match the
// digest in its name. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "PictureChunkRecord.h"

namespace corvan {

const size_t kMaxPictureBytes = 3 << 20;
const size_t kPictureChunkBytes = 48 << 10;  // under the wire's text limit
const size_t kMaxPictureChunks = (kMaxPictureBytes + kPictureChunkBytes - 1) / kPictureChunkBytes;

// Pieces of a picture of size bytes (0 for none or too large).
size_t PictureChunkCount(size_t size);
// Whether a piece can be one of the picture it names: a travel name, a size
// within bounds, the count that size gives, an index below it, and exactly
// the bytes that piece must hold. Ids are not looked at.
bool IsSaneChunk(const _STRU_PICTURE_CHUNK& chunk);

// Who a picture goes to or comes from: a user, or a group (user 0 going
// out; the member who sent it coming in).
struct tagPictureTarget {
  int64_t user = 0;
  int32_t community = 0;
  bool operator<(const tagPictureTarget& o) const {
    return std::tie(user, community) < std::tie(o.user, o.community);
  }
  bool operator==(const tagPictureTarget& o) const { return user == o.user && community == o.community; }
};

// The sender's pictures on their way, piece by piece in the order queued.
class CPictureOutbox {
 public:
  // Queues a picture (bytes within bounds, name its travel name); false when
  // it went to (or waits for) that target already.
  bool Add(const tagPictureTarget& to, const std::string& name, std::string bytes);
  // Up to max pieces, the oldest picture first.
  std::vector<std::unique_ptr<_STRU_PICTURE_CHUNK>> Take(size_t max);
  // The chat with the target closed: what waits is dropped, and what was
  // sent is forgotten, so a new chat sends it again.
  void Drop(const tagPictureTarget& to);
  bool Empty() const { return m_queue.empty(); }

 private:
  struct tagOutgoing {
    tagPictureTarget to;
    std::string name;
    std::string bytes;
    size_t next = 0;
  };
  std::vector<tagOutgoing> m_queue;
  std::set<std::tuple<int64_t, int32_t, std::string>> m_sent;
};

// The receiver's pictures being put together, bounded in number and bytes:
// beyond either, the oldest unfinished picture is dropped.
class CPictureAssembler {
 public:
  enum EResult {
    PIECE_KEPT,
    PICTURE_COMPLETE,  // bytes hold the whole picture; its digest matched
    PIECE_DUPLICATE,   // ignored
    PIECE_REFUSED,     // not sane, or at odds with the pieces before it
    PICTURE_CORRUPT,   // all pieces came but the bytes do not match the name: dropped
  };
  enum { kMaxPictures = 16, kMaxBufferedBytes = 16 << 20 };

  // Takes the piece's bytes (the record's data is moved out).
  EResult Add(const tagPictureTarget& from, _STRU_PICTURE_CHUNK& chunk, std::string& bytes);
  size_t Unfinished() const { return m_partials.size(); }
  size_t BufferedBytes() const { return m_buffered; }

 private:
  typedef std::pair<tagPictureTarget, std::string> Key;
  struct tagPartial {
    uint32_t size = 0;
    uint16_t count = 0;
    uint16_t got = 0;
    std::vector<bool> have;
    std::string bytes;
    uint64_t order = 0;
  };
  void DropOldest();

  std::map<Key, tagPartial> m_partials;
  size_t m_buffered = 0;
  uint64_t m_order = 0;
};

}  // namespace corvan
