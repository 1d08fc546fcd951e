// Results of a login (_STRU_LOGIN_RS::nResult) that the protocol core gives
// itself, besides the server's and RESULT_UNREACHABLE: the client's settings
// pin no key for the server, or the server showed another key than the
// pinned one. Nothing of the login was sent to it.
#pragma once

enum { LOGIN_RESULT_NO_SERVICE_KEY = -4, LOGIN_RESULT_WRONG_SERVICE_KEY = -5 };
