// A plain HTTP client for the demo blog tests, apart from the program's own
// clients: it keeps the cookies the blog sets, as a browser would, and never
// follows redirects.
#pragma once

#include <httplib.h>

#include <map>
#include <string>
#include <string_view>

namespace ferrowick::publish::testing {

class BlogClient {
 public:
  explicit BlogClient(int port) : client_("127.0.0.1", port) {}

  httplib::Result Get(const std::string& path) {
    return Keep(client_.Get(path.c_str(), CookieHeaders()));
  }
  httplib::Result Post(const std::string& path, const std::string& body,
                       const std::string& content_type) {
    return Keep(client_.Post(path.c_str(), CookieHeaders(), body, content_type.c_str()));
  }

  // The value of the cookie the blog set whose name starts with `prefix`.
  std::string Cookie(std::string_view prefix) const {
    for (const auto& [name, value] : cookies_) {
      if (name.rfind(prefix, 0) == 0) return value;
    }
    return {};
  }
  std::map<std::string, std::string>& cookies() { return cookies_; }

 private:
  httplib::Headers CookieHeaders() const {
    std::string header;
    for (const auto& [name, value] : cookies_) {
      if (!header.empty()) header += "; ";
      header += name + "=" + value;
    }
    if (header.empty()) return {};
    return {{"Cookie", header}};
  }

  httplib::Result Keep(httplib::Result result) {
    if (!result) return result;
    for (size_t i = 0; i < result->get_header_value_count("Set-Cookie"); ++i) {
      std::string line = result->get_header_value("Set-Cookie", i);
      std::string pair = line.substr(0, line.find(';'));
      const size_t equals = pair.find('=');
      if (equals != std::string::npos) cookies_[pair.substr(0, equals)] = pair.substr(equals + 1);
    }
    return result;
  }

  httplib::Client client_;
  std::map<std::string, std::string> cookies_;
};

// A multipart body as a browser sends it: CR LF line ends, the fields in the
// order given.
inline std::string MultipartBody(
    std::string_view boundary, std::initializer_list<std::pair<std::string, std::string>> fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    body += "--" + std::string(boundary) + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n";
    body += value + "\r\n";
  }
  body += "--" + std::string(boundary) + "--\r\n";
  return body;
}

}  // namespace ferrowick::publish::testing
