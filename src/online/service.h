#pragma once
// What Velkhorn relies on of the maker's web service: request paths, methods, the form header and the
// transfer states. Every address is the base address (a setting) followed by one of these paths.
#include <string_view>

namespace velkhorn::online {

// Requests made with the transfer control.
inline constexpr std::string_view kLoginPath = "/war3/longdate/login.asp";  // "post", u=&p=&m=
inline constexpr std::string_view kLinksPath = "/war3/longdate/links.asp";  // "GET"
inline constexpr std::string_view kNewsPath = "/war3/longdate/news.asp?b=2.0";  // "GET"
inline constexpr std::string_view kMethodPost = "post";
inline constexpr std::string_view kMethodGet = "GET";
inline constexpr std::string_view kFormHeader = "Content-Type:application/x-www-form-urlencoded";

// Login body fields, in this order; each value percent-encoded as UTF-8 (online/login.h LoginBody).
inline constexpr std::string_view kLoginFieldAccount = "u=";
inline constexpr std::string_view kLoginFieldPassword = "&p=";
inline constexpr std::string_view kLoginFieldAccessCode = "&m=";

// Reply framing.
inline constexpr std::string_view kLoginErrName = "errname";
inline constexpr std::string_view kLoginErrPass = "errpass";
inline constexpr std::string_view kLoginOk = "loginok";
inline constexpr std::string_view kFrameOpen = "<tovrinak>|";
inline constexpr std::string_view kFrameClose = "<tovrinak>";

// Replies are read in pieces of at most this many bytes until a piece holds fewer than two.
inline constexpr int kChunkBytes = 1024;

// Pages visited by a browser.
inline constexpr std::string_view kUserClickPath = "/war3/userclick/";  // hidden browser, once per start
inline constexpr std::string_view kHomePath = "/";                      // "访问Tovrinak"
inline constexpr std::string_view kSitePath = "/war3";                  // "访问官方网站", update question
inline constexpr std::string_view kRegisterPath = "/reg.html";          // "注册"
inline constexpr std::string_view kCustomSettingPath = "/war3/setting.asp?u=";  // + account + "&m=" + code
inline constexpr std::string_view kCustomSettingCodeField = "&m=";

}  // namespace velkhorn::online
