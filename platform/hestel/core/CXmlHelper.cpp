/*
 * Wraps an xmldoc::CXmlMarkup held in m_markup. It turns C string arguments into std::string,
 * taking null as empty, and forwards each navigation and edit call. Load and Save move the whole
 * document through FileBytes. When m_encrypt is set, the file holds the four-byte seal mark
 * followed by the protected document, and the plain text is wiped once used. Load empties the
 * document before anything else, so any failure leaves it empty.
 */
#include "CXmlHelper.h"

#include "FileBytes.h"
#include "SecretBox.h"
#include "XmlMarkup.h"

namespace {

// A protected file starts with this mark, then the protected document.
const char kSealMark[] = "VXE1";
// The mark's length without its terminator, used both to compare the mark and to copy only its
// bytes.
const size_t kSealMarkSize = 4;

// Null becomes an empty string, so no std::string is ever built from a null pointer.
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

}  // namespace

CXmlHelper::CXmlHelper() : m_markup(new xmldoc::CXmlMarkup()) {}

CXmlHelper::~CXmlHelper() { delete m_markup; }

bool CXmlHelper::Load(const char* path) {
  m_markup->SetDoc(std::string());
  std::string bytes;
  if (!path || !hestel::ReadWholeFile(path, xmldoc::CXmlMarkup::kMaxDocumentBytes, &bytes)) return false;
  std::string text;
  if (m_encrypt) {
    // A file that does not begin with the mark is refused before unprotecting; a file shorter than
    // the mark also fails this compare.
    if (bytes.compare(0, kSealMarkSize, kSealMark) != 0) return false;
    bool ok = hestel::UnprotectBytes(bytes.substr(kSealMarkSize), &text);
    hestel::WipeBytes(bytes);
    if (!ok) return false;
  } else {
    // Plain files are swapped in rather than copied.
    text.swap(bytes);
  }
  bool ok = m_markup->SetDoc(text);
  // The plain text is wiped whether or not SetDoc accepted it.
  hestel::WipeBytes(text);
  return ok;
}

bool CXmlHelper::Save(const char* path) {
  if (!path) return false;
  std::string text = m_markup->GetDoc();
  std::string bytes;
  if (m_encrypt) {
    std::string sealed;
    bool ok = hestel::ProtectBytes(text, &sealed);
    hestel::WipeBytes(text);
    if (!ok) return false;
    // The mark goes in front of the protected bytes, the layout that Load checks for.
    bytes = std::string(kSealMark, kSealMarkSize) + sealed;
  } else {
    bytes.swap(text);
  }
  return hestel::WriteWholeFile(path, bytes);
}

std::string CXmlHelper::GetDoc() const { return m_markup->GetDoc(); }
bool CXmlHelper::SetDoc(const char* text) { return m_markup->SetDoc(Text(text)); }
void CXmlHelper::ResetPos() { m_markup->ResetPos(); }
bool CXmlHelper::FindElem(const char* name) { return m_markup->FindElem(Text(name)); }
bool CXmlHelper::FindChildElem(const char* name) { return m_markup->FindChildElem(Text(name)); }
bool CXmlHelper::IntoElem() { return m_markup->IntoElem(); }
bool CXmlHelper::OutOfElem() { return m_markup->OutOfElem(); }
std::string CXmlHelper::GetTagName() const { return m_markup->GetTagName(); }
std::string CXmlHelper::GetAttrib(const char* name) const { return m_markup->GetAttrib(Text(name)); }
std::string CXmlHelper::GetChildAttrib(const char* name) const {
  return m_markup->GetChildAttrib(Text(name));
}
bool CXmlHelper::SetAttrib(const char* name, const char* value) {
  return m_markup->SetAttrib(Text(name), Text(value));
}
bool CXmlHelper::SetAttrib(const char* name, int value) {
  return m_markup->SetAttrib(Text(name), static_cast<long long>(value));
}
bool CXmlHelper::SetChildAttrib(const char* name, const char* value) {
  return m_markup->SetChildAttrib(Text(name), Text(value));
}
std::string CXmlHelper::GetData() const { return m_markup->GetData(); }
std::string CXmlHelper::GetChildData() const { return m_markup->GetChildData(); }
// The int arguments of SetData, AddElem and AddChildElem are ignored.
bool CXmlHelper::SetData(const char* value, int) { return m_markup->SetData(Text(value)); }
bool CXmlHelper::AddElem(const char* name, const char* value, int) {
  return m_markup->AddElem(Text(name), Text(value));
}
bool CXmlHelper::AddChildElem(const char* name, const char* value, int) {
  return m_markup->AddChildElem(Text(name), Text(value));
}
bool CXmlHelper::RemoveElem() { return m_markup->RemoveElem(); }
