/*
 * Stores per-user settings as string maps in five sections: style, chat, notify, menu and revert.
 * Typed getters turn text into numbers and fall back to defaults for missing keys. LoadConfig and
 * SaveConfig map the sections to one flat XML file per user, telling them apart with key prefixes
 * such as "Chat.".
 */
#include "DunmarkConfig.h"

#include <cstdlib>
#include <string>

#include "FlatXmlFile.h"
#include "ImIdText.h"

// atoi turns text that is not a number into 0. Only a missing key yields def.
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

// GBK texts of the defaults: 宋体; the away and busy answers.
#define TXT_DEFAULT_FACE "\xCB\xCE\xCC\xE5"
// 您好，我现在有事不在，一会再和您联系。
#define TXT_DEFAULT_AWAY                                                                       \
  "\xC4\xFA\xBA\xC3\xA3\xAC\xCE\xD2\xCF\xD6\xD4\xDA\xD3\xD0\xCA\xC2\xB2\xBB\xD4\xDA\xA3\xAC" \
  "\xD2\xBB\xBB\xE1\xD4\xD9\xBA\xCD\xC4\xFA\xC1\xAA\xCF\xB5\xA1\xA3"
// 您好，我正在忙，稍后和您联系。
#define TXT_DEFAULT_BUSY                                                                       \
  "\xC4\xFA\xBA\xC3\xA3\xAC\xCE\xD2\xD5\xFD\xD4\xDA\xC3\xA6\xA3\xAC\xC9\xD4\xBA\xF3\xBA\xCD" \
  "\xC4\xFA\xC1\xAA\xCF\xB5\xA1\xA3"

void CChatConfig::get_TextChatFont(std::string& face, uint8_t& size, bool& bold, bool& italic, bool& underline,
                                   uint32_t& colour) const {
  face = GetText("FontFace", TXT_DEFAULT_FACE);
  // The stored int is cut to 8 bits, so a stored 300 reads back as 44.
  size = uint8_t(GetInt("FontSize", 10));
  bold = GetInt("FontBold", 0) != 0;
  italic = GetInt("FontItalic", 0) != 0;
  underline = GetInt("FontUnderline", 0) != 0;
  // The colour is kept as unsigned decimal text, so values above INT_MAX survive the round trip,
  // which an int key would not allow.
  colour = uint32_t(strtoul(GetText("FontColour", "0").c_str(), nullptr, 10));
}

void CChatConfig::set_TextChatFont(const std::string& face, uint8_t size, bool bold, bool italic, bool underline,
                                   uint32_t colour) {
  SetText("FontFace", face);
  SetInt("FontSize", size);
  // Bools are stored as 1 or 0 and read back as non-zero.
  SetInt("FontBold", bold);
  SetInt("FontItalic", italic);
  SetInt("FontUnderline", underline);
  SetText("FontColour", std::to_string(colour));
}

std::string CChatConfig::get_LeftResponse() const { return GetText("LeftResponse", TXT_DEFAULT_AWAY); }
std::string CChatConfig::get_BusyResponse() const { return GetText("BusyResponse", TXT_DEFAULT_BUSY); }

// Each index gets its own key, e.g. index 3 is "Byte3". Absent keys read as 0.
uint8_t CMenuConfig::GetByte(int index) const { return uint8_t(GetInt("Byte" + std::to_string(index), 0)); }
void CMenuConfig::SetByte(int index, uint8_t value) { SetInt("Byte" + std::to_string(index), value); }

namespace {
// Each part is kept under its own prefix in the one file.
struct Part { const char* prefix; CConfigSection* section; };
}  // namespace

// Builds DataFolder/Users/<id>/Config.xml with the platform's separator.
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

// Resets first, so a missing or unreadable file leaves every section empty while the user id is
// still recorded. A file that reads but holds no values also returns false.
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
  // Id 0 is refused, as it would name a Users folder for no user.
  if (userId == 0) return false;
  m_i64User = userId;
  dunmark::ValueMap values;
  Part parts[] = {{"Style.", &m_oStyle}, {"Chat.", &m_oChat}, {"Notify.", &m_oNotify},
                  {"Menu.", &m_oMenu}, {"Revert.", &m_oRevert}};
  for (const Part& part : parts)
    for (const auto& kv : part.section->Values()) values[part.prefix + kv.first] = kv.second;
  std::string path = PathFor(userId);
  // Everything before the last separator is the user's folder. It is created before the write, and
  // the result of creating it is not checked.
  std::string folder = path.substr(0, path.find_last_of("\\/"));
  dunmark::MakeFolders(folder);
  return dunmark::WriteFlatXmlFile(path, "Config", values);
}
