// A raw HTTP/1.1 test server on 127.0.0.1 (port 0) that records every request
// exactly as it arrived (request line, header lines in order, body bytes) and
// lets each test script its answer byte for byte: send exact bytes, stall,
// trickle, or drop the connection. Header-only, so benchmarks can use it too.
//
//   RawServer server([](const RecordedRequest& request, RawConnection& connection) {
//     connection.Send(HttpResponse(200, "OK", {"Set-Cookie: a=1"}, "body"));
//   });
//   ... request server.Url("/page") ...
//   EXPECT_EQ(server.Requests().at(0).request_line, "GET /page HTTP/1.1");
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ferrowick::testing {

// One request as it came off the socket.
struct RecordedRequest {
  std::string raw;                        // every byte: head, blank line, body
  std::string request_line;               // "GET /a?b=1 HTTP/1.1"
  std::vector<std::string> header_lines;  // in order, without CR LF
  std::string body;                       // Content-Length bytes after the head

  // The value of the first header of that name (ASCII letters without case),
  // spaces after the colon left out; empty when there is none.
  std::string Header(std::string_view name) const {
    for (const std::string& line : header_lines) {
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos || colon != name.size()) continue;
      bool same = true;
      for (std::size_t i = 0; i < colon && same; ++i) {
        same = std::tolower(static_cast<unsigned char>(line[i])) ==
               std::tolower(static_cast<unsigned char>(name[i]));
      }
      if (!same) continue;
      std::size_t start = colon + 1;
      while (start < line.size() && line[start] == ' ') ++start;
      return line.substr(start);
    }
    return {};
  }

  // The names of the header lines, in order.
  std::vector<std::string> HeaderNames() const {
    std::vector<std::string> names;
    for (const std::string& line : header_lines) names.push_back(line.substr(0, line.find(':')));
    return names;
  }
};

// "HTTP/1.1 <status> <reason>", the header lines, Content-Length of the body
// (unless a header line already names Content-Length or Transfer-Encoding),
// the blank line and the body.
inline std::string HttpResponse(int status, std::string_view reason,
                                std::initializer_list<std::string_view> headers = {},
                                std::string_view body = {}) {
  std::string response = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  bool has_length = false;
  for (std::string_view line : headers) {
    response.append(line);
    response += "\r\n";
    const std::string_view name = line.substr(0, line.find(':'));
    has_length = has_length || name == "Content-Length" || name == "Transfer-Encoding";
  }
  if (!has_length) response += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  response += "\r\n";
  response.append(body);
  return response;
}

class RawServer;

// The server's side of one connection, handed to the handler.
class RawConnection {
 public:
  RawConnection(int fd, RawServer* server) : fd_(fd), server_(server) {}

  // Sends every byte; false when the peer has gone or the connection closed.
  bool Send(std::string_view bytes) {
    while (!bytes.empty() && fd_ >= 0) {
      const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return fd_ >= 0;
  }

  // Waits `ms` milliseconds; returns false at once when the server stops.
  inline bool Sleep(int ms);

  // Sends `bytes` one at a time, `gap_ms` apart; false when cut short.
  bool Trickle(std::string_view bytes, int gap_ms) {
    for (char c : bytes) {
      if (!Send(std::string_view(&c, 1)) || !Sleep(gap_ms)) return false;
    }
    return true;
  }

  // Ends the connection now; the client sees the stream end.
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  // Ends the connection with a reset instead of an orderly close.
  void Reset() {
    if (fd_ < 0) return;
    linger no_linger{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &no_linger, sizeof(no_linger));
    Close();
  }

  bool open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // Reads whatever the peer sends next (up to 64 KB) within `ms`; empty when
  // nothing came or the peer closed.
  inline std::string ReadSome(int ms);

 private:
  int fd_;
  RawServer* server_;
};

class RawServer {
 public:
  using Handler = std::function<void(const RecordedRequest&, RawConnection&)>;

