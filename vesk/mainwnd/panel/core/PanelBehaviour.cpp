/*
 * Pure helpers for the main panel. TintColour converts an RGB colour to hue, saturation and
 * lightness, shifts them and converts back, with kPresets supplying the shifts per skin id. The
 * slide steps move the top edge 50 pixels per call, and the caller repeats them until done is set.
 * Friend search, page joining and host comparison work on plain strings. WebTabAddress combines
 * UrlHost and WithLoginQuery so the login query is appended only for the service host.
 */
#include "PanelBehaviour.h"

#include <algorithm>
#include <cmath>

namespace panel {

namespace {

struct tagPresetRow {
  int id, hue, saturation, lightness;
};
// Rows hold id, hue shift, saturation percent and lightness shift as TintColour takes them;
// SkinPreset copies the first row whose id matches.
const tagPresetRow kPresets[] = {
    {100, 0, 118, 0},   {101, 0, 100, 0},    {102, 61, 100, 0}, {103, -92, 78, 0}, {104, -170, 89, 0},
    {105, -180, 69, 0}, {106, 104, 67, 0},   {107, 0, 0, 0},    {200, -55, 70, 0}, {201, -170, 89, 0},
    {202, 94, 100, 17}, {203, 0, 0, 0},      {204, -50, 50, 10}, {205, 0, 0, -10},
};

bool IsDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

uint32_t TintColour(uint32_t rgb, int hue, int saturation, int lightness) {
  double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
  double hi = std::max({r, g, b}), lo = std::min({r, g, b});
  double l = (hi + lo) / 2, s = 0, h = 0;
  if (hi > lo) {
    double d = hi - lo;
    s = l > 0.5 ? d / (2 - hi - lo) : d / (hi + lo);
    if (hi == r)
      h = (g - b) / d + (g < b ? 6 : 0);
    else if (hi == g)
      h = (b - r) / d + 2;
    else
      h = (r - g) / d + 4;
    h *= 60;
  }
  // Adding 360 keeps the sum positive for hue shifts down to -360, so fmod returns 0..360. A grey
  // keeps h = 0 and s = 0, so turning it changes nothing.
  h = std::fmod(h + hue + 360.0, 360.0);
  s = std::min(1.0, std::max(0.0, s * saturation / 100.0));
  l = std::min(1.0, std::max(0.0, l + lightness / 100.0));
  auto channel = [&](double t) {
    double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
    t = std::fmod(t + 360.0, 360.0) / 360.0;
    // Piecewise HSL channel: rises from p to q in the first sixth, stays at q to one half, falls
    // back to p by two thirds. For example, red turned by 120 gives h = 120, l = 0.5 and s = 1, so
    // q = 1 and p = 0. Green's t = 1/3 lands on q (255) and blue's t = 0 gives p (0).
    double v = t < 1.0 / 6 ? p + (q - p) * 6 * t : t < 0.5 ? q : t < 2.0 / 3 ? p + (q - p) * (2.0 / 3 - t) * 6 : p;
    return static_cast<uint32_t>(std::lround(v * 255));
  };
  return (channel(h + 120) << 16) | (channel(h) << 8) | channel(h - 120);
}

bool SkinPreset(int id, tagSkinPreset& preset) {
  for (const tagPresetRow& row : kPresets) {
    if (row.id != id) continue;
    preset.hue = row.hue;
    preset.saturation = row.saturation;
    preset.lightness = row.lightness;
    return true;
  }
  return false;
}

bool IsTexturePreset(int id) { return id >= 200 && id <= 205; }

int TextureDrawItem(int id) { return IsTexturePreset(id) ? id - 99 : 0; }

tagSlideStep SlideUpStep(int top, int height) {
  tagSlideStep step;
  int bottom = top + height;
  // Steps 50 while the bottom edge is at least 50; otherwise the top is set so 3 pixels remain.
  // Top -501 with height 550 has bottom 49 and ends at -547.
  if (bottom >= 50) {
    step.top = top - 50;
    return step;
  }
  step.top = 3 - height;
  step.done = true;
  return step;
}

tagSlideStep SlideDownStep(int top) {
  tagSlideStep step;
  // The top rises 50 a tick and snaps to 0 once above 50, so -3 goes to 47, then 97, then 0.
  if (top <= 50) {
    step.top = top + 50;
    return step;
  }
  step.top = 0;
  step.done = true;
  return step;
}

bool ShouldSlideUp(bool cursorInside, int top, bool hiddenAtTop) { return !cursorInside && top <= 5 && !hiddenAtTop; }

bool IsOffScreen(int left, int top, int screenWidth, int screenHeight) {
  return left >= screenWidth - 10 || left < 0 || top >= screenHeight - 10 || top < 0;
}

SearchHit MatchFriend(const std::string& text, const std::string& idText, const std::string& remark,
                      const std::string& nick) {
  if (text.empty()) return SearchHit::None;
  // Id matches are tried first and only for all-digit texts; the remark wins over the nickname
  // when both contain the text.
  if (IsDigits(text) && idText.find(text) != std::string::npos) return SearchHit::Id;
  if (remark.find(text) != std::string::npos) return SearchHit::Remark;
  if (nick.find(text) != std::string::npos) return SearchHit::Nick;
  return SearchHit::None;
}

const std::string& SearchShownName(SearchHit hit, const std::string& remark, const std::string& nick) {
  // Returns a reference to one of the arguments, so the caller's strings must outlive the result.
  return hit == SearchHit::Nick ? nick : remark;
}

int SearchListHeight(size_t hits) { return static_cast<int>(std::min<size_t>(hits, 20) * 25); }

std::string WebPage(const std::string& base, const std::string& path) {
  if (base.empty()) return path;
  bool slashEnd = base.back() == '/', slashStart = !path.empty() && path.front() == '/';
  if (slashEnd && slashStart) return base + path.substr(1);
  if (!slashEnd && !slashStart && !path.empty()) return base + "/" + path;
  return base + path;
}

std::string UrlHost(const std::string& url) {
  size_t start = url.find("://");
  start = start == std::string::npos ? 0 : start + 3;
  size_t end = url.find_first_of("/?#", start);
  std::string host = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  size_t at = host.rfind('@');
  if (at != std::string::npos) host = host.substr(at + 1);
  size_t colon = host.find(':');
  if (colon != std::string::npos) host.resize(colon);
  for (char& c : host) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return host;
}

std::string WebTabAddress(const std::string& address, const std::string& serviceHost, int64_t id, int32_t key) {
  if (address.empty()) return "about:blank";
  std::string url = "http://" + address;
  std::string host = UrlHost(url);
  // Hosts must be equal after lowering, not merely share a prefix, before the id and key are
  // appended.
  if (host.empty() || host != UrlHost(serviceHost)) return url;
  return WithLoginQuery(url, id, key);
}

std::string WithLoginQuery(const std::string& url, int64_t id, int32_t key) {
  if (url.empty()) return url;
  std::string query = "uin=" + std::to_string(id) + "&key=" + std::to_string(key);
  return url + (url.find('?') == std::string::npos ? "?" : "&") + query;
}

}  // namespace panel
