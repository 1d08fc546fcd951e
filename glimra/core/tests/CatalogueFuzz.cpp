// Fuzz target for the catalogue reader: any bytes as "Recv_Info.xml", read
// and edited as the picker and the manager do. Every folder and file name
// that comes out must stay inside the user's folders.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CatalogueDocument.h"
#include "CatalogueNames.h"
#include "GbkText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace glimra;
  std::string text(reinterpret_cast<const char*>(data), size);
  CCatalogueDocument doc;
  if (!doc.Parse(text)) return 0;
  doc.IsSound();
  for (const tagCatalogueGroup& g : doc.ReadGroups()) {
    if (SafeGroupFolder(IsDefaultGroup(g.name), g.folder) != g.folder) abort();
    for (const std::string& f : g.files)
      if (!gbk::IsBareFileName(f)) abort();
  }
  doc.GetImagePath(true);
  doc.GetImagePath(false);
  std::string first;
  auto groups = doc.ReadGroups();
  if (!groups.empty()) first = groups[0].name;
  doc.AddFileInfo(first, "a.gif");
  doc.DelFileInfo(first, "a.gif");
  doc.ReNameGroup(first, "renamed");
  doc.AddGroup("new");
  doc.DelGroup("new");
  CCatalogueDocument again;
  if (!again.Parse(doc.Text())) abort();  // what is saved always reads back
  return 0;
}