  // Starts listening at once; every request on every connection goes to
  // `handler`, one connection per thread. A connection stays open for the next
  // request until the handler closes it or the peer does.
  explicit RawServer(Handler handler) : handler_(std::move(handler)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listen_fd_, 64) != 0) {
      std::abort();
    }
    socklen_t length = sizeof(address);
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    accept_thread_ = std::thread([this] { AcceptLoop(); });
  }

  // An answer of fixed bytes to every request.
  static Handler Reply(std::string bytes) {
    return [bytes = std::move(bytes)](const RecordedRequest&, RawConnection& connection) {
      connection.Send(bytes);
    };
  }

  // Stops: wakes every waiting handler, closes every connection and joins.
  ~RawServer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    accept_thread_.join();
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      threads.swap(threads_);
    }
    for (std::thread& thread : threads) thread.join();
    ::close(listen_fd_);
  }

  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  int port() const { return port_; }
  std::string Url(std::string_view path = "/") const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }
  // "127.0.0.1:<port>", the form a proxy parameter takes.
  std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }

  // Every request recorded so far, in arrival order.
  std::vector<RecordedRequest> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  // Connections accepted so far.
  int connections() const { return connections_.load(); }

  // Waits up to `ms` for the server to stop; false when it stops.
  bool Sleep(int ms) {
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
  }

  bool stopping() const {
    std::lock_guard lock(mutex_);
    return stopping_;
  }

 private:
  void AcceptLoop() {
    while (!stopping()) {
      pollfd poll_fd{listen_fd_, POLLIN, 0};
      if (::poll(&poll_fd, 1, 20) <= 0) continue;
      const int fd = ::accept(listen_fd_, nullptr, nullptr);
      if (fd < 0) continue;
      ++connections_;
      std::lock_guard lock(mutex_);
      threads_.emplace_back([this, fd] { Serve(fd); });
    }
  }

  // Reads up to 64 KB within `ms`, polling so a stop is seen; "" at the end.
  std::string Read(int fd, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stopping() && std::chrono::steady_clock::now() < deadline) {
      pollfd poll_fd{fd, POLLIN, 0};
      if (::poll(&poll_fd, 1, 20) <= 0) continue;
      char buffer[65536];
      const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
      if (got <= 0) return {};
      return std::string(buffer, static_cast<std::size_t>(got));
    }
    return {};
  }

  friend class RawConnection;

  void Serve(int fd) {
    RawConnection connection(fd, this);
    std::string pending;
    while (connection.open() && !stopping()) {
      std::size_t head_end;
      while ((head_end = pending.find("\r\n\r\n")) == std::string::npos) {
        std::string more = Read(fd, 10000);
        if (more.empty()) {
          connection.Close();
          return;
        }
        pending += more;
      }
      RecordedRequest request;
      const std::string head = pending.substr(0, head_end);
      std::size_t line_start = 0;
      bool first = true;
      while (line_start <= head.size()) {
        std::size_t line_end = head.find("\r\n", line_start);
        if (line_end == std::string::npos) line_end = head.size();
        std::string line = head.substr(line_start, line_end - line_start);
        if (first) {
          request.request_line = std::move(line);
          first = false;
        } else {
          request.header_lines.push_back(std::move(line));
        }
        line_start = line_end + 2;
      }
      const std::size_t body_length =
          std::strtoull(request.Header("Content-Length").c_str(), nullptr, 10);
      std::size_t total = head_end + 4 + body_length;
      while (pending.size() < total) {
        std::string more = Read(fd, 10000);
        if (more.empty()) break;
        pending += more;
      }
      total = std::min(total, pending.size());
      request.raw = pending.substr(0, total);
      request.body = request.raw.substr(head_end + 4);
      pending.erase(0, total);
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
      }
      handler_(request, connection);
    }
    connection.Close();
  }

  Handler handler_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::vector<RecordedRequest> requests_;
  std::vector<std::thread> threads_;
  std::thread accept_thread_;
};

inline bool RawConnection::Sleep(int ms) { return server_->Sleep(ms); }

inline std::string RawConnection::ReadSome(int ms) {
  return fd_ < 0 ? std::string() : server_->Read(fd_, ms);
}

}  // namespace ferrowick::testing
