/*
 * Keeps the channels in a hash of singly linked lists keyed by handle, all reached under one lock.
 * Register makes and starts a channel, gives it the stored post-processing default and filter
 * settings, and appends it under the next handle. WithChannel and the setters find a node by
 * handle and act while the lock is held. Destroy unlinks a node under the lock, then stops and
 * frees it outside the lock.
 */
#include "RenderManager.h"

#include <new>

#include "ScopedLock.h"

CRenderManager::CRenderManager() {
  InitializeCriticalSection(&m_lock);
  GetDefaultImgFilterSetting(m_settings);
}

CRenderManager::~CRenderManager() { DeleteCriticalSection(&m_lock); }

CRenderManager::tagRenderNode* CRenderManager::Find(unsigned long handle) {
  // Handle 13, for one, is looked for in bucket 13 % 11 = 2.
  for (tagRenderNode* n = m_buckets[handle % kBuckets]; n; n = n->next)
    if (n->handle == handle) return n;
  return nullptr;
}

unsigned long CRenderManager::Create(HWND window) {
  return Register([window](CRenderChannel& channel) { channel.SetWindow(window); });
}

unsigned long CRenderManager::CreateForPictures(VIDEO_PICTURE_CALLBACK callback, void* context) {
  return Register([callback, context](CRenderChannel& channel) { channel.SetPictureTarget(callback, context); });
}

unsigned long CRenderManager::Register(const std::function<void(CRenderChannel&)>& start) {
  // renderEnable starts at 1, matching a new channel's rendering-enabled default.
  tagRenderNode* node = new (std::nothrow) tagRenderNode{0, 1, nullptr, nullptr};
  if (!node) return 0;
  node->channel = new (std::nothrow) CRenderChannel;
  if (!node->channel) {
    delete node;
    return 0;
  }
  // Started before the lock is taken, so starting a thread never holds up other callers.
  start(*node->channel);
  CScopedLock hold(&m_lock);
  node->channel->SetPostProc(m_postProcDefault);
  node->channel->ApplySettings(m_settings);
  // Handles count up from 1; the node goes at its bucket's tail.
  node->handle = m_nextHandle++;
  tagRenderNode** tail = &m_buckets[node->handle % kBuckets];
  while (*tail) tail = &(*tail)->next;
  *tail = node;
  return node->handle;
}

void CRenderManager::Destroy(unsigned long handle) {
  tagRenderNode* node = nullptr;
  {
    CScopedLock hold(&m_lock);
    for (tagRenderNode** link = &m_buckets[handle % kBuckets]; *link; link = &(*link)->next)
      if ((*link)->handle == handle) {
        node = *link;
        *link = node->next;
        break;
      }
  }
  if (!node) return;
  // Unlinked, the channel is no one else's: it is stopped outside the lock,
  // so a record callback that calls back into the library cannot deadlock.
  node->channel->Stop();
  delete node->channel;
  delete node;
}

bool CRenderManager::WithChannel(unsigned long handle, const std::function<void(CRenderChannel&)>& action) {
  CScopedLock hold(&m_lock);
  tagRenderNode* node = Find(handle);
  if (!node) return false;
  action(*node->channel);
  return true;
}

void CRenderManager::EnableRendering(unsigned long handle, int enable) {
  CScopedLock hold(&m_lock);
  tagRenderNode* node = Find(handle);
  if (!node || node->renderEnable == enable) return;
  node->renderEnable = enable;
  node->channel->SetRenderingEnabled(enable);
}

void CRenderManager::EnablePostProcAll(int enable) {
  CScopedLock hold(&m_lock);
  // An unchanged value leaves the channels alone; channels made later get the stored value from
  // Register.
  if (enable == m_postProcDefault) return;
  m_postProcDefault = enable;
  for (tagRenderNode* bucket : m_buckets)
    for (tagRenderNode* n = bucket; n; n = n->next) n->channel->SetPostProc(enable);
}

void CRenderManager::ApplySettingsAll(const ImgFilterSetting& settings) {
  CScopedLock hold(&m_lock);
  // Stored so that channels made later get the same settings.
  m_settings = settings;
  for (tagRenderNode* bucket : m_buckets)
    for (tagRenderNode* n = bucket; n; n = n->next) n->channel->ApplySettings(settings);
}

CRenderManager& RenderManager() {
  // Made at load and never destroyed: channels a caller left behind keep
  // working until the process ends instead of reaching a deleted table.
  static CRenderManager* manager = new CRenderManager;
  return *manager;
}

namespace {
// The manager exists from the library's load on.
CRenderManager& g_managerAtLoad = RenderManager();
}  // namespace
