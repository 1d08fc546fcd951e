// The protocol core's entry "_KDIMDLLInit@8" (named by Corvan.def): makes the
// core for the client's queue sink, in script mode when VESK_CORVAN_SCRIPT
// names a script, else with the built-in local service read from
// "CorvanService.ini" beside this library, its data kept in
// "Users\CorvanService.db" beside it. Transfer objects drive
// "Sendrik.dll" beside this library, calls "Sonvel.dll" and "Kadrel.dll", and
// the call pages' player is "Vidro.dll". VESK_CORVAN_CAPTURE names the file
// that receives every request (in script mode "<script>.capture" by default).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "CCorvanCore.h"
#include "CPlayerLibrary.h"
#include "CFrameCallVideo.h"
#include "CKadrelCallVideo.h"
#include "CSonvelCallAudio.h"
#include "Scrivel.h"
#include "ModuleFolder.h"
#include "ProcAddress.h"
#include "ServiceSettings.h"

namespace {

std::string OwnFolder() { return gbk::ModuleFolder(gbk::ModuleOfAddress(reinterpret_cast<const void*>(&OwnFolder))); }

// A setting error goes to the program's log, and is kept where a tester
// looks: the capture file.
void Report(corvan::CCorvanCore* core, const std::string& capture, const std::string& error) {
  WriteLog(LOG_ERROR, "corvan", "%s", error.c_str());
  if (capture.empty()) return;
  if (FILE* f = fopen(capture.c_str(), "ab")) {
    fprintf(f, "# error: %s\n", error.c_str());
    fclose(f);
  }
  (void)core;
}

// The transfer library beside this one, loaded once for the process; the
// core hands out no transfer objects without it.
corvan::PFN_CREATE_SENDRIK LoadFileEngine() {
  static HMODULE library = LoadLibraryA((OwnFolder() + "\\Sendrik.dll").c_str());
  if (!library) return nullptr;
  return ProcAddress<corvan::PFN_CREATE_SENDRIK>(library, "CreateSendrik");
}

// The media player library beside this one, for the call pages; a call
// without it has no player.
std::shared_ptr<CPlayerLibrary> LoadPlayer() {
  std::unique_ptr<CPlayerLibrary> player(new CPlayerLibrary);
  if (!player->Load((OwnFolder() + "\\Vidro.dll").c_str()) || !player->GetHandle()) {
    player->Unload();
    return nullptr;
  }
  return std::shared_ptr<CPlayerLibrary>(player.release(), [](CPlayerLibrary* p) {
    p->Unload();
    delete p;
  });
}

}  // namespace

extern "C" int __stdcall KDIMDLLInit(IMsgQueueSink* sink, IMsgtoIM** result) {
  if (!result) return 0;
  *result = nullptr;
  auto* core = new corvan::CCorvanCore(sink);
  core->SetFileEngine(LoadFileEngine());
  // Calls have sound through "Sonvel.dll" beside this library.
  core->Call().SetAudio(corvan::NewSonvelCallAudio(OwnFolder()));
  // and video through "Kadrel.dll" in the windows of the video page, or
  // decoded here and handed to the page as frames.
  core->Call().SetVideo(corvan::NewKadrelCallVideo(OwnFolder()));
  core->Call().SetFrameVideo(corvan::NewFrameCallVideo(OwnFolder(), core->Call().FrameSink()));
  // Songs and movies played into a call come from "Vidro.dll" beside it.
  core->Call().SetPlayer(LoadPlayer());
  const char* script = getenv("VESK_CORVAN_SCRIPT");
  const char* capture = getenv("VESK_CORVAN_CAPTURE");
  std::string capturePath = capture && *capture ? capture : "";
  std::string error, text;
  if (script && *script) {
    if (capturePath.empty()) capturePath = std::string(script) + ".capture";
    core->CaptureTo(capturePath);
    if (!corvan::ReadSettingsFile(script, text)) Report(core, capturePath, std::string("cannot read script ") + script);
    else if (!core->UseScript(text, error)) Report(core, capturePath, error);
  } else {
    if (!capturePath.empty()) core->CaptureTo(capturePath);
    std::string settings = OwnFolder() + "\\CorvanService.ini";
    // The keys of the shared services this client trusts.
    core->SetServiceKeysFile(OwnFolder() + "\\ServiceKeys.ini");
    // Files sent to the demo friends land here; their demo file lies here.
    std::string demoFiles = OwnFolder() + "\\DemoFiles";
    CreateDirectoryA(demoFiles.c_str(), nullptr);
    core->SetDemoFileFolder(demoFiles);
    // What the users change is kept with their data, in the users' folder.
    std::string users = OwnFolder() + "\\Users";
    CreateDirectoryA(users.c_str(), nullptr);
    if (!corvan::ReadSettingsFile(settings, text)) Report(core, capturePath, "cannot read " + settings);
    else if (!core->UseLocalService(text, users + "\\CorvanService.db", error)) Report(core, capturePath, error);
    // The directory's users live in the areas of the program's area files.
    std::string provinces, cities, districts;
    if (corvan::ReadSettingsFile(OwnFolder() + "\\province.dat", provinces) &&
        corvan::ReadSettingsFile(OwnFolder() + "\\city.dat", cities) &&
        corvan::ReadSettingsFile(OwnFolder() + "\\area.dat", districts))
      core->UseAreaFiles(provinces, cities, districts);
  }
  *result = core;
  return 1;
}
