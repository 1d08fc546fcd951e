#include "DunmarkConfig.h"

#include <cstdlib>
#include <string>

#include "FlatXmlFile.h"
#include "ImIdText.h"

int CConfigSection::GetInt(const std::string& key, int def) const {
  auto it = m_values.find(key);
  return it == m_values.end() ? def : atoi(it->second.c_str());
}
void CConfigSection::SetInt(const std::string& key, int value) { m_values[key] = std::to_string(value); }
std::string CConfigSection::GetText(const std::string& key, const std::string& def) const {
  auto it = m_values.find(key);
  return it == m_values.end() ? def : it->second;
}
void CConfigSection::SetText(const std::string& key, const std::string& value) { m_values[key] = value; }

void CStyleConfig::get_SkinInfo(int& hue, int& saturation, int& lightness, int& item) const {
  hue = GetInt("SkinHue", 0);
  saturation = GetInt("SkinSaturation", 0);
  lightness = GetInt("SkinLightness", 0);
  item = GetInt("SkinItem", 0);
}
void CStyleConfig::set_SkinInfo(int hue, int saturation, int lightness, int item) {
  SetInt("SkinHue", hue);
  SetInt("SkinSaturation", saturation);
  SetInt("SkinLightness", lightness);
  SetInt("SkinItem", item);
}

uint8_t CMenuConfig::GetByte(int index) const { return uint8_t(GetInt("Byte" + std::to_string(index), 0)); }
void CMenuConfig::SetByte(int index, uint8_t value) { SetInt("Byte" + std::to_string(index), value); }

namespace {
// Each part is kept under its own prefix in the one file.
struct Part { const char* prefix; CConfigSection* section; };
}  // namespace

std::string CConfig::PathFor(int64_t userId) {
  std::string sep =
#if defined(_WIN32)
      "\\";
#else
      "/";
#endif
  return Dunmark_GetDataFolder() + sep + "Users" + sep + ImIdText(userId) + sep + "Config.xml";
}

void CConfig::Reset() {
  for (CConfigSection* s : std::initializer_list<CConfigSection*>{&m_oStyle, &m_oChat, &m_oNotify, &m_oMenu, &m_oRevert})
    s->Assign({});
  m_i64User = 0;
}

bool CConfig::LoadConfig(int64_t userId) {
  Reset();
  m_i64User = userId;
  dunmark::ValueMap values;
  if (!dunmark::ReadFlatXmlFile(PathFor(userId), values)) return false;
  Part parts[] = {{"Style.", &m_oStyle}, {"Chat.", &m_oChat}, {"Notify.", &m_oNotify},
                  {"Menu.", &m_oMenu}, {"Revert.", &m_oRevert}};
  for (const Part& part : parts) {
    std::map<std::string, std::string> own;
    std::string prefix = part.prefix;
    for (const auto& kv : values)
      if (kv.first.compare(0, prefix.size(), prefix) == 0) own[kv.first.substr(prefix.size())] = kv.second;
    part.section->Assign(own);
  }
  return !values.empty();
}

bool CConfig::SaveConfig(int64_t userId) {
  if (userId == 0) return false;
  m_i64User = userId;
  dunmark::ValueMap values;
  Part parts[] = {{"Style.", &m_oStyle}, {"Chat.", &m_oChat}, {"Notify.", &m_oNotify},
                  {"Menu.", &m_oMenu}, {"Revert.", &m_oRevert}};
  for (const Part& part : parts)
    for (const auto& kv : part.section->Values()) values[part.prefix + kv.first] = kv.second;
  std::string path = PathFor(userId);
  std::string folder = path.substr(0, path.find_last_of("\\/"));
  dunmark::MakeFolders(folder);
  return dunmark::WriteFlatXmlFile(path, "Config", values);
}
