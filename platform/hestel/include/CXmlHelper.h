// Hestel's XML store: one document, edited through a cursor (see XmlMarkup.h
// for the moves), loaded from and saved to a file. With encryption switched
// on, the file holds the document protected for the current Windows user
// (data-protection API); a file that cannot be unprotected does not load.
// Texts are returned as std::string, which a CString takes directly.
#pragma once

#include <string>

#include "HestelApi.h"

namespace xmldoc {
class CXmlMarkup;
}

class HESTEL_API CXmlHelper {
 public:
  CXmlHelper();
  ~CXmlHelper();
  CXmlHelper(const CXmlHelper&) = delete;
  CXmlHelper& operator=(const CXmlHelper&) = delete;

  void SetEncrypt(bool bEncrypt) { m_encrypt = bEncrypt; }

  // false when the file is missing, unreadable, cannot be unprotected or is
  // not well-formed; the document is then empty.
  bool Load(const char* path);
  // Writes the document (protected when encryption is on) in one piece.
  bool Save(const char* path);

  std::string GetDoc() const;
  bool SetDoc(const char* text);

  void ResetPos();
  bool FindElem(const char* name = nullptr);
  bool FindChildElem(const char* name = nullptr);
  bool IntoElem();
  bool OutOfElem();
  std::string GetTagName() const;
  std::string GetAttrib(const char* name) const;
  std::string GetChildAttrib(const char* name) const;
  bool SetAttrib(const char* name, const char* value);
  bool SetAttrib(const char* name, int value);
  bool SetChildAttrib(const char* name, const char* value);
  std::string GetData() const;
  std::string GetChildData() const;
  bool SetData(const char* value, int flags = 0);
  bool AddElem(const char* name, const char* value = nullptr, int flags = 0);
  bool AddChildElem(const char* name, const char* value = nullptr, int flags = 0);
  bool RemoveElem();

  // The document itself, for Hestel's own stores.
  xmldoc::CXmlMarkup& Markup() { return *m_markup; }
  const xmldoc::CXmlMarkup& Markup() const { return *m_markup; }

 private:
  xmldoc::CXmlMarkup* m_markup;
  bool m_encrypt = false;
};
