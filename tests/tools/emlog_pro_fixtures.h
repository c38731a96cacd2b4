// The REST API exchanges captured from a stock emlog pro 2.6.27 (the files
// under the emlog pro fixtures folder) and how the demo blog tests replay
// them: each captured request is sent byte for byte over a socket, and the
// answer's status line, the header lines the real blog sent and its body are
// compared with the capture.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <strings.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ferrowick::publish::testing {

// The captured blog's key: the requests carry it, so a demo blog replaying
// them has the same one.
constexpr char kFixtureApiKey[] = "5086b8098bdfa77ba90e528c0f47cbba";
// The captured blog's address, which its answers hold.
constexpr char kProFixtureSite[] = "http://127.0.0.1:18581";

inline std::string ProFixture(const std::string& name) {
  std::ifstream file(std::string(FERROWICK_EMLOG_PRO_FIXTURES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file) << "missing fixture " << name;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// An answer as it came off the socket.
struct RawAnswer {
  bool ok = false;
  std::string status_line;           // "HTTP/1.1 200 OK"
  std::vector<std::string> headers;  // "Name: value", in order
  std::string body;

  std::string Header(const std::string& name) const {
    for (const std::string& line : headers) {
      if (line.size() > name.size() && line[name.size()] == ':' &&
          strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
        return line.substr(name.size() + 2);
      }
    }
    return {};
  }
  int Status() const { return status_line.size() >= 12 ? std::atoi(status_line.c_str() + 9) : 0; }
};

// Sends `request` (every byte, as captured) to 127.0.0.1:`port` on a new
// connection and reads one answer, its body by its Content-Length.
inline RawAnswer SendRaw(int port, const std::string& request) {
  RawAnswer answer;
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return answer;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return answer;
  }
  for (size_t sent = 0; sent < request.size();) {
    const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  std::string received;
  size_t head_end = std::string::npos;
  size_t wanted = std::string::npos;
  char buffer[65536];
  while (wanted == std::string::npos || received.size() < wanted) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    received.append(buffer, static_cast<size_t>(n));
    if (head_end == std::string::npos &&
        (head_end = received.find("\r\n\r\n")) != std::string::npos) {
      std::istringstream head(received.substr(0, head_end));
      std::string line;
      std::getline(head, line);
      answer.status_line = line.substr(0, line.find_last_not_of('\r') + 1);
      while (std::getline(head, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        answer.headers.push_back(line);
      }
      wanted = head_end + 4 + std::strtoull(answer.Header("Content-Length").c_str(), nullptr, 10);
    }
  }
  ::close(fd);
  if (head_end == std::string::npos || received.size() < wanted) return answer;
  answer.body = received.substr(head_end + 4);
  answer.ok = true;
  return answer;
}

// The status line and the header lines of a captured header block must be
// in the answer with the same values; the lines that describe the capture's
// server and connection are skipped.
inline void ExpectProHeadersLike(const std::string& fixture_name, const RawAnswer& answer) {
  SCOPED_TRACE(fixture_name);
  std::istringstream block(ProFixture(fixture_name));
  std::string line;
  std::getline(block, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  EXPECT_EQ(answer.status_line, line);
  while (std::getline(block, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) break;
    const std::string name = line.substr(0, line.find(':'));
    if (name == "Host" || name == "Date" || name == "Connection" || name == "X-Powered-By")
      continue;
    EXPECT_EQ(answer.Header(name), line.substr(name.size() + 2)) << name;
  }
}

}  // namespace ferrowick::publish::testing
