// The group categories 11000..11022 and the radio button that stands for
// each on the group search page and the create-group category page (one
// table serves both templates). Portable.
#pragma once

#include <cstdint>

namespace social {

struct tagGroupCategory {
  uint16_t code;
  int radioId;
  const char* name;
};

enum { kFirstCategory = 11000, kLastCategory = 11022, kCategoryCount = 23 };

// The table in code order.
const tagGroupCategory* GroupCategoryTable();
// The radio of a code; a code outside the table gives the first radio.
int CategoryRadio(int code);
// The code of a radio id, or 0 when the id is no category radio.
int CategoryOfRadio(int radioId);

}  // namespace social
