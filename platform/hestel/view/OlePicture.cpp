/*
 * Wraps a bitmap it owns as a minimal OLE object that a RichEdit can embed, draw and copy.
 * InsertOlePicture places one at the editor's selection with the caller's dwUser tag and takes
 * over the bitmap. ListOlePictures later reads each object's character position and tag back in
 * position order. The input page uses that to map embedded objects to its picture records. Beyond
 * showing its bitmap and handing out copies, the object edits, saves and notifies nothing.
 */
#include "OlePicture.h"

#include <algorithm>
#include <vector>

namespace hestel {

namespace {

// One object serves all three interfaces with a single reference count, and the private destructor
// means only Release can delete it.
class COlePicture final : public IOleObject, public IDataObject, public IViewObject2 {
 public:
  COlePicture(HBITMAP bitmap, int width, int height) : m_bitmap(bitmap), m_width(width), m_height(height) {}

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // IUnknown is answered through the IOleObject base, so every query for IUnknown gives the same
    // pointer, as COM identity requires.
    if (riid == IID_IUnknown || riid == IID_IOleObject) *ppv = static_cast<IOleObject*>(this);
    else if (riid == IID_IDataObject) *ppv = static_cast<IDataObject*>(this);
    else if (riid == IID_IViewObject || riid == IID_IViewObject2) *ppv = static_cast<IViewObject2*>(this);
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
  STDMETHODIMP_(ULONG) Release() override {
    LONG refs = InterlockedDecrement(&m_refs);
    if (refs == 0) delete this;
    return static_cast<ULONG>(refs);
  }

