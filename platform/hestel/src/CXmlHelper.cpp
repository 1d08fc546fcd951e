/*
 * Wraps an owned markup object with file loading and saving. With m_bEncrypt set, a saved file is
 * the four-byte mark followed by the document sealed by ProtectBytes, and Load refuses any file
 * that does not start with that mark. Load empties the document first, so any failure leaves it
 * empty. Plain copies of the text are overwritten with zeros after use in the protected path, and
 * Load's text copy is zeroed in both paths. The navigation and edit calls go straight to the
 * markup object, with null names and values passed as empty strings.
 */
#include "CXmlHelper.h"

#include <windows.h>

#include "SecretBox.h"
#include "XmlMarkup.h"

namespace {

// A protected file starts with this mark, then the protected document.
const char kSealMark[] = "VXE1";
// The mark is written and compared as exactly these four bytes, without the array's terminator.
const size_t kSealMarkSize = 4;

// Turns null into an empty string, since a std::string cannot be built from a null pointer.
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

// Refuses files larger than kMaxDocumentBytes before reading. Otherwise it reads the whole file in
// one ReadFile and treats a short read as failure. An empty file succeeds without a read.
bool ReadWholeFile(const char* path, std::string* bytes) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  bool ok = GetFileSizeEx(file, &size) &&
            size.QuadPart <= static_cast<LONGLONG>(hestel::CXmlMarkup::kMaxDocumentBytes);
  if (ok) {
    bytes->resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    ok = bytes->empty() ||
         (ReadFile(file, &(*bytes)[0], static_cast<DWORD>(bytes->size()), &read, nullptr) &&
          read == bytes->size());
  }
  CloseHandle(file);
  return ok;
}

// Writes beside the target and then replaces it, so a failed write never
// leaves a half file in place of the settings.
bool WriteWholeFile(const char* path, const std::string& bytes) {
  // The temporary file sits beside the target, so the final step is a rename with
  // MOVEFILE_REPLACE_EXISTING.
  std::string temp = std::string(path) + ".tmp";
  HANDLE file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = bytes.empty() ||
            (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
             written == bytes.size());
  CloseHandle(file);
  if (ok) ok = MoveFileExA(temp.c_str(), path, MOVEFILE_REPLACE_EXISTING) != 0;
  // On any failure the temporary file is removed and the old target is left as it was.
  if (!ok) DeleteFileA(temp.c_str());
  return ok;
}

}  // namespace

CXmlHelper::CXmlHelper() : m_pMarkup(new hestel::CXmlMarkup()) {}

CXmlHelper::~CXmlHelper() { delete m_pMarkup; }

bool CXmlHelper::Load(const char* path) {
  // Clearing first means a missing file, a wrong mark or a failed unseal all leave an empty
  // document rather than the previous one.
  m_pMarkup->SetDoc(std::string());
  std::string bytes;
  if (!path || !ReadWholeFile(path, &bytes)) return false;
  std::string text;
  if (m_bEncrypt) {
    // A file shorter than four bytes compares unequal and is refused. A file of just the mark
    // leaves an empty sealed part, which UnprotectBytes refuses.
    if (bytes.compare(0, kSealMarkSize, kSealMark) != 0) return false;
    bool ok = hestel::UnprotectBytes(bytes.substr(kSealMarkSize), &text);
    // The mark matched, so bytes has at least four bytes and indexing [0] is valid.
    SecureZeroMemory(&bytes[0], bytes.size());
    if (!ok) return false;
  } else {
    // Unprotected files are taken as they are, without copying.
    text.swap(bytes);
  }
  bool ok = m_pMarkup->SetDoc(text);
  // The markup object now holds the document, so this plain copy is zeroed.
  if (!text.empty()) SecureZeroMemory(&text[0], text.size());
  return ok;
}

bool CXmlHelper::Save(const char* path) {
  if (!path) return false;
  std::string text = m_pMarkup->GetDoc();
  std::string bytes;
  if (m_bEncrypt) {
    std::string sealed;
    bool ok = hestel::ProtectBytes(text, &sealed);
    // The plain text is zeroed whether or not sealing worked.
    if (!text.empty()) SecureZeroMemory(&text[0], text.size());
    if (!ok) return false;
    // The mark goes in front of the sealed bytes, which is the layout Load checks.
    bytes = std::string(kSealMark, kSealMarkSize) + sealed;
  } else {
    bytes.swap(text);
  }
  return WriteWholeFile(path, bytes);
}

std::string CXmlHelper::GetDoc() const { return m_pMarkup->GetDoc(); }
bool CXmlHelper::SetDoc(const char* text) { return m_pMarkup->SetDoc(Text(text)); }
void CXmlHelper::ResetPos() { m_pMarkup->ResetPos(); }
bool CXmlHelper::FindElem(const char* name) { return m_pMarkup->FindElem(Text(name)); }
bool CXmlHelper::FindChildElem(const char* name) { return m_pMarkup->FindChildElem(Text(name)); }
bool CXmlHelper::IntoElem() { return m_pMarkup->IntoElem(); }
bool CXmlHelper::OutOfElem() { return m_pMarkup->OutOfElem(); }
std::string CXmlHelper::GetTagName() const { return m_pMarkup->GetTagName(); }
std::string CXmlHelper::GetAttrib(const char* name) const { return m_pMarkup->GetAttrib(Text(name)); }
std::string CXmlHelper::GetChildAttrib(const char* name) const {
  return m_pMarkup->GetChildAttrib(Text(name));
}
bool CXmlHelper::SetAttrib(const char* name, const char* value) {
  return m_pMarkup->SetAttrib(Text(name), Text(value));
}
bool CXmlHelper::SetAttrib(const char* name, int value) {
  return m_pMarkup->SetAttrib(Text(name), static_cast<long long>(value));
}
bool CXmlHelper::SetChildAttrib(const char* name, const char* value) {
  return m_pMarkup->SetChildAttrib(Text(name), Text(value));
}
std::string CXmlHelper::GetData() const { return m_pMarkup->GetData(); }
std::string CXmlHelper::GetChildData() const { return m_pMarkup->GetChildData(); }
// The trailing int argument is ignored here and in both AddElem overloads.
bool CXmlHelper::SetData(const char* value, int) { return m_pMarkup->SetData(Text(value)); }
bool CXmlHelper::AddElem(const char* name, const char* value, int) {
  return m_pMarkup->AddElem(Text(name), Text(value));
}
bool CXmlHelper::AddChildElem(const char* name, const char* value, int) {
  return m_pMarkup->AddChildElem(Text(name), Text(value));
}
bool CXmlHelper::RemoveElem() { return m_pMarkup->RemoveElem(); }
