// The receiver's block handling driven by arbitrary sequences of blocks,
// drain passes, last blocks and raw datagrams from the peer. Whatever the
// order, every block the receiver counts as written must hold exactly that
// block's bytes: a late or duplicated block never takes another's place.
#include "FileRecvSession.h"
#include "FtTestKit.h"
#include "FtNetWorker.h"
#include "FtPacket.h"
#include "UdpFileTransfer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Each byte depends on its block and offset, so a block written at another's place shows: offset 0
// gives 0 in block 0 but 7 in block 1.
uint8_t Pattern(uint32_t block, int offset) {
  return static_cast<uint8_t>((block * 7u + static_cast<uint32_t>(offset)) ^ (block >> 8));
}

struct tagHarness {
  UdpFileTransfer* transfer = nullptr;
  std::string folder;
  tagHarness() {
    folder = ftkit::MakeTempFolder("fuzz");  // removed when the run ends
    transfer = new UdpFileTransfer(ftkit::NewManualSystem(nullptr));
    if (!transfer->Init() || !transfer->Open("127.0.0.1", 0, false) ||
        !transfer->SetSaveFolder(folder.c_str()) || !transfer->SetPeer("127.0.0.1", 9, 0))
      abort();
  }
};

class CInput {
 public:
  CInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool More() const { return m_position < m_size; }
  // Reads bytes big-endian and pads with zeros past the end: 0x01 0x02 gives 258, and a single
  // 0x01 with nothing after gives 256.
  uint32_t Take(int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | (More() ? m_data[m_position++] : 0);
    return v;
  }
  // Hands over every unread byte and marks the input used up, so More() turns false and the loop
  // ends.
  const uint8_t* Rest(size_t* length) {
    *length = m_size - m_position;
    const uint8_t* p = m_data + m_position;
    m_position = m_size;
    return p;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_position = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tagHarness harness;
  UdpFileTransfer* transfer = harness.transfer;
  CInput input(data, size);
  // Two bytes modulo 40960 give 0 to 40959 bytes; blocks rounds up, so 1025 bytes make 2 blocks.
  const int32_t fileSize = static_cast<int32_t>(input.Take(2) % (40 * 1024));
  const int32_t blocks = (fileSize + 1023) / 1024;
  if (!transfer->StartFile("f.bin", fileSize)) abort();
  FileRecvSession* session = transfer->RecvSession();
  session->BeginDrain();
  for (int op = 0; op < 400 && input.More(); ++op) {
    // Values 0 and 1 send a data block, 2 runs a drain pass, 3 a last block, and 4 a raw datagram
    // that ends the run.
    switch (input.Take(1) % 5) {
      case 0:
      case 1: {
        tagFtDataBlock block;
        // Indices up to 63 can lie past the file's last block.
        block.index = input.Take(1) % 64;
        block.reserved = 0;
        for (int i = 0; i < FT_BLOCK_SIZE; ++i) block.data[i] = Pattern(block.index, i);
        session->OnBlock(block);
        break;
      }
      case 2:
        session->DrainPass();
        break;
      case 3: {
        tagFtLastBlock last;
        last.index = input.Take(1) % 64;
        last.length = input.Take(2) % 1025;
        // The counter is the current one or one less, which wraps from 0 to 65535, so the last
        // block of the file before is tried too.
        last.counter = static_cast<uint16_t>(transfer->FileCounter() - input.Take(1) % 2);
        for (uint32_t i = 0; i < last.length; ++i) last.data[i] = Pattern(last.index, static_cast<int>(i));
        session->OnLastBlock(last);
        break;
      }
      default: {
        size_t length = 0;
        const uint8_t* raw = input.Rest(&length);
        transfer->Worker()->Dispatch(raw, static_cast<int>(length), "127.0.0.1", 9, 0, false);
        break;
      }
    }
  }
  // Every block counted as written holds its own bytes.
  const std::string path = harness.folder.substr(0, harness.folder.size() - 1) + "/f.bin";
  // Counting more written blocks than the file has is a failure.
  const int32_t written = session->NextBlock();
  if (written > blocks) abort();
  FILE* f = fopen(path.c_str(), "rb");
  if (f) {
    uint8_t block[FT_BLOCK_SIZE];
    // Stops before the final block, whose length comes from the fuzzed last-block op, so only full
    // blocks are compared byte by byte.
    for (int32_t b = 0; b < written && b < blocks - 1; ++b) {
      if (fseek(f, static_cast<long>(b) * FT_BLOCK_SIZE, SEEK_SET) != 0 ||
          fread(block, 1, FT_BLOCK_SIZE, f) != FT_BLOCK_SIZE)
        abort();
      for (int i = 0; i < FT_BLOCK_SIZE; ++i)
        if (block[i] != Pattern(static_cast<uint32_t>(b), i)) abort();
    }
    fclose(f);
  }
  // Cancelling and removing the file and its ".if" file lets the next input start afresh with the
  // same harness.
  transfer->Cancel();
  unlink(path.c_str());
  unlink((path + ".if").c_str());
  return 0;
}
