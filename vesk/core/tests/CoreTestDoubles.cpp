#include "CoreTestDoubles.h"

#include "RecordCodec.h"

int FakeCore::SendCommand(int command, _STRU_BASE* record) {
  commands.push_back(command);
  std::string fields = corvan::DescribeRecord(command, record);
  sent.push_back(std::to_string(command) + (fields.empty() ? "" : " " + fields));
  return 7;  // passed back unchanged to the facade's caller
}
