/*
 * Keeps two static device tables, one for capture and one for playback, filled by DirectSound
 * enumeration callbacks. Refresh resets a table's count and enumerates again. Entries past the new
 * count are stale but unreachable, because each lookup checks the index against count and falls
 * back to 0 or GUID_NULL.
 */
#include "DsDeviceList.h"

#include <dsound.h>

#include <cstring>

DsDeviceList::tagDsDeviceTable* DsDeviceList::Table(int kind) {
  static tagDsDeviceTable capture = {}, playback = {};
  if (kind == kCapture) return &capture;
  if (kind == kPlayback) return &playback;
  return nullptr;
}

BOOL CALLBACK DsDeviceList::OnDevice(LPGUID guid, LPCSTR description, LPCSTR, LPVOID context) {
  tagDsDeviceTable* table = static_cast<tagDsDeviceTable*>(context);
  // The primary entry has no GUID; it stands for the default device, which
  // an index outside the list selects anyway.
  if (!guid || !description) return TRUE;
  // Returning FALSE stops the enumeration once kMaxEntries devices are stored.
  if (table->count >= kMaxEntries) return FALSE;
  tagDsDeviceEntry& entry = table->entries[table->count];
  entry.index = table->count;
  entry.guid = *guid;
  const size_t length = std::strlen(description);
  // A name that does not fit is left empty rather than kept from an
  // earlier device at this place.
  if (length >= 1 && length <= kNameChars - 1)
    std::memcpy(entry.name, description, length + 1);
  else
    entry.name[0] = '\0';
  ++table->count;
  return TRUE;
}

void DsDeviceList::Refresh(int kind) {
  if (kind == kBoth || kind == kCapture) {
    Table(kCapture)->count = 0;
    DirectSoundCaptureEnumerateA(&DsDeviceList::OnDevice, Table(kCapture));
  }
  if (kind == kBoth || kind == kPlayback) {
    Table(kPlayback)->count = 0;
    DirectSoundEnumerateA(&DsDeviceList::OnDevice, Table(kPlayback));
  }
}

int DsDeviceList::Count(int kind) {
  if (kind == kBoth) return Table(kCapture)->count + Table(kPlayback)->count;
  const tagDsDeviceTable* table = Table(kind);
  return table ? table->count : 0;
}

int DsDeviceList::Name(int kind, int index, char* buf, int len) {
  const tagDsDeviceTable* table = Table(kind);
  if (!table || index < 0 || index >= table->count || !buf || len <= 0) return 0;
  const char* name = table->entries[index].name;
  const int length = static_cast<int>(std::strlen(name));
  // A name that does not fit is refused rather than cut short: a 10-character name needs len of at
  // least 11.
  if (length >= len) return 0;
  std::memcpy(buf, name, length + 1);
  return length;
}

GUID DsDeviceList::Guid(int kind, int index) {
  const tagDsDeviceTable* table = Table(kind);
  // Open treats GUID_NULL as a request for the default device.
  if (!table || index < 0 || index >= table->count) return GUID_NULL;
  return table->entries[index].guid;
}
