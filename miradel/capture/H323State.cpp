/*
 * Holds the H.323 mode and send flags as longs written with interlocked exchanges. It also makes
 * the zeroed raw-frame buffer once per process. When that allocation fails, RawFrame reports a
 * null buffer and a capacity of 0, so the previews make no raw frame.
 */
#include "H323State.h"

#include <windows.h>

#include <mutex>
#include <new>

namespace h323 {
namespace {
volatile LONG g_mode = 0;
volatile LONG g_send = 0;
uint8_t* g_raw = nullptr;
uint32_t g_rawLength = kRawFrameBytes;
std::once_flag g_rawOnce;
}  // namespace

void SetMode(int on) { InterlockedExchange(&g_mode, on); }
int Mode() { return g_mode; }
void SetSend(int on) { InterlockedExchange(&g_send, on); }
int Send() { return g_send; }

tagRawFrame RawFrame() {
  // call_once makes a single allocation even when several workers ask first at the same time.
  std::call_once(g_rawOnce, [] { g_raw = new (std::nothrow) uint8_t[kRawFrameBytes](); });
  return tagRawFrame{g_raw, g_raw ? kRawFrameBytes : 0, &g_rawLength};
}

}  // namespace h323
