// The stored form of one message: every field of the record, font and
// pictures included, in a versioned little-endian byte layout. Reading checks
// every length and count, so a damaged or foreign blob gives false and never
// a half-filled record. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ImChatRecords.h"

namespace hestel {

std::string PackTextChat(const _STRU_TEXT_CHAT& record);
std::string PackCommChat(const _STRU_CMM_CHAT_CM& record);
// The record is emptied first; on false it stays empty.
bool UnpackTextChat(const void* data, size_t size, _STRU_TEXT_CHAT& record);
bool UnpackCommChat(const void* data, size_t size, _STRU_CMM_CHAT_CM& record);

// A 64-bit digest of a blob (FNV-1a), used to find a message the store holds.
int64_t BlobDigest(const std::string& blob);

// Limits a blob must keep.
const size_t kMaxBlobText = 1u << 20;
const size_t kMaxBlobPictures = 256;

}  // namespace hestel
