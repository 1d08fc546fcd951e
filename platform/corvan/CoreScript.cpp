/*
 * Turns the test script's text into a list of notices, one line at a time. Each line that is not
 * blank or a comment either starts a notice (a trigger, two numbers, then fields) or, when it
 * starts with '+', adds a list item to the notice before it. Parsing stops at the first error and
 * leaves the message in error; notices parsed before that error stay in the vector.
 */
#include "CoreScript.h"

#include <cstdlib>
#include <sstream>

namespace corvan {
namespace {

// Accepts only 1 to 9 decimal digits, so atoi cannot overflow an int (999999999 at most). A sign,
// a space or an empty token fails.
bool ReadInt(const std::string& token, int& value) {
  if (token.empty() || token.size() > 9) return false;
  for (char c : token)
    if (c < '0' || c > '9') return false;
  value = atoi(token.c_str());
  return true;
}

// Skips spaces and tabs from pos, returns the run up to the next one, and leaves pos just after
// it. At the end of the line it returns an empty string.
std::string NextToken(const std::string& line, size_t& pos) {
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  size_t start = pos;
  while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
  return line.substr(start, pos - start);
}

}  // namespace

bool ParseScript(const std::string& text, std::vector<ScriptNotice>& notices, std::string& error) {
  const size_t kMaxNotices = 10000;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Drops the carriage return of a CRLF file so that it does not become part of the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t pos = 0;
    std::string first = NextToken(line, pos);
    if (first.empty() || first[0] == '#') continue;
    std::string where = "line " + std::to_string(number) + ": ";
    if (first[0] == '+') {
      FieldMap fields;
      // A '+' line needs a notice before it and a list name: "+friends id=10002" adds an item
      // named "friends" with the field id.
      if (notices.empty() || first.size() < 2 || !ParseFields(line.substr(pos), fields)) {
        error = where + "bad list item";
        return false;
      }
      if (notices.back().items.size() < kMaxNotices) notices.back().items.emplace_back(first.substr(1), fields);
      continue;
    }
    ScriptNotice notice;
    if (first == "at") notice.trigger = ScriptNotice::AT;
    else if (first == "on") notice.trigger = ScriptNotice::ON;
    else if (first == "once") notice.trigger = ScriptNotice::ONCE;
    else {
      error = where + "unknown trigger '" + first + "'";
      return false;
    }
    if (!ReadInt(NextToken(line, pos), notice.value) || !ReadInt(NextToken(line, pos), notice.command)) {
      error = where + "expected two numbers";
      return false;
    }
    // NewRecord serves only to check that the command names a known record; the probe is freed at
    // once.
    _STRU_BASE* probe = NewRecord(notice.command);
    bool known = probe != nullptr;
    delete probe;
    if (!known) {
      error = where + "no record for command " + std::to_string(notice.command);
      return false;
    }
    if (!ParseFields(line.substr(pos), notice.fields)) {
      error = where + "bad field";
      return false;
    }
    if (notices.size() >= kMaxNotices) {
      error = where + "too many notices";
      return false;
    }
    notices.push_back(notice);
  }
  return true;
}

}  // namespace corvan
