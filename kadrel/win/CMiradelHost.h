// The video session's surroundings in Kadrel.dll: Miradel's capture and
// render exports (with Miradel's caller access string), the arrival notice
// as a posted window message, "AudioVideo.ini" beside the library, the
// system clocks and Win32 threads.
#pragma once

#include "IKadrelHost.h"

#include <string>

// "EncoderIndex" of section "video" of "<folder>\AudioVideo.ini"; 2 when the
// file or the key is missing.
int ReadEncoderIndexSetting(const std::string& folder);

// A Win32 thread that ends with exitCode, returned once it runs (null when it
// did not begin). WaitExit waits for the thread's end; once
// KadrelThreadsUnloading was called (DllMain's detach, which holds the loader
// lock an ending thread needs) only for its entry function to return.
IKadrelThread* StartWin32KadrelThread(void (*entry)(void*), void* argument, uint32_t exitCode);
void KadrelThreadsUnloading();

class CMiradelHost : public IKadrelHost {
 public:
  // folder: where "AudioVideo.ini" is read (the folder of Kadrel.dll).
  explicit CMiradelHost(const std::string& folder) : m_folder(folder) {}

  // The session's two "windows" of a caller that takes pictures: the render
  // channel made for one hands its pictures to callback. Set before the
  // session starts the stream.
  enum EPictureStream { LOCAL_PICTURES, PEER_PICTURES };
  void* PictureTarget(EPictureStream stream, VIDEO_PICTURE_CALLBACK callback, void* context);

  void* CapCreate(const VIDEO_CAPENC_PARAM& params, void* context, VIDEO_DATA_CALLBACK callback) override;
  void CapDestroy(void*& capture) override;
  int CapSetParam(void* capture, const VIDEO_CAPENC_PARAM& params) override;
  void CapEnableDataCallback(void* capture, int enable) override;
  unsigned int CapGetInputCount(void* capture) override;
  int CapSetInputIndex(void* capture, unsigned int index) override;
  void CapEnableOverlayRender(void* capture, int enable) override;
  void CapShowPropertyPage(void* capture, void* owner) override;
  unsigned long RenderCreate(void* window) override;
  void RenderDestroy(unsigned long render) override;
  void RenderWrite(unsigned long render, unsigned char* packet, unsigned long length) override;
  void RenderSetWindowPos(unsigned long render, const tagVideoRect& rect) override;
  void RenderOnEraseBk(unsigned long render) override;
  void RenderEnableOverlay(int enable) override;
  void PostArrivalNotice(void* window) override;
  int ReadEncoderIndex() override { return ReadEncoderIndexSetting(m_folder); }
  uint32_t TickMs() override;
  uint32_t NowSeconds() override;
  IKadrelThread* StartThread(void (*entry)(void*), void* argument, uint32_t exitCode) override {
    return StartWin32KadrelThread(entry, argument, exitCode);
  }

 private:
  struct tagPictureTarget {
    VIDEO_PICTURE_CALLBACK callback = nullptr;
    void* context = nullptr;
  };
  // The target that window stands for, or null for a real window.
  const tagPictureTarget* AsPictureTarget(void* window) const;

  std::string m_folder;
  tagPictureTarget m_pictureTargets[2];
};
