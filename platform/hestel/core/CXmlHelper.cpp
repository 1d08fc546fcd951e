#include "CXmlHelper.h"

#include "FileBytes.h"
#include "SecretBox.h"
#include "XmlMarkup.h"

namespace {

// A protected file starts with this mark, then the protected document.
const char kSealMark[] = "VXE1";
const size_t kSealMarkSize = 4;

std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

}  // namespace

CXmlHelper::CXmlHelper() : m_pMarkup(new xmldoc::CXmlMarkup()) {}

CXmlHelper::~CXmlHelper() { delete m_pMarkup; }

bool CXmlHelper::Load(const char* path) {
  m_pMarkup->SetDoc(std::string());
  std::string bytes;
  if (!path || !hestel::ReadWholeFile(path, xmldoc::CXmlMarkup::kMaxDocumentBytes, &bytes)) return false;
  std::string text;
  if (m_bEncrypt) {
    if (bytes.compare(0, kSealMarkSize, kSealMark) != 0) return false;
    bool ok = hestel::UnprotectBytes(bytes.substr(kSealMarkSize), &text);
    hestel::WipeBytes(bytes);
    if (!ok) return false;
  } else {
    text.swap(bytes);
  }
  bool ok = m_pMarkup->SetDoc(text);
  hestel::WipeBytes(text);
  return ok;
}

bool CXmlHelper::Save(const char* path) {
  if (!path) return false;
  std::string text = m_pMarkup->GetDoc();
  std::string bytes;
  if (m_bEncrypt) {
    std::string sealed;
    bool ok = hestel::ProtectBytes(text, &sealed);
    hestel::WipeBytes(text);
    if (!ok) return false;
    bytes = std::string(kSealMark, kSealMarkSize) + sealed;
  } else {
    bytes.swap(text);
  }
  return hestel::WriteWholeFile(path, bytes);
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
bool CXmlHelper::SetData(const char* value, int) { return m_pMarkup->SetData(Text(value)); }
bool CXmlHelper::AddElem(const char* name, const char* value, int) {
  return m_pMarkup->AddElem(Text(name), Text(value));
}
bool CXmlHelper::AddChildElem(const char* name, const char* value, int) {
  return m_pMarkup->AddChildElem(Text(name), Text(value));
}
bool CXmlHelper::RemoveElem() { return m_pMarkup->RemoveElem(); }
