/*
 * Runs the post-processing filters over each decoded frame in place. SetFormat rebuilds all five
 * filters and a converter for the frame's header, and derives the frame's colour-space code and
 * strides. ApplySettings and SetWindowWidth recompute which filters run. Run wraps the frame's
 * planes in a CVideoPicture and passes it through the enabled filters in enum order. Only when a
 * filter reports a change does it convert the resulting planes back into the frame's own format.
 */
#include "ImgFilterChain.h"

#include <cstdlib>
#include <new>

#include "DeblockFilter.h"
#include "Denoise3DFilter.h"
#include "HueSatFilter.h"
#include "LumaFilter.h"
#include "TimeSmoothFilter.h"
#include "picture/ColorConverter.h"
#include "picture/DibConverter.h"
#include "picture/VideoPicture.h"

using namespace cspace;

CImgFilterChain::CImgFilterChain() {
  GetDefaultImgFilterSetting(m_settings);
  m_settings.reserved = 0;
  UpdateEnables();
}

CImgFilterChain::~CImgFilterChain() { DeleteFilters(); }

void CImgFilterChain::DeleteFilters() {
  for (CImgFilter*& f : m_filters) {
    // Deleting a null slot does nothing, so this also works before any SetFormat.
    delete f;
    f = nullptr;
  }
  delete m_converter;
  m_converter = nullptr;
}

void CImgFilterChain::SetWindowWidth(int width) {
  m_windowWidth = width;
  UpdateEnables();
}

void CImgFilterChain::ApplySettings(const ImgFilterSetting& s) {
  m_settings.hue = s.hue;
  m_settings.saturation = s.saturation;
  m_settings.denoiseLumaSpatial = s.denoiseLumaSpatial;
  m_settings.denoiseChromaSpatial = s.denoiseChromaSpatial;
  m_settings.denoiseLumaTemporal = s.denoiseLumaTemporal;
  m_settings.smoothStrength = s.smoothStrength;
  m_settings.lumGain = s.lumGain;
  m_settings.lumOffset = s.lumOffset;
  m_settings.gamma = s.gamma;
  m_settings.deblockStrength = s.deblockStrength;
  m_settings.deblockLevel = s.deblockLevel;
  m_settings.denoiseOn = s.denoiseOn;
  m_settings.smoothOn = s.smoothOn;
  m_settings.deblockOn = s.deblockOn;
  UpdateEnables();
}

void CImgFilterChain::UpdateEnables() {
  const ImgFilterSetting& s = m_settings;
  // The neutral values are hue 0, saturation 64, gain 128, offset 0 and gamma 100. The
  // hue/saturation and luma filters test the same values and return false on them.
  m_hueSatEnabled = s.hue != 0 || s.saturation != 64;
  m_lumaEnabled = s.lumGain != 128 || s.lumOffset != 0 || s.gamma != 100;
  // Deblocking needs a window wider than 600, and nothing runs below 200. For example, width 400
  // with deblockOn leaves deblocking off but lets the other filters run.
  m_deblockEnabled = s.deblockOn && m_windowWidth > 600;
  m_anyEnabled = (m_hueSatEnabled || m_lumaEnabled || m_deblockEnabled || s.denoiseOn || s.smoothOn) &&
                 m_windowWidth >= 200;
}

void CImgFilterChain::SetFormat(const DIBHEADER* header, bool flip) {
  // Old filters are deleted first, so a null header leaves no filters and m_haveCode false, and
  // Run then returns false at once.
  DeleteFilters();
  m_haveCode = false;
  if (!header) return;
  m_header = *header;
  m_flip = flip;
  // With nothrow, a filter that cannot be allocated stays null and Run skips its slot.
  m_filters[kDenoise] = new (std::nothrow) CDenoise3DFilter;
  m_filters[kSmooth] = new (std::nothrow) CTimeSmoothFilter;
  m_filters[kDeblock] = new (std::nothrow) CDeblockFilter;
  m_filters[kLuma] = new (std::nothrow) CLumaFilter;
  m_filters[kHueSat] = new (std::nothrow) CHueSatFilter;
  // The height is taken as a magnitude because a negative biHeight marks a top-down DIB.
  m_converter = new (std::nothrow) CColorConverter(header->biWidth, std::abs(header->biHeight));
  m_haveCode = ColorSpaceFromHeader(m_header, &m_frameCode, m_frameStrides);
}

bool CImgFilterChain::Run(uint8_t* frame, size_t length) {
  if (!m_anyEnabled || !m_haveCode || !frame) return false;
  const int w = m_header.biWidth, h = std::abs(m_header.biHeight);
  if (w <= 0 || h <= 0) return false;
  // A frame shorter than its format describes is not filtered.
  if (length < CDibConverter::FrameBytes(m_header)) return false;

  // Planar frames come as one block: find their planes first.
  uint8_t* planes[4] = {frame, nullptr, nullptr, nullptr};
  int strides[4] = {m_frameStrides[0], 0, 0, 0};
  uint32_t code = m_frameCode;
  // For a planar code, the flip flag is set aside and the planes are located within the single
  // block for height h. The contiguous and swapped-chroma flags are then cleared from the code,
  // and the flip flag is put back.
  if (IsPlanar(code)) {
    uint32_t keep = code & kFlagFlip;
    NormalisePlanes(code & ~kFlagFlip, h, planes, strides);
    code = (code & ~(kFlagFlip | kFlagContiguous | kFlagSwapChroma)) | keep;
  }
  CVideoPicture picture;
  picture.SetPlanes(code, planes, strides, tagPictureRect{0, 0, w, h}, true, 1, 1);

  // The order follows the enum slots: deblock, smooth, denoise, luma, hue/saturation. Smoothing
  // and denoising follow only their switches, and their filters check strength themselves.
  const bool runs[kFilterCount] = {m_deblockEnabled, m_settings.smoothOn != 0, m_settings.denoiseOn != 0,
                                   m_lumaEnabled, m_hueSatEnabled};
  bool changed = false;
  for (int i = 0; i < kFilterCount; ++i)
    if (runs[i] && m_filters[i] && m_filters[i]->Process(picture, m_settings)) changed = true;
  // With no change, the frame keeps its original bytes and no conversion back is done.
  if (!changed || !m_converter) return false;

  uint8_t* from[4];
  for (int i = 0; i < 4; ++i) from[i] = picture.WorkPlane(i);
  // With m_flip set, the flip flag is toggled in the source code before converting.
  uint32_t fromCode = picture.code ^ (m_flip ? uint32_t(kFlagFlip) : 0u);
  uint8_t* to[4] = {frame, nullptr, nullptr, nullptr};
  // Writes over the frame in its original code and strides, and a positive count from Convert
  // counts as success.
  return m_converter->Convert(fromCode, from, picture.strides, m_frameCode, to, m_frameStrides) > 0;
}
