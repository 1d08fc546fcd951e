/*
 * One fixed table maps each category code from 11000 to 11022 to its radio id and name. The table
 * is in code order, so the code minus kFirstCategory indexes it directly, while radio lookups scan
 * it.
 */
#include "GroupCategories.h"

namespace social {
namespace {

const tagGroupCategory kCategories[kCategoryCount] = {
    {11000, 1090, "生活休闲"}, {11001, 1091, "购物"},     {11002, 1228, "追星族"},   {11003, 1229, "影视音乐"},
    {11004, 1230, "游戏/战队"}, {11005, 1092, "置业安居"}, {11006, 1096, "车行天下"}, {11007, 1093, "星座缘分"},
    {11008, 1231, "动漫/卡通"}, {11009, 1232, "考试/培训"}, {11010, 1233, "体育联盟"}, {11011, 1097, "职业交流"},
    {11012, 1094, "技术联盟"}, {11013, 1095, "军事爱好"}, {11014, 1234, "同学录"},   {11015, 1235, "老乡会"},
    {11016, 1236, "亲友团"},   {11017, 1098, "旅游"},     {11018, 1099, "同城对碰"}, {11019, 1237, "读书会"},
    {11020, 1238, "商业金融"}, {11021, 1239, "原创空间"}, {11022, 1100, "其他"},
};

}  // namespace

const tagGroupCategory* GroupCategoryTable() { return kCategories; }

int CategoryRadio(int code) {
  // A code outside the range falls back to the first entry, so 11023 or 0 both give the radio of
  // 11000 and some radio is always checked.
  if (code < kFirstCategory || code > kLastCategory) return kCategories[0].radioId;
  return kCategories[code - kFirstCategory].radioId;
}

int CategoryOfRadio(int radioId) {
  // A linear scan of the 23 entries where the first match wins; 0 is returned for an id that is no
  // category radio.
  for (const tagGroupCategory& c : kCategories)
    if (c.radioId == radioId) return c.code;
  return 0;
}

}  // namespace social
