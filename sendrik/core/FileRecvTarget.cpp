// The receiver session's files: the name a file is saved under (asking
// whether a partial one is resumed), the file and its resume file, the
// writes and the resume point that follows them.
#include "FileRecvSession.h"

#include "FtFileName.h"
#include "FtResumeFile.h"
#include "GbkText.h"
#include "UdpFileTransfer.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// While blocks stream in, the file is flushed to disk and the resume point
// recorded this often: a receiver that dies loses at most this much of the
// transfer, and a flush costs a few milliseconds.
const uint32_t kSyncIntervalMs = 250;
// Numbered names behind a locked or finished file are tried up to this bound.
const int kMaxNumberedNames = 9999;
const int kMaxPrefixedNames = 14;
int ErrorForWrite(FtIoResult result) {
  return result == FT_IO_DISK_FULL ? FT_ERROR_DISK_FULL : FT_ERROR_CANNOT_CREATE_TARGET;
}

}  // namespace

bool FileRecvSession::SetFolder(const char* folder) {
  m_folder[0] = '\0';
  if (!folder) return false;
  const size_t length = strlen(folder);
  if (length == 0 || length + 2 > sizeof(m_folder)) return false;
  memcpy(m_folder, folder, length + 1);
  if (gbk::FindLast(m_folder, '\\') != static_cast<long>(length) - 1) strcat(m_folder, "\\");
  if (m_owner->System()->FolderExists(m_folder)) return true;
  m_folder[0] = '\0';
  return false;
}

bool FileRecvSession::OpenTarget(const char* name, int32_t size) {
  if (m_fileOpen.load() || m_folder[0] == '\0') return false;
  if (!FtFileName::IsPlainName(name) || !FtFileName::FitsFolder(m_folder, name) || size < 0)
    return false;
  m_thread.Join();  // one that ended by itself after a failure
  m_senderSilent = false;
  m_fileSize = size;
  m_blocksWritten = 0;
  m_lastArrival = 0;
  m_firstBlockTime = 0;
  m_haveFirstBlock = false;
  m_resumeAnswered = false;
  m_startReported = false;
  m_stop = false;
  m_next = 0;
  m_identity = {FT_IDENTITY_NONE, 0};
  m_identityRecorded = false;
  m_resumeTextLength = 0;
  m_highestArrived = -1;
  ForgetRoundTrips();
  m_synced = false;
  m_recordedNext = -1;
  strcpy(m_fileName, name);
  const std::string path = std::string(m_folder) + name;
  IFtSystem* system = m_owner->System();

  bool ok = false;
  if (!system->PathExists(path.c_str())) {
    ok = CreateFiles(path.c_str(), FT_OPEN_CREATE_NEW);
  } else {
    IFtFile* probe = system->OpenFile(path.c_str(), FT_OPEN_UPDATE_ALONE);
    const bool locked = probe == nullptr;
    delete probe;
    const bool unfinished = system->PathExists((path + FtResumeFile::kSuffix).c_str());
    ok = (!unfinished || locked) ? RenameNumbered() : AskOverwrite(path.c_str());
  }
  if (ok) {
    // Callbacks and GetFileName report the name the file is really saved under.
    m_owner->SetFileNameField(m_fileName);
    for (int i = 0; i < kSlotCount; ++i) m_slots[i].index = -1;
    ok = OpenFiles();
  }
  if (!ok) Stop(true);
  return ok;
}

bool FileRecvSession::RenameNumbered() {
  const std::string name = m_fileName;
  for (int n = 1; n <= kMaxNumberedNames; ++n) {
    const std::string candidate = name + "(" + std::to_string(n) + ")";
    const std::string path = std::string(m_folder) + candidate;
    if (!FtFileName::FitsFolder(m_folder, candidate.c_str())) return false;
    if (m_owner->System()->PathExists(path.c_str())) continue;
    if (!CreateFiles(path.c_str(), FT_OPEN_CREATE_NEW)) return false;
    strcpy(m_fileName, candidate.c_str());
    return true;
  }
  return false;
}

bool FileRecvSession::RenamePrefixed() {
  const std::string name = m_fileName;
  for (int n = 1; n <= kMaxPrefixedNames; ++n) {
    const std::string candidate = "(" + std::to_string(n) + ")" + name;
    const std::string path = std::string(m_folder) + candidate;
    if (m_owner->System()->PathExists(path.c_str())) continue;
    if (!CreateFiles(path.c_str(), FT_OPEN_CREATE_NEW)) return false;
    strcpy(m_fileName, candidate.c_str());
    return true;
  }
  return false;
}

