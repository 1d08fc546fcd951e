#include "CPictureService.h"

#include <memory>

#include "CServiceLogic.h"
#include "PictureChunks.h"
#include "WireCodec.h"

namespace corvan {
namespace {

// Per off-line receiver: one picture of the largest size with its records'
// overhead. What is kept reaches him at once at his login, which the
// service's bound on bytes waiting for a link must allow.
const size_t kMaxKeptPictureBytes = kMaxPictureBytes + (64 << 10);
const size_t kMaxPicturesBeingKept = 10000;
const int kDemoPictureMs = 300;

_STRU_PICTURE_CHUNK* Relayed(const _STRU_PICTURE_CHUNK& rq, int64_t from, int64_t to) {
  std::unique_ptr<_STRU_BASE> copy(CloneRecord(_STRU_PICTURE_CHUNK::COMMAND, &rq));
  auto* out = dynamic_cast<_STRU_PICTURE_CHUNK*>(copy.get());
  if (!out) return nullptr;
  copy.release();
  out->i64FromId = from;
  out->i64ToId = to;
  return out;
}

}  // namespace

void CPictureService::Register() {
  m_logic.AddHandler(_STRU_PICTURE_CHUNK::COMMAND,
                     [this](tagSession& s, const _STRU_BASE& record) { OnPictureChunk(s, record); });
}

// Kept for an off-line receiver while his kept pictures stay within the
// budget: a picture's first piece needs room for the whole picture, and the
// later pieces are kept only after a first one was.
bool CPictureService::KeepPictureFor(int64_t receiver, int64_t from, const _STRU_PICTURE_CHUNK& piece) {
  if (m_logic.IsOnline(receiver)) return false;
  auto key = std::make_tuple(receiver, from, piece.nCommunityId, piece.strName.str());
  size_t kept = m_logic.Queue().Bytes(receiver, _STRU_PICTURE_CHUNK::COMMAND);
  bool keep;
  if (piece.wIndex == 0) {
    keep = kept + piece.dwSize <= kMaxKeptPictureBytes;
    if (m_picturesBeingKept.size() >= kMaxPicturesBeingKept) m_picturesBeingKept.clear();
    if (keep) m_picturesBeingKept.insert(key);
  } else {
    keep = m_picturesBeingKept.count(key) && kept + piece.strData.size() <= kMaxKeptPictureBytes;
  }
  if (!keep || piece.wIndex + 1 == piece.wCount) m_picturesBeingKept.erase(key);
  return keep;
}

void CPictureService::OnPictureChunk(tagSession& s, const _STRU_BASE& record) {
  const auto& rq = static_cast<const _STRU_PICTURE_CHUNK&>(record);
  if (!IsSaneChunk(rq)) return;
  CServiceStore& store = m_logic.Store();
  if (rq.nCommunityId) {
    if (!store.MemberRole(rq.nCommunityId, s.account)) return;
    for (const tagMemberRow& m : store.Members(rq.nCommunityId)) {
      const tagAccountRow* a = m.id == s.account ? nullptr : store.Account(m.id);
      if (!a || !a->canLogIn) continue;
      m_logic.SendToAccount(m.id, _STRU_PICTURE_CHUNK::COMMAND, Relayed(rq, s.account, 0),
                            KeepPictureFor(m.id, s.account, rq));
    }
    return;
  }
  int64_t peer = rq.i64ToId;
  const tagAccountRow* to = store.Account(peer);
  if (!to || peer == s.account) return;
  if (!to->canLogIn) {
    if (!to->answer.empty()) m_logic.Send(s, Relayed(rq, peer, s.account), kDemoPictureMs);
    return;
  }
  if (m_logic.IsBlackListed(peer, s.account)) return;
  m_logic.SendToAccount(peer, _STRU_PICTURE_CHUNK::COMMAND, Relayed(rq, s.account, peer),
                        KeepPictureFor(peer, s.account, rq));
}

}  // namespace corvan
