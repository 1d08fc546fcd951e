// The resume file beside a file being received: its text, "size next
// identity", says how big the file will be, which block comes next and which
// file's prefix is on disk, so a different file of the same name and size is
// never continued from an old prefix. The identity is the sender's (16 hex
// digits: size, time of last change and samples of the first, middle and
// last blocks) or, written by earlier versions, a hash of the first block
// (8 hex digits). Readers that know only "%d %d" still find the first two
// numbers; files in that older two-number form are read too, without an
// identity (the receiver then takes the first block on disk).
#pragma once

#include "FtPacket.h"

#include <cstdint>
#include <cstddef>

struct tagFtResumeState {
  int32_t fileSize;
  int32_t nextBlock;
  tagFtIdentity identity;
};

namespace FtResumeFile {

const char* const kSuffix = ".if";

// FNV-1a over the first block's bytes: what older resume files name.
uint32_t Identity(const void* firstBlock, size_t length);

// The sender's identity of its file: FNV-1a (64 bits) over the size, the time
// of last change and the sampled blocks' bytes.
uint64_t FileIdentity(int64_t size, int64_t lastWrite, const void* samples, size_t length);

// Writes the text into buffer; returns its length (-1 when it does not fit).
int Format(const tagFtResumeState& state, char* buffer, size_t capacity);

// Parses the text; false unless the two or three numbers are there and sane.
// Blanks after the last number are allowed.
bool Parse(const char* text, size_t length, tagFtResumeState* state);

}  // namespace FtResumeFile
