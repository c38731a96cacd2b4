// The numbered status texts of the Web request, as Text (GB18030 bytes); the
// number is part of the text. There is no text numbered 706.
#pragma once

#include <initializer_list>
#include <string_view>

#include "http/transport.h"

namespace ferrowick::http::status {

// "700 当前系统不支持WinHttp服务!": the HTTP transport cannot be initialised.
inline constexpr std::string_view kNoTransport =
    "700 \xB5\xB1\xC7\xB0\xCF\xB5\xCD\xB3\xB2\xBB\xD6\xA7\xB3\xD6WinHttp\xB7\xFE\xCE\xF1!";
// "701 解析URL地址失败!": the URL is no absolute http or https URL.
inline constexpr std::string_view kBadUrl =
    "701 \xBD\xE2\xCE\xF6URL\xB5\xD8\xD6\xB7\xCA\xA7\xB0\xDC!";
// "702 创建WinHttp会话失败!": no transport handle, or the proxy cannot be set.
inline constexpr std::string_view kSessionFailed =
    "702 \xB4\xB4\xBD\xA8WinHttp\xBB\xE1\xBB\xB0\xCA\xA7\xB0\xDC!";
// "703 创建WinHttp连接失败!": the address cannot be set.
inline constexpr std::string_view kConnectionFailed =
    "703 \xB4\xB4\xBD\xA8WinHttp\xC1\xAC\xBD\xD3\xCA\xA7\xB0\xDC!";
// "704 创建WinHttp请求失败!": the method or body cannot be set.
inline constexpr std::string_view kRequestFailed =
    "704 \xB4\xB4\xBD\xA8WinHttp\xC7\xEB\xC7\xF3\xCA\xA7\xB0\xDC!";
// "705 设置超时时间失败!": the limits cannot be set.
inline constexpr std::string_view kTimeoutsFailed =
    "705 \xC9\xE8\xD6\xC3\xB3\xAC\xCA\xB1\xCA\xB1\xBC\xE4\xCA\xA7\xB0\xDC!";
// "707 设置代理凭证失败!": server or proxy credentials cannot be set.
inline constexpr std::string_view kCredentialsFailed =
    "707 \xC9\xE8\xD6\xC3\xB4\xFA\xC0\xED\xC6\xBE\xD6\xA4\xCA\xA7\xB0\xDC!";
// "708 禁止自动设置Cookies失败!": the cookie option cannot be set.
inline constexpr std::string_view kCookieOptionFailed =
    "708 \xBD\xFB\xD6\xB9\xD7\xD4\xB6\xAF\xC9\xE8\xD6\xC3"
    "Cookies\xCA\xA7\xB0\xDC!";
// "709 重定向设置失败!": redirect following cannot be set.
inline constexpr std::string_view kRedirectOptionFailed =
    "709 \xD6\xD8\xB6\xA8\xCF\xF2\xC9\xE8\xD6\xC3\xCA\xA7\xB0\xDC!";
// "710 设置协议头失败!": the header block cannot be added.
inline constexpr std::string_view kHeadersFailed =
    "710 \xC9\xE8\xD6\xC3\xD0\xAD\xD2\xE9\xCD\xB7\xCA\xA7\xB0\xDC!";
// "711 发送请求失败!": resolve, connect, TLS validation or sending failed.
inline constexpr std::string_view kSendFailed =
    "711 \xB7\xA2\xCB\xCD\xC7\xEB\xC7\xF3\xCA\xA7\xB0\xDC!";
// "712 服务器未响应!": the request went out but no response came.
inline constexpr std::string_view kNoResponse =
    "712 \xB7\xFE\xCE\xF1\xC6\xF7\xCE\xB4\xCF\xEC\xD3\xA6!";
// "713 读取数据失败!": the body broke off while it was read.
inline constexpr std::string_view kReadFailed =
    "713 \xB6\xC1\xC8\xA1\xCA\xFD\xBE\xDD\xCA\xA7\xB0\xDC!";

// The numbered text of a transport outcome other than kOk; the empty text for
// kOk, where the status line says how the exchange ended.
//   FailureText(transport::Outcome::kSendFailed) == kSendFailed
inline std::string_view FailureText(transport::Outcome outcome) {
  switch (outcome) {
    case transport::Outcome::kOk: return {};
    case transport::Outcome::kSessionFailed: return kSessionFailed;
    case transport::Outcome::kTimeoutsFailed: return kTimeoutsFailed;
    case transport::Outcome::kConnectionFailed: return kConnectionFailed;
    case transport::Outcome::kRequestFailed: return kRequestFailed;
    case transport::Outcome::kCredentialsFailed: return kCredentialsFailed;
    case transport::Outcome::kCookieOptionFailed: return kCookieOptionFailed;
    case transport::Outcome::kRedirectOptionFailed: return kRedirectOptionFailed;
    case transport::Outcome::kHeadersFailed: return kHeadersFailed;
    case transport::Outcome::kSendFailed: return kSendFailed;
    case transport::Outcome::kNoResponse: return kNoResponse;
    case transport::Outcome::kReadFailed: return kReadFailed;
  }
  return {};
}

// True when `status_text` is one of the numbered failure texts above, not a
// status line's "200 OK" or "404 Not Found".
inline bool IsFailureText(std::string_view status_text) {
  for (std::string_view failure :
       {kNoTransport, kBadUrl, kSessionFailed, kConnectionFailed, kRequestFailed, kTimeoutsFailed,
        kCredentialsFailed, kCookieOptionFailed, kRedirectOptionFailed, kHeadersFailed,
        kSendFailed, kNoResponse, kReadFailed}) {
    if (status_text == failure) return true;
  }
  return false;
}

}  // namespace ferrowick::http::status
