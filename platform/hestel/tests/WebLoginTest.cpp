// The web site's pages for a logged-in user.
#include <gtest/gtest.h>

#include "WebLogin.h"

namespace {

TEST(WebLogin, PagesOfTheHomePagesSiteCarryTheLogin) {
  struct Case {
    const char* home;
    const char* page;
    const char* address;
  } cases[] = {
      {"http://web.example:8080/", "", "http://web.example:8080/?uin=10001&key=-5"},
      {"http://web.example:8080/", "question.aspx", "http://web.example:8080/question.aspx?uin=10001&key=-5"},
      {"http://web.example", "", "http://web.example?uin=10001&key=-5"},
      {"http://web.example", "passsafe.aspx", "http://web.example/passsafe.aspx?uin=10001&key=-5"},
      // The home page's own query stays, after the page and before the login.
      {"http://web.example/?from=im", "", "http://web.example/?from=im&uin=10001&key=-5"},
      {"http://web.example/?from=im", "question.aspx", "http://web.example/question.aspx?from=im&uin=10001&key=-5"},
      // No home page: no page to open.
      {"", "question.aspx", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.address, hestel::WebLoginPage(c.home, c.page, 10001, -5)) << c.home << " " << c.page;
}

}  // namespace
