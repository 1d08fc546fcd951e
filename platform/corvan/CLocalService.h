// The built-in local service: demo accounts, their friend groups, friends and
// groups, and friends that answer every message, read from a settings file.
// It answers requests in the forms the client's dispatcher expects, so a new
// user can log in without any server. Passwords are kept only as salted
// SHA-256 hashes. Portable.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ProtocolRecords.h"

namespace corvan {

typedef std::vector<std::pair<_STRU_BASE*, int>> NoticeList;  // record, delay in ms

class CLocalService {
 public:
  ~CLocalService();
  // Reads the settings (GBK text); false with a message naming the line.
  bool Load(const std::string& text, std::string& error);
  // The notices that answer one request, in delivery order. record is the
  // request as the client passed it (the 1900 record has no base).
  void HandleRequest(int command, const void* record, NoticeList& out);
  int64_t LoggedInAccount() const { return m_i64LoggedIn; }
  size_t AccountCount() const { return m_accounts.size(); }

 private:
  struct Friend { int64_t id; std::string group, remark; };
  struct Account {
    int64_t id = 0;
    std::string nickName, signature, salt, hash, answer;
    int face = 1;
    uint8_t status = 0;  // presence others see
    std::vector<std::string> groups;
    std::vector<Friend> friends;
  };
  struct Community {
    int32_t id = 0;
    std::string name, intro, bulletin;
    std::vector<int64_t> members, managers;
  };

  const Account* FindAccount(int64_t id) const;
  const Community* FindCommunity(int32_t id) const;
  bool IsMember(const Community& c, int64_t id) const;
  void Login(const _STRU_LOGIN_RQ& rq, NoticeList& out);
  _STRU_USER_DETAIL_RS* Details(int64_t id) const;
  void Answer(const _STRU_TEXT_CHAT& chat, NoticeList& out) const;
  void AnswerCommand(const _STRU_CHAT_COMMAND_ID& command, NoticeList& out) const;
  void CommunityNotices(int command, const void* record, NoticeList& out) const;

  std::vector<Account> m_accounts;
  std::vector<Community> m_communities;
  int64_t m_i64LoggedIn = 0;
  std::string m_ownSignature;
};

}  // namespace corvan
