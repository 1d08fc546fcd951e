// Texts of the login windows (GBK at run time; this file is compiled only in
// the Windows build).
#pragma once

#define TXT_ERROR_CAPTION "错误"
#define TXT_ACCOUNT_EMPTY "帐号不能为空，请检查后重新输入!"
#define TXT_ACCOUNT_DIGITS "帐号只能输入数字，请检查后重新输入!"
#define TXT_ACCOUNT_RANGE "帐号超出范围，请检查后重新输入!"
#define TXT_PASSWORD_EMPTY "密码不能为空，请检查后重新输入!"
#define TXT_ALREADY_LOGGED_IN "您已登录"
#define TXT_NO_DOUBLE_LOGIN "，不能重复登录"
#define TXT_PORT_INVALID "端口号必须是0到65535之间的数字!"
#define TXT_PROXY_NONE "不使用代理"
#define TXT_PROXY_HTTP "HTTP代理"
#define TXT_PROXY_SOCKS5 "SOCKET5代理"
#define TXT_XML_DECLARATION "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
