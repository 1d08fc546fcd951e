// Any byte string given to the parser yields a document or a clean refusal;
// a parsed document written out parses again to the same text.
#include "XmlMarkup.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  xmldoc::CXmlMarkup xml;
  std::string text(reinterpret_cast<const char*>(data), size);
  if (!xml.SetDoc(text)) return 0;
  while (xml.FindChildElem()) {
    xml.GetChildAttrib("userid");
    if (xml.IntoElem()) {
      xml.SetAttrib("x", "<&>");
      xml.OutOfElem();
    }
  }
  std::string out = xml.GetDoc();
  xmldoc::CXmlMarkup again;
  if (!again.SetDoc(out)) abort();
  if (again.GetDoc() != out) abort();
  return 0;
}