  // IOleObject: a static picture with nothing to edit.
  STDMETHODIMP SetClientSite(IOleClientSite* site) override {
    // AddRef comes before Release, so setting the same site again never drops its count to zero.
    if (site) site->AddRef();
    if (m_site) m_site->Release();
    m_site = site;
    return S_OK;
  }
  STDMETHODIMP GetClientSite(IOleClientSite** site) override {
    if (!site) return E_POINTER;
    *site = m_site;
    // The caller gets its own reference; with no site it gets null and S_OK.
    if (m_site) m_site->AddRef();
    return S_OK;
  }
  STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP Close(DWORD) override { return S_OK; }
  STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  STDMETHODIMP DoVerb(LONG, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override { return E_NOTIMPL; }
  STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
  STDMETHODIMP Update() override { return S_OK; }
  STDMETHODIMP IsUpToDate() override { return S_OK; }
  STDMETHODIMP GetUserClassID(CLSID* clsid) override {
    if (!clsid) return E_POINTER;
    *clsid = CLSID_NULL;
    return S_OK;
  }
  STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
  STDMETHODIMP SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  STDMETHODIMP GetExtent(DWORD, SIZEL* size) override {
    if (!size) return E_POINTER;
    // Converts pixels at 96 per inch to HIMETRIC at 2540 per inch: 200 pixels give MulDiv(200,
    // 2540, 96) = 5292.
    size->cx = MulDiv(m_width, 2540, 96);
    size->cy = MulDiv(m_height, 2540, 96);
    return S_OK;
  }
  STDMETHODIMP Advise(IAdviseSink*, DWORD* connection) override {
    // The picture never changes, so no advice is ever sent and the connection number is 0.
    if (connection) *connection = 0;
    return S_OK;
  }
  STDMETHODIMP Unadvise(DWORD) override { return S_OK; }
  STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  STDMETHODIMP GetMiscStatus(DWORD, DWORD* status) override {
    if (status) *status = 0;
    return S_OK;
  }
  STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IDataObject: a copy of the bitmap for whoever asks.
  STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (!format || !medium) return E_POINTER;
    // Only CF_BITMAP through TYMED_GDI is offered.
    if (format->cfFormat != CF_BITMAP || !(format->tymed & TYMED_GDI)) return DV_E_FORMATETC;
    // The caller gets a duplicate to keep, with no release object, so freeing the medium deletes
    // the copy and never m_bitmap.
    HBITMAP copy = static_cast<HBITMAP>(OleDuplicateData(m_bitmap, CF_BITMAP, 0));
    if (!copy) return E_OUTOFMEMORY;
    medium->tymed = TYMED_GDI;
    medium->hBitmap = copy;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  STDMETHODIMP QueryGetData(FORMATETC* format) override {
    return (format && format->cfFormat == CF_BITMAP && (format->tymed & TYMED_GDI)) ? S_OK : DV_E_FORMATETC;
  }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    // Sets ptd to null, as the contract asks, even though the call fails.
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

  // IViewObject2: draws the bitmap into the given bounds.
  STDMETHODIMP Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC hdcDraw, LPCRECTL bounds, LPCRECTL,
                    BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override {
    if (!hdcDraw || !bounds) return E_INVALIDARG;
    HDC memory = CreateCompatibleDC(hdcDraw);
    HGDIOBJ old = SelectObject(memory, m_bitmap);
    // Scales the whole bitmap to the bounds, with HALFTONE smoothing the result. The old object is
    // put back before the DC is deleted, so m_bitmap is not left selected.
    SetStretchBltMode(hdcDraw, HALFTONE);
    StretchBlt(hdcDraw, bounds->left, bounds->top, bounds->right - bounds->left, bounds->bottom - bounds->top,
               memory, 0, 0, m_width, m_height, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    return S_OK;
  }
  // S_FALSE: the picture has no palette.
  STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override { return S_FALSE; }
  STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP SetAdvise(DWORD, DWORD, IAdviseSink*) override { return S_OK; }
  STDMETHODIMP GetAdvise(DWORD*, DWORD*, IAdviseSink**) override { return E_NOTIMPL; }
  STDMETHODIMP GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) override {
    // Reports the same extent for every target device.
    return static_cast<IOleObject*>(this)->GetExtent(aspect, size);
  }

 private:
  ~COlePicture() {
    if (m_site) m_site->Release();
    // The object owns the bitmap and deletes it along with itself.
    DeleteObject(m_bitmap);
  }
  // Starts at 1 for the creator's reference, which InsertOlePicture gives up after inserting.
  LONG m_refs = 1;
  HBITMAP m_bitmap;
  int m_width, m_height;
  IOleClientSite* m_site = nullptr;
};

IRichEditOle* OleOf(HWND richEdit) {
  // Returns the editor's interface with a reference the caller must release, or null when the
  // window gives none.
  IRichEditOle* ole = nullptr;
  ::SendMessageA(richEdit, EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&ole));
  return ole;
}

}  // namespace

bool InsertOlePicture(HWND richEdit, HBITMAP bitmap, int width, int height, DWORD user) {
  // A null bitmap fails with nothing to free. From here on the bitmap is owned: it is deleted here
  // when there is no OLE interface, and otherwise by the picture object.
  if (!bitmap) return false;
  IRichEditOle* ole = OleOf(richEdit);
  if (!ole) {
    DeleteObject(bitmap);
    return false;
  }
  COlePicture* picture = new COlePicture(bitmap, width, height);
  IOleClientSite* site = nullptr;
  if (FAILED(ole->GetClientSite(&site))) site = nullptr;
  REOBJECT reo = {};
  reo.cbStruct = sizeof reo;
  // Inserted at the selection, sized in HIMETRIC like GetExtent, and allowed below the baseline.
  // dwUser is stored with the object for ListOlePictures.
  reo.cp = REO_CP_SELECTION;
  reo.clsid = CLSID_NULL;
  reo.poleobj = static_cast<IOleObject*>(picture);
  reo.polesite = site;
  reo.sizel.cx = MulDiv(width, 2540, 96);
  reo.sizel.cy = MulDiv(height, 2540, 96);
  reo.dvaspect = DVASPECT_CONTENT;
  reo.dwFlags = REO_BELOWBASELINE;
  reo.dwUser = user;
  if (site) picture->SetClientSite(site);
  HRESULT hr = ole->InsertObject(&reo);
  if (site) site->Release();
  // If the insertion failed and the editor kept no reference, this Release destroys the picture
  // and its bitmap.
  picture->Release();  // the input holds it now
  ole->Release();
  return SUCCEEDED(hr);
}

int ListOlePictures(HWND richEdit, tagInputObject* out, int max) {
  IRichEditOle* ole = OleOf(richEdit);
  if (!ole) return 0;
  LONG count = ole->GetObjectCount();
  std::vector<tagInputObject> found;
  // At most 4096 objects are read. REO_GETOBJ_NO_INTERFACES returns no interface pointers, so
  // nothing needs releasing, and objects that fail to read are skipped.
  for (LONG i = 0; i < count && i < 4096; ++i) {
    REOBJECT reo = {};
    reo.cbStruct = sizeof reo;
    if (FAILED(ole->GetObject(i, &reo, REO_GETOBJ_NO_INTERFACES))) continue;
    tagInputObject o;
    o.cp = reo.cp;
    o.user = reo.dwUser;
    found.push_back(o);
  }
  ole->Release();
  // Sorted by character position so callers can walk the content front to back. Then at most max
  // entries are copied and their count returned, which is 0 when max is 0 or less.
  std::sort(found.begin(), found.end(), [](const tagInputObject& a, const tagInputObject& b) { return a.cp < b.cp; });
  int n = 0;
  for (const tagInputObject& o : found) {
    if (n >= max) break;
    out[n++] = o;
  }
  return n;
}

}  // namespace hestel