bool FileRecvSession::AskOverwrite(const char* path) {
  IFtFile* probe = m_owner->System()->OpenFile(path, FT_OPEN_READ);
  if (!probe) {
    m_owner->SetLastErrorCode(FT_ERROR_CANNOT_READ_TARGET, "opening the existing file", path);
    return false;
  }
  delete probe;
  int answer = m_owner->HasStatusCallback() ? m_owner->Report(FT_STATUS_FILE_EXISTS) : FT_ANSWER_RESUME;
  if (answer == FT_ANSWER_RESUME) {
    if (AcceptResumePoint(path)) return true;
    m_next = 0;
    answer = FT_ANSWER_OVERWRITE;
  }
  if (answer == FT_ANSWER_OVERWRITE) return CreateFiles(path, FT_OPEN_CREATE_ALWAYS);
  if (answer == FT_ANSWER_RENAME) return RenamePrefixed();
  return false;
}

// The recorded point counts only when it names this size, lies inside the
// file and the file really holds the blocks before it. The identity it names
// goes with the ResumeRequest, and the sender refuses to continue another
// file. A hash of the first block (older resume files) must match the block
// on disk; an older two-number resume file names nothing, so the block on
// disk stands for it.
bool FileRecvSession::AcceptResumePoint(const char* path) {
  IFtSystem* system = m_owner->System();
  IFtFile* resume = system->OpenFile((std::string(path) + FtResumeFile::kSuffix).c_str(), FT_OPEN_READ);
  if (!resume) return false;
  char text[64];
  int got = resume->Read(text, sizeof(text) - 1);
  delete resume;
  tagFtResumeState state;
  if (got <= 0 || !FtResumeFile::Parse(text, static_cast<size_t>(got), &state)) return false;
  const int32_t blocks = BlockCount();
  if (state.fileSize != m_fileSize || state.nextBlock <= 0 || state.nextBlock >= blocks) return false;
  IFtFile* file = system->OpenFile(path, FT_OPEN_READ);
  if (!file) return false;
  uint8_t first[FT_BLOCK_SIZE];
  const bool holds = file->Size() >= static_cast<int64_t>(state.nextBlock) * FT_BLOCK_SIZE &&
                     file->Seek(0) && file->Read(first, FT_BLOCK_SIZE) == FT_BLOCK_SIZE;
  delete file;
  if (!holds) return false;
  tagFtIdentity identity = state.identity;
  if (identity.kind != FT_IDENTITY_FILE) {
    const uint32_t onDisk = FtResumeFile::Identity(first, FT_BLOCK_SIZE);
    if (identity.kind == FT_IDENTITY_FIRST_BLOCK && identity.value != onDisk) return false;
    identity = {FT_IDENTITY_FIRST_BLOCK, onDisk};
  }
  m_next = state.nextBlock;
  m_identity = identity;
  m_identityRecorded = state.identity.kind == identity.kind;
  return true;
}

// The file first (a new one must not exist yet), then its resume file, which
// is always made empty: one left behind without its file is stale and must
// not keep the name from being used.
bool FileRecvSession::CreateFiles(const char* path, FtOpenMode mode) {
  IFtSystem* system = m_owner->System();
  IFtFile* file = system->OpenFile(path, mode);
  if (!file) {
    m_owner->SetLastErrorCode(FT_ERROR_CANNOT_CREATE_TARGET, "creating the file", path);
    return false;
  }
  delete file;
  IFtFile* resume = system->OpenFile((std::string(path) + FtResumeFile::kSuffix).c_str(), FT_OPEN_CREATE_ALWAYS);
  if (!resume) {
    m_owner->SetLastErrorCode(FT_ERROR_CANNOT_CREATE_TARGET, "creating the resume file", path);
    if (mode == FT_OPEN_CREATE_NEW) system->RemoveFile(path);
    return false;
  }
  delete resume;
  return true;
}

