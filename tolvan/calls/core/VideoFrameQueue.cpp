/*
 * Push checks a frame, then allocates its scaled copy outside the lock. Only the resampling or
 * copying and the queueing run under m_lock, because the one resampler is shared. When kMaxQueued
 * frames already wait, the oldest is freed and counted in m_dropped. TakeNewest, DiscardOne and
 * Count take the same lock, so the page's thread and the call's thread can use the queue together.
 */
#include "VideoFrameQueue.h"

#include <cstdlib>
#include <cstring>

namespace {

bool Sound(const VideoFrameInfo& f) {
  // The width must be positive and the height non-zero, both at most 8192 in size.
  if (!f.pPixels || f.nWidth <= 0 || f.nHeight == 0 || f.nWidth > 8192 || std::abs(f.nHeight) > 8192) return false;
  if (f.wBits != 16 && f.wBits != 24 && f.wBits != 32) return false;
  // For example, 320 x 240 at 24 bits needs at least 960 * 240 = 230400 bytes.
  return f.nSize > 0 && size_t(f.nSize) >= CVideoFrameQueue::Stride(f.nWidth, f.wBits) * size_t(std::abs(f.nHeight));
}

int FormatOf(int bits) {
  // Only 16, 24 and 32 reach this point, so any other value here means 32 bits.
  return bits == 24 ? CImageResampler::FORMAT_24 : bits == 16 ? CImageResampler::FORMAT_565 : CImageResampler::FORMAT_32;
}

}  // namespace

bool CVideoFrameQueue::Push(const VideoFrameInfo& frame, int targetWidth) {
  targetWidth = std::abs(targetWidth);
  if (!Sound(frame) || targetWidth == 0) return false;
  auto out = std::unique_ptr<tagVideoFrame>(new tagVideoFrame);
  out->nWidth = targetWidth < kMaxWidth ? targetWidth : kMaxWidth;
  out->nHeight = int(int64_t(frame.nHeight) * out->nWidth / frame.nWidth);
  if (out->nHeight == 0) return false;
  out->nBits = int16_t(frame.wBits);
  int rows = std::abs(out->nHeight);
  out->pixels.assign(Stride(out->nWidth, frame.wBits) * size_t(rows), 0);
  std::lock_guard<std::mutex> guard(m_lock);
  if (out->nWidth != frame.nWidth) {
    m_resampler.SetSourceSize(frame.nWidth, std::abs(frame.nHeight));
    m_resampler.SetFormat(FormatOf(frame.wBits));
    m_resampler.SetDestSize(out->nWidth, rows);
    if (!m_resampler.Resample(static_cast<const uint8_t*>(frame.pPixels), out->pixels.data())) return false;
  } else {
    // Without scaling, no more is copied than the smaller of the two buffers holds.
    memcpy(out->pixels.data(), frame.pPixels, out->pixels.size() < size_t(frame.nSize) ? out->pixels.size()
                                                                                         : size_t(frame.nSize));
  }
  if (size_t(m_frames.GetCount()) >= kMaxQueued) {
    delete static_cast<tagVideoFrame*>(m_frames.RemoveHead());
    ++m_dropped;
  }
  m_frames.AddTail(out.release());
  return true;
}

CVideoFrameQueue::~CVideoFrameQueue() {
  while (!m_frames.IsEmpty()) delete static_cast<tagVideoFrame*>(m_frames.RemoveHead());
}

std::unique_ptr<tagVideoFrame> CVideoFrameQueue::TakeNewest() {
  std::lock_guard<std::mutex> guard(m_lock);
  // On an empty queue RemoveTail yields null, so the result is empty.
  std::unique_ptr<tagVideoFrame> newest(static_cast<tagVideoFrame*>(m_frames.RemoveTail()));
  while (!m_frames.IsEmpty()) delete static_cast<tagVideoFrame*>(m_frames.RemoveHead());
  return newest;
}

void CVideoFrameQueue::DiscardOne() {
  std::lock_guard<std::mutex> guard(m_lock);
  // Deleting null does nothing, so an empty queue is left as it is.
  delete static_cast<tagVideoFrame*>(m_frames.RemoveHead());
}

size_t CVideoFrameQueue::Count() {
  std::lock_guard<std::mutex> guard(m_lock);
  return size_t(m_frames.GetCount());
}
