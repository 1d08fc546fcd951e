/*
 * Sends and receives pictures as files. An outgoing picture is read whole, named from a digest of
 * its bytes and its path, and queued in the outbox. SendRound takes a few pieces out of the outbox
 * under m_lock and hands them to the port after releasing it; either Run on the object's own
 * thread or the caller drives it. Arriving pieces go to the assembler under m_lock, and a finished
 * picture is written into the own folder before the event callback runs without the lock. Stop
 * ends Run and joins the thread.
 */
#include "CCustomPictures.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include "GbkText.h"
#include "PictureName.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace corvan {
namespace {

#ifdef _WIN32
const char kSeparator[] = "\\";
void MakeOneFolder(const std::string& path) { ::CreateDirectoryA(path.c_str(), nullptr); }
#else
const char kSeparator[] = "/";
void MakeOneFolder(const std::string& path) { ::mkdir(path.c_str(), 0755); }
#endif

bool FileExists(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  fclose(f);
  return true;
}

// Every missing folder of the path, outermost first (failures are found
// when the file is written).
void MakeFolders(const std::string& folder) {
  // i runs up to folder.size() inclusive, so the whole path is made last; for "a/b/c" the prefixes
  // "a", "a/b" and "a/b/c" are made in that order, and starting at 1 keeps a leading separator
  // from giving an empty prefix.
  for (size_t i = 1; i <= folder.size(); ++i) {
    if (i < folder.size() && folder[i] != '\\' && folder[i] != '/') continue;
    // A separator byte right after a GBK lead byte is the second half of a double-byte character,
    // so the path is not cut there.
    if (i < folder.size() && gbk::IsLeadByte(static_cast<unsigned char>(folder[i - 1]))) continue;
    MakeOneFolder(folder.substr(0, i));
  }
}

std::string WithoutTrailingSeparators(std::string path) {
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

}  // namespace

bool ReadPictureFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  char buffer[64 * 1024];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0 && bytes.size() <= kMaxPictureBytes) bytes.append(buffer, n);
  bool failed = ferror(f) != 0;
  fclose(f);
  return !failed && !bytes.empty() && bytes.size() <= kMaxPictureBytes;
}

bool WritePictureFile(const std::string& folder, const std::string& name, const std::string& bytes) {
  // Only a bare name is taken, so the file cannot land outside folder.
  if (!gbk::IsBareFileName(name)) return false;
  MakeFolders(folder);
  std::string final = folder + kSeparator + name;
  // The bytes go to "<name>.part" first, and the rename makes the finished file appear in one
  // step.
  std::string temporary = final + ".part";
  FILE* f = fopen(temporary.c_str(), "wb");
  if (!f) return false;
  bool written = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose's result counts as well, because a failed final flush leaves the file incomplete.
  written = fclose(f) == 0 && written;
  if (written && std::rename(temporary.c_str(), final.c_str()) == 0) return true;
  std::remove(temporary.c_str());
  return FileExists(final);  // another writer was first: the same bytes
}

CCustomPictures::CCustomPictures(IPictureChunkPort& port, bool ownThread) : m_port(port), m_ownThread(ownThread) {}

CCustomPictures::~CCustomPictures() { Stop(); }

void CCustomPictures::SetEventCallback(PFN_CUSTOM_FILE_EVENT callback, void* user) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_callback = callback;
  m_callbackUser = user;
}

void CCustomPictures::SetPictureFolder(const char* folder) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_pictureFolder = folder ? WithoutTrailingSeparators(folder) : std::string();
}

void CCustomPictures::SetOwnId(int64_t own) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_own = own;
}

std::string CCustomPictures::OwnFolder() {
  std::lock_guard<std::mutex> guard(m_lock);
  return OwnFolderLocked();
}

std::string CCustomPictures::OwnFolderLocked() const {
  // The picture folder's parent gets the own id and "Images" appended: "/data/pics" with own id 42
  // gives "/data/42/Images". A missing separator, a separator at position 0, or no own id gives an
  // empty string. The caller holds m_lock.
  long separator = gbk::LastSeparator(m_pictureFolder);
  if (m_own <= 0 || separator <= 0) return std::string();
  return m_pictureFolder.substr(0, static_cast<size_t>(separator)) + kSeparator + std::to_string(m_own) + kSeparator +
         "Images";
}

int CCustomPictures::SendCustomFile(int64_t peerId, const char* path, long size) {
  tagPictureTarget to;
  to.user = peerId;
  // Zero or negative ids fail before the file is read.
  return peerId > 0 ? Queue(to, path, size) : CUSTOM_FILE_FAILED;
}

int CCustomPictures::SendGroupCustomFile(int32_t communityId, const char* path, long size) {
  tagPictureTarget to;
  to.community = communityId;
  return communityId > 0 ? Queue(to, path, size) : CUSTOM_FILE_FAILED;
}