// Under the file lock.
bool FileRecvSession::OpenFileHandles(const std::string& path) {
  IFtSystem* system = m_owner->System();
  IFtFile* file = system->OpenFile(path.c_str(), FT_OPEN_UPDATE);
  IFtFile* resume = system->OpenFile((path + FtResumeFile::kSuffix).c_str(), FT_OPEN_UPDATE);
  if (!file || !resume) {
    m_owner->SetLastErrorCode(FT_ERROR_CANNOT_CREATE_TARGET,
                              file ? "opening the resume file" : "opening the file", path.c_str());
    delete file;
    delete resume;
    return false;
  }
  m_file = file;
  m_resume = resume;
  m_durableNext = m_recordedNext = m_next.load();
  m_resumeTextLength = static_cast<int>(std::min<int64_t>(std::max<int64_t>(resume->Size(), 0), 63));
  return true;
}

bool FileRecvSession::OpenFiles() {
  m_requestBlock = m_next.load();
  {
    CFtLockGuard guard(m_fileLock);
    if (!OpenFileHandles(std::string(m_folder) + m_fileName)) return false;
  }
  m_finished = false;
  m_fileOpen = true;
  // The silence limit counts from here, not from when the thread first
  // runs: on a busy machine that can be much later.
  m_lastArrival = Now();
  if (!m_thread.Start(&FileRecvSession::ThreadEntry, this)) {
    m_finished = true;
    CloseFiles();
    return false;
  }
  return true;
}

bool FileRecvSession::WriteAt(int64_t position, const void* data, int length) {
  CFtLockGuard guard(m_fileLock);
  if (!m_file) return false;
  FtIoResult result = m_file->Seek(position) ? m_file->Write(data, length) : FT_IO_FAILED;
  if (result != FT_IO_OK) m_owner->SetLastErrorCode(ErrorForWrite(result), "writing a block", nullptr);
  return result == FT_IO_OK;
}

// Flushes what was written; false (with the last error set for what) when
// the system refuses.
bool FileRecvSession::FlushFile(const char* what) {
  CFtLockGuard guard(m_fileLock);
  FtIoResult result = m_file ? m_file->Flush() : FT_IO_FAILED;
  if (result != FT_IO_OK) m_owner->SetLastErrorCode(ErrorForWrite(result), what, nullptr);
  return result == FT_IO_OK;
}

// The resume point never runs ahead of data that reached the disk: the file
// is flushed (every kSyncIntervalMs while blocks stream in, and whenever now
// is set) and the point recorded is the one that flush made safe.
bool FileRecvSession::RecordResumePoint(bool now) {
  CFtLockGuard guard(m_fileLock);
  if (!m_file || !m_resume) return false;
  const uint32_t time = Now();
  FtIoResult result = FT_IO_OK;
  if (now || !m_synced || FtElapsedMs(m_lastSyncTime, time) >= kSyncIntervalMs) {
    const int32_t next = m_next.load();  // every block below it is written
    result = m_file->Flush();
    if (result == FT_IO_OK) {
      m_durableNext = next;
      m_lastSyncTime = time;
      m_synced = true;
    }
  }
  if (result == FT_IO_OK && (m_durableNext != m_recordedNext || !m_identityRecorded)) {
    tagFtResumeState state = {m_fileSize, m_durableNext, m_identity};
    char text[64];
    int length = FtResumeFile::Format(state, text, sizeof(text));
    // The text is rewritten in place: one shorter than before (an identity
    // of fewer digits) is padded with blanks.
    while (length > 0 && length < m_resumeTextLength) text[length++] = ' ';
    result = (length > 0 && m_resume->Seek(0)) ? m_resume->Write(text, length) : FT_IO_FAILED;
    if (result == FT_IO_OK) {
      m_recordedNext = m_durableNext;
      m_identityRecorded = true;
      m_resumeTextLength = std::max(m_resumeTextLength, length);
    }
  }
  if (result != FT_IO_OK) m_owner->SetLastErrorCode(ErrorForWrite(result), "recording the resume point", nullptr);
  return result == FT_IO_OK;
}

void FileRecvSession::CloseFiles() {
  CFtLockGuard guard(m_fileLock);
  // What was written is made safe and recorded before the files close; after
  // a failed write this changes nothing the flush cannot vouch for.
  if (m_file && m_resume) RecordResumePoint(true);
  delete m_resume;
  delete m_file;
  m_resume = nullptr;
  m_file = nullptr;
  m_fileOpen = false;
}
