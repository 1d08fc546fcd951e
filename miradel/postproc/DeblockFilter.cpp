/*
 * Deblocks and derings planar pictures with libpostproc. Process maps the level to a mode and
 * fills the quantiser table with one value. On first use it makes the library context for the
 * picture's chroma layout, and it reparses the mode text only when the mode changes. It then
 * post-processes the input planes into the output planes. The context and parsed mode persist
 * across frames. Done frees only the context, while the destructor also frees the mode and the
 * quantiser table.
 */
#include "DeblockFilter.h"

#include <cstring>

extern "C" {
#include <libpostproc/postprocess.h>
}

#include "picture/AlignedAlloc.h"
#include "picture/CpuCaps.h"

using namespace cspace;

namespace {
const int kQuantiserBytes = 49152;
const int kQuantiserStride = 256;  // one entry per 16 pixels: up to 4096 wide, 3072 high
}  // namespace

CDeblockFilter::CDeblockFilter()
    : m_quantisers(static_cast<int8_t*>(AlignedAllocZero(kQuantiserBytes))) {}

CDeblockFilter::~CDeblockFilter() {
  Done();
  if (m_mode) pp_free_mode(m_mode);
  AlignedFree(m_quantisers);
}

void CDeblockFilter::Done() {
  if (m_context) pp_free_context(m_context);
  m_context = nullptr;
}

int CDeblockFilter::ModeOfLevel(int level) {
  // Low nibble is luma, high nibble chroma. Level 3 gives 0x23, so luma has vertical and
  // horizontal deblocking and chroma horizontal only, and ModeText makes "vb:y/hb".
  static const int kModes[7] = {0, 0x02, 0x03, 0x23, 0x33, 0x37, 0x77};
  if (level < 0) return 0;
  return kModes[level > 6 ? 6 : level];
}

std::string CDeblockFilter::ModeText(int mode) {
  // The library's mode parser builds the same record the program filled by
  // hand: minimum luma 16, maximum 234, flatness 39, noise limits 700, 1500,
  // 3000, base DC difference 32, no forced quantiser.
  static const struct { int bit; const char* name; } kFilters[] = {{1, "vb"}, {2, "hb"}, {4, "dr"}};
  int luma = mode & 15, chroma = (mode >> 4) & 15;
  std::string text;
  for (auto& f : kFilters) {
    bool l = (luma & f.bit) != 0, c = (chroma & f.bit) != 0;
    if (!l && !c) continue;
    if (!text.empty()) text += '/';
    text += f.name;
    if (l && !c) text += ":y";  // luma only
    if (c && !l) text += ":n";  // chroma only
  }
  return text;
}

bool CDeblockFilter::Process(CVideoPicture& picture, const ImgFilterSetting& settings) {
  // Off, or a failed table allocation, returns false and leaves the picture untouched.
  if (!settings.deblockOn || !m_quantisers) return false;
  int mode = ModeOfLevel(settings.deblockLevel);
  if (mode == 0) return false;
  m_strength = settings.deblockStrength;
  // The table is refilled on every call, so every 16-by-16 block uses quantiser 10.
  memset(m_quantisers, 10, kQuantiserBytes);
  Init(picture);
  const int w = m_area.width, h = m_area.height;
  if (w < 16 || h < 16) return false;
  // The table has 49152 / 256 = 192 rows, so the limit is 4096 by 3072.
  if (w > kQuantiserStride * 16 || h > kQuantiserBytes / kQuantiserStride * 16) return false;
  tagPlanes in, out;
  if (!GetAllPlanes(picture, &in, &out)) return false;
  if (!m_context) {
    int format;
    switch (SpaceOf(picture.code)) {
      case kYV12: format = PP_FORMAT_420; break;
      case k422P: format = PP_FORMAT_422; break;
      case k444P: format = PP_FORMAT_444; break;
      case k411P: format = PP_FORMAT_411; break;
      default: format = 0x2A; break;  // 4:1:0: chroma shifts 2 and 2
    }
    m_context = pp_get_context(w, h, static_cast<int>(cpucaps::LibraryFlags()) | format);
    if (!m_context) return false;
  }
  if (m_modeOf != mode) {
    if (m_mode) pp_free_mode(m_mode);
    std::string text = ModeText(mode);
    m_mode = pp_get_mode_by_name_and_quality(text.c_str(), PP_QUALITY_MAX);
    // A failed parse stores -1, so the next call parses again.
    m_modeOf = m_mode ? mode : -1;
    if (!m_mode) return false;
  }
  const uint8_t* src[3] = {in.data[0], in.data[1], in.data[2]};
  pp_postprocess(src, in.stride, out.data, out.stride, w, h, m_quantisers, kQuantiserStride, m_mode,
                 m_context, 1);
  return true;
}