int CCustomPictures::Queue(const tagPictureTarget& to, const char* path, long size) {
  std::string bytes;
  // The size the window saw spares reading a file far too large.
  if (!path || size < 0 || static_cast<unsigned long>(size) > kMaxPictureBytes || !ReadPictureFile(path, bytes))
    return CUSTOM_FILE_FAILED;
  // The same bytes sent from the same path always get the same name, and a name that IsTravelName
  // rejects fails the send.
  uint64_t digest = picturename::AddToDigest(picturename::kDigestStart, bytes.data(), bytes.size());
  std::string name = picturename::TravelName(picturename::DigestHex(digest), path);
  if (!picturename::IsTravelName(name)) return CUSTOM_FILE_FAILED;
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_stop) return CUSTOM_FILE_FAILED;
  // When the outbox refuses the picture for this target, the send is reported as already queued.
  if (!m_outbox.Add(to, name, std::move(bytes))) return CUSTOM_FILE_ALREADY;
  // The sending thread is used only with ownThread; without it nothing goes out until the caller
  // calls SendRound.
  if (m_ownThread) m_thread.Start([this] { Run(); });
  m_wake.notify_all();
  return CUSTOM_FILE_QUEUED;
}

void CCustomPictures::CloseChat(int64_t peerId) {
  tagPictureTarget to;
  to.user = peerId;
  std::lock_guard<std::mutex> guard(m_lock);
  m_outbox.Drop(to);
}

void CCustomPictures::CloseGroupChat(int32_t communityId) {
  tagPictureTarget to;
  to.community = communityId;
  std::lock_guard<std::mutex> guard(m_lock);
  m_outbox.Drop(to);
}

size_t CCustomPictures::SendRound(size_t max) {
  // m_sendLock keeps rounds one at a time even though m_lock is released while pieces are sent.
  std::lock_guard<std::mutex> round(m_sendLock);
  std::vector<std::unique_ptr<_STRU_PICTURE_CHUNK>> pieces;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    pieces = m_outbox.Take(max);
  }
  // The core's lock is taken here, never under ours.
  for (auto& piece : pieces) m_port.SendPictureChunk(*piece);
  return pieces.size();
}

void CCustomPictures::Run() {
  std::unique_lock<std::mutex> lock(m_lock);
  while (!m_stop) {
    if (m_outbox.Empty()) {
      // This wait has no timeout: Queue and Stop notify, and a spurious wake loops back to both
      // checks.
      m_wake.wait(lock);
      continue;
    }
    // m_lock is released for the round, so Queue, OnChunk and the setters are not held up by the
    // port.
    lock.unlock();
    SendRound(kPiecesPerRound);
    lock.lock();
    // Paces the sending at kPiecesPerRound pieces each kRoundMs, which is 5 every 100 ms, or 50 a
    // second. The predicate lets Stop cut the pause short.
    m_wake.wait_for(lock, std::chrono::milliseconds(kRoundMs), [this] { return m_stop; });
  }
}

void CCustomPictures::Stop() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_stop = true;
    m_wake.notify_all();
  }
  // Join happens outside m_lock, since Run needs m_lock to see m_stop.
  m_thread.Join();
}

void CCustomPictures::OnChunk(_STRU_PICTURE_CHUNK& chunk) {
  tagPictureTarget from;
  from.user = chunk.i64FromId;
  from.community = chunk.nCommunityId;
  std::string bytes, folder, name = chunk.strName.str();
  PFN_CUSTOM_FILE_EVENT callback = nullptr;
  void* user = nullptr;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    folder = OwnFolderLocked();
    // Pieces from no user are dropped, and so is every piece that arrives before both the folder
    // and the own id are known.
    if (from.user <= 0 || folder.empty()) return;
    // A picture already kept is not put together again.
    if (picturename::IsTravelName(name) && FileExists(folder + kSeparator + name)) return;
    // Anything but PICTURE_COMPLETE means pieces are still missing, so nothing is written yet.
    if (m_assembler.Add(from, chunk, bytes) != CPictureAssembler::PICTURE_COMPLETE) return;
    if (!WritePictureFile(folder, name, bytes)) return;
    callback = m_callback;
    user = m_callbackUser;
  }
  // The callback runs outside m_lock, so it may call back into this object. It gets the community
  // id when that is nonzero and the user id otherwise.
  if (callback) callback(user, from.community ? from.community : from.user, CUSTOM_FILE_ARRIVED, name.c_str());
}

void CCustomPictures::PointPictures(_STRU_BASE* record) {
  _STRU_TEXT_CHAT* chat = nullptr;
  // The command number is checked before each cast, so only these two record kinds are examined.
  if (record && record->nCommand == 1310) chat = dynamic_cast<_STRU_TEXT_CHAT*>(record);
  if (record && record->nCommand == 1262)
    if (auto* cm = dynamic_cast<_STRU_CMM_CHAT_CM*>(record)) chat = &cm->oChat;
  if (!chat) return;
  // OwnFolder takes m_lock itself, so no lock is held here.
  std::string folder = OwnFolder();
  for (_STRU_CHAT_PICTURE* picture : chat->lstPictures) {
    const std::string& name = picture->strName.str();
    // The path is set whether or not the file exists yet. A name IsTravelName rejects gets an
    // empty path, so no path is ever built from it.
    if (!folder.empty() && picturename::IsTravelName(name))
      picture->strPath = folder + kSeparator + name;
    else
      picture->strPath.clear();
  }
}

}  // namespace corvan
