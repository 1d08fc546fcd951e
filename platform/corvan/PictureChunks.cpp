/*
 * Cuts outgoing pictures into fixed-size pieces and rebuilds incoming ones. CPictureOutbox
 * remembers each target and name it accepted, and hands out pieces with the oldest picture first.
 * CPictureAssembler checks each piece with IsSaneChunk and writes it into a buffer of the
 * picture's full size. When the last piece lands, it removes the picture and checks its bytes
 * against the digest in the name. Sender and checker derive piece counts and lengths from the same
 * two helpers.
 */
#include "PictureChunks.h"

#include <algorithm>

#include "PictureName.h"

namespace corvan {

// Rounds up: 100000 bytes gives (100000 + 49151) / 49152 = 3 pieces. The 3 MiB limit gives at most
// 64, which fits the record's 16-bit fields.
size_t PictureChunkCount(size_t size) {
  if (size == 0 || size > kMaxPictureBytes) return 0;
  return (size + kPictureChunkBytes - 1) / kPictureChunkBytes;
}

namespace {

// Every piece holds kPictureChunkBytes except the last, which holds the rest: piece 2 of 100000
// bytes holds 100000 - 98304 = 1696. index must be below the count, or size - start wraps.
size_t ChunkBytes(size_t size, size_t index) {
  size_t start = index * kPictureChunkBytes;
  return std::min(kPictureChunkBytes, size - start);
}

}  // namespace

bool IsSaneChunk(const _STRU_PICTURE_CHUNK& chunk) {
  size_t count = PictureChunkCount(chunk.dwSize);
  return count != 0 && chunk.wCount == count && chunk.wIndex < count &&
         chunk.strData.size() == ChunkBytes(chunk.dwSize, chunk.wIndex) &&
         picturename::IsTravelName(chunk.strName.str());
}

bool CPictureOutbox::Add(const tagPictureTarget& to, const std::string& name, std::string bytes) {
  if (PictureChunkCount(bytes.size()) == 0) return false;
  // Refuses a repeat of the same user, group and name even after every piece went out; only Drop
  // forgets it.
  if (!m_sent.insert(std::make_tuple(to.user, to.community, name)).second) return false;
  tagOutgoing out;
  out.to = to;
  out.name = name;
  out.bytes = std::move(bytes);
  m_queue.push_back(std::move(out));
  return true;
}

std::vector<std::unique_ptr<_STRU_PICTURE_CHUNK>> CPictureOutbox::Take(size_t max) {
  std::vector<std::unique_ptr<_STRU_PICTURE_CHUNK>> pieces;
  while (pieces.size() < max && !m_queue.empty()) {
    tagOutgoing& out = m_queue.front();
    std::unique_ptr<_STRU_PICTURE_CHUNK> piece(new _STRU_PICTURE_CHUNK);
    piece->i64ToId = out.to.user;
    piece->nCommunityId = out.to.community;
    piece->strName = out.name;
    piece->dwSize = static_cast<uint32_t>(out.bytes.size());
    piece->wCount = static_cast<uint16_t>(PictureChunkCount(out.bytes.size()));
    piece->wIndex = static_cast<uint16_t>(out.next);
    piece->strData = out.bytes.substr(out.next * kPictureChunkBytes, ChunkBytes(out.bytes.size(), out.next));
    pieces.push_back(std::move(piece));
    // A picture leaves the queue after its last piece, so pieces of two pictures never interleave;
    // the loop takes the new front each time.
    if (++out.next >= PictureChunkCount(out.bytes.size())) m_queue.erase(m_queue.begin());
  }
  return pieces;
}

void CPictureOutbox::Drop(const tagPictureTarget& to) {
  m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(), [&](const tagOutgoing& o) { return o.to == to; }),
                m_queue.end());
  for (auto it = m_sent.begin(); it != m_sent.end();) {
    if (std::get<0>(*it) == to.user && std::get<1>(*it) == to.community)
      it = m_sent.erase(it);
    else
      ++it;
  }
}

CPictureAssembler::EResult CPictureAssembler::Add(const tagPictureTarget& from, _STRU_PICTURE_CHUNK& chunk,
                                                  std::string& bytes) {
  if (!IsSaneChunk(chunk)) return PIECE_REFUSED;
  Key key(from, chunk.strName.str());
  auto found = m_partials.find(key);
  if (found == m_partials.end()) {
    // Only a new picture evicts, oldest first, until there is room for one more entry and its full
    // size; at worst the map empties.
    while (!m_partials.empty() &&
           (m_partials.size() >= kMaxPictures || m_buffered + chunk.dwSize > size_t(kMaxBufferedBytes)))
      DropOldest();
    tagPartial fresh;
    fresh.size = chunk.dwSize;
    fresh.count = chunk.wCount;
    fresh.have.assign(chunk.wCount, false);
    fresh.bytes.assign(chunk.dwSize, '\0');
    fresh.order = m_order++;
    m_buffered += chunk.dwSize;
    found = m_partials.emplace(key, std::move(fresh)).first;
  }
  tagPartial& p = found->second;
  // The same name with another size is not the same picture.
  if (p.size != chunk.dwSize || p.count != chunk.wCount) return PIECE_REFUSED;
  if (p.have[chunk.wIndex]) return PIECE_DUPLICATE;
  // IsSaneChunk already proved the data's length fits this index, so the copy stays inside the
  // buffer.
  std::string data = std::move(chunk.strData.str());
  chunk.strData.clear();
  std::copy(data.begin(), data.end(), p.bytes.begin() + static_cast<long>(chunk.wIndex * kPictureChunkBytes));
  p.have[chunk.wIndex] = true;
  if (++p.got < p.count) return PIECE_KEPT;
  std::string whole = std::move(p.bytes);
  m_buffered -= p.size;
  // Erased before the digest check, so a corrupt picture is dropped as well.
  m_partials.erase(found);
  uint64_t digest = picturename::AddToDigest(picturename::kDigestStart, whole.data(), whole.size());
  if (picturename::DigestHex(digest) != key.second.substr(0, picturename::kDigestHexDigits)) return PICTURE_CORRUPT;
  bytes = std::move(whole);
  return PICTURE_COMPLETE;
}

void CPictureAssembler::DropOldest() {
  // order comes from a counter bumped for each new picture, so the smallest belongs to the one
  // started first.
  auto oldest = std::min_element(m_partials.begin(), m_partials.end(), [](const auto& a, const auto& b) {
    return a.second.order < b.second.order;
  });
  m_buffered -= oldest->second.size;
  m_partials.erase(oldest);
}

}  // namespace corvan
