// The process-wide table of render channels behind the VIDEO_Render_*
// exports: numeric handles 1, 2, 3, ... never reused, kept in 11 buckets by
// handle % 11. Every operation runs under the manager's lock; a decode
// thread never takes it. Windows only.
#pragma once

#include <windows.h>

#include <functional>

#include "RenderChannel.h"
#include "ImgFilterSetting.h"

class CRenderManager {
 public:
  static const int kBuckets = 11;

  CRenderManager();
  // Channels still registered are not destroyed: their threads cannot be
  // joined while the library is being unloaded (callers destroy them first).
  virtual ~CRenderManager();
  CRenderManager(const CRenderManager&) = delete;
  CRenderManager& operator=(const CRenderManager&) = delete;

  // A new channel drawing into window (the access string is checked by the
  // export); 0 when it cannot be made.
  unsigned long Create(HWND window);
  // A new channel handing its pictures to callback; 0 when it cannot be made.
  unsigned long CreateForPictures(VIDEO_PICTURE_CALLBACK callback, void* context);
  void Destroy(unsigned long handle);
  // Runs action on the channel under the manager's lock; false for an
  // unknown handle.
  bool WithChannel(unsigned long handle, const std::function<void(CRenderChannel&)>& action);
  // VIDEO_Render_EnableRend: stored only when it differs from the last value.
  void EnableRendering(unsigned long handle, int enable);
  void EnablePostProcAll(int enable);
  void ApplySettingsAll(const ImgFilterSetting& settings);

 private:
  struct tagRenderNode {
    unsigned long handle;
    int renderEnable;
    CRenderChannel* channel;
    tagRenderNode* next;
  };
  tagRenderNode* Find(unsigned long handle);
  // A new channel, started by start, under the next handle.
  unsigned long Register(const std::function<void(CRenderChannel&)>& start);

  LONG m_postProcDefault = 0;
  unsigned long m_nextHandle = 1;
  CRITICAL_SECTION m_lock;
  tagRenderNode* m_buckets[kBuckets] = {};
  ImgFilterSetting m_settings;
};

// The one manager of the library, made when the library is loaded.
CRenderManager& RenderManager();
