/*
 * Common plumbing for the post-processing filters. A filter calls Init with each picture,
 * GetCurrent for input planes in an accepted colour space, and GetNext or GetNew for output
 * planes, then writes from one to the other. The base owns an input buffer for converted pictures,
 * an output buffer for planes that may not be written in place, and a colour converter. All three
 * are dropped when the working area changes. It also records the last input and output colour
 * spaces, so a filter can tell when its history no longer fits.
 */
#include "ImgFilter.h"

#include "picture/AlignedAlloc.h"
#include "picture/ColorConverter.h"

using namespace cspace;

CImgFilter::~CImgFilter() {
  FreeBuffers();
  delete m_converter;
}

// The default changes nothing and reports false, so the chain counts no change from it.
bool CImgFilter::Process(CVideoPicture&, const ImgFilterSetting&) { return false; }

void CImgFilter::FreeBuffers() {
  AlignedFree(m_input);
  AlignedFree(m_output);
  m_input = m_output = nullptr;
  m_inputSize = m_outputSize = 0;
}

void CImgFilter::Init(const CVideoPicture& picture) {
  // On a new working area, the subclass first drops its history through Reset. The buffers and
  // converter sized for the old area are then freed, and their emptied pointers are what later
  // conversions and allocations receive.
  if (picture.work != m_area) {
    Reset();
    FreeBuffers();
    delete m_converter;  // made for the old size
    m_converter = nullptr;
    m_area = picture.work;
  }
}

void CImgFilter::Describe(const CVideoPicture& picture, unsigned wanted, tagPlanes* planes) const {
  for (int i = 0; i < 3; ++i) {
    // A plane is filled only when its bit is in wanted and the format has that many planes.
    // Otherwise it is null with zero size; for example, wanted 6 leaves plane 0 null.
    bool use = (wanted & (1u << i)) && picture.info && i < picture.info->planes;
    planes->data[i] = use ? picture.WorkPlane(i) : nullptr;
    planes->stride[i] = use ? picture.strides[i] : 0;
    // Chroma sizes are the working size shifted by the plane's subsampling, so width 640 with an x
    // shift of 1 gives 320.
    planes->width[i] = use ? picture.work.width >> picture.info->xShift[i] : 0;
    planes->height[i] = use ? picture.work.height >> picture.info->yShift[i] : 0;
  }
}

bool CImgFilter::GetCurrent(uint32_t accepted, CVideoPicture& picture, unsigned wanted, tagPlanes* planes) {
  // A picture already in an accepted space is used as it is. Any other is converted into m_input,
  // in the space PreferredColorSpace picks.
  if (!(SpaceOf(picture.code) & accepted)) {
    uint32_t target = PreferredColorSpace(picture.code, accepted);
    if (!target || !picture.ConvertTo(target, false, &m_input, &m_inputSize, &m_converter)) {
      // Nulled planes make every caller's null check stop the filter.
      for (int i = 0; i < 3; ++i) planes->data[i] = nullptr;
      return false;
    }
  }
  Describe(picture, wanted, planes);
  bool changed = SpaceOf(picture.code) != m_lastSpace;
  // The space is recorded on every call, so only a switch between two calls reports true.
  m_lastSpace = SpaceOf(picture.code);
  return changed;
}

bool CImgFilter::MoveToOutput(CVideoPicture& picture, unsigned wanted, bool always, tagPlanes* planes) {
  bool needed = false;
  // Output memory is allocated once when any wanted plane is read-only, or when always is set.
  for (int i = 0; i < 3; ++i)
    if ((wanted & (1u << i)) && (always || picture.readOnly[i])) needed = true;
  if (needed) {
    CVideoPicture layout;
    // The layout sits at the working size from 0,0, so moved planes take offset 0.
    layout.work = tagPictureRect{0, 0, picture.work.width, picture.work.height};
    if (!layout.Allocate(picture.code, false, &m_output, &m_outputSize)) {
      for (int i = 0; i < 3; ++i) planes->data[i] = nullptr;
      return false;
    }
    for (int i = 0; i < 3; ++i) {
      // Planes not wanted, or writable when always is false, stay in the picture's memory and are
      // written in place.
      if (!(wanted & (1u << i)) || !(always || picture.readOnly[i])) continue;
      picture.planes[i] = layout.planes[i];
      picture.strides[i] = layout.strides[i];
      picture.offsets[i] = 0;
      // Once writable, the plane is written in place by the next filter that asks for it through
      // GetNext.
      picture.readOnly[i] = false;
    }
  }
  Describe(picture, wanted, planes);
  bool changed = SpaceOf(picture.code) != m_lastOutputSpace;
  m_lastOutputSpace = SpaceOf(picture.code);
  return changed;
}

bool CImgFilter::GetNext(CVideoPicture& picture, unsigned wanted, tagPlanes* planes) {
  return MoveToOutput(picture, wanted, false, planes);
}

bool CImgFilter::GetNew(CVideoPicture& picture, unsigned wanted, tagPlanes* planes) {
  return MoveToOutput(picture, wanted, true, planes);
}

bool CImgFilter::GetAllPlanes(CVideoPicture& picture, tagPlanes* in, tagPlanes* out) {
  // Mask 7 takes all three planes, and GetNew puts every output plane in this filter's own output
  // buffer.
  bool changedIn = GetCurrent(kPlanarSpaces, picture, 7, in);
  bool changedOut = GetNew(picture, 7, out);
  // A change of either space clears the subclass's history through Done before the planes are
  // used.
  if (changedIn || changedOut) Done();
  for (int i = 0; i < 3; ++i)
    if (!in->data[i] || !out->data[i]) return false;
  return true;
}
