// The resume file beside a file being received: its text, "size next
// identity", says how big the file will be, which block comes next and which
// file's prefix is on disk (a hash of the first block), so a different file of
// the same name and size is never continued from an old prefix. Readers that
// know only "%d %d" still find the first two numbers; files in that older
// two-number form are read too, without an identity (the receiver then takes
// it from the first block on disk).
#pragma once

#include <cstdint>
#include <cstddef>

struct tagFtResumeState {
  int32_t fileSize;
  int32_t nextBlock;
  uint32_t identity;
  bool hasIdentity;  // false for the older two-number form
};

namespace FtResumeFile {

const char* const kSuffix = ".if";

// FNV-1a over the first block's bytes: the file's identity.
uint32_t Identity(const void* firstBlock, size_t length);

// Writes the text into buffer; returns its length (never shrinks as the next
// block grows, since the identity has a fixed width).
int Format(const tagFtResumeState& state, char* buffer, size_t capacity);

// Parses the text; false unless the two or three numbers are there and sane.
bool Parse(const char* text, size_t length, tagFtResumeState* state);

}  // namespace FtResumeFile
