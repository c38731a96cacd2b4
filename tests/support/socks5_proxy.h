// A SOCKS5 proxy on 127.0.0.1 (port 0) for tests of the scrape's proxy rule:
// it records each connection's offered methods, its user and password
// (RFC 1929, asked for when `want_password`), and the target of its CONNECT
// (an IPv4 address or a host name, as the client sent it), then connects to
// the target and relays bytes both ways. Header-only.
#pragma once

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ferrowick::testing {

struct SocksRecord {
  std::string user;
  std::string password;
  std::string target;    // "127.0.0.1:8080" or "localhost:8080"
  bool by_name = false;  // the client left the name for the proxy to resolve
};

class Socks5Proxy {
 public:
  explicit Socks5Proxy(bool want_password = false) : want_password_(want_password) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listen_fd_, 64) != 0) {
      std::abort();
    }
    socklen_t length = sizeof(address);
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
  }
  ~Socks5Proxy() {
    stopping_ = true;
    ::shutdown(listen_fd_, SHUT_RDWR);
    ::close(listen_fd_);
    acceptor_.join();
    for (std::thread& worker : workers_) worker.join();
  }
  Socks5Proxy(const Socks5Proxy&) = delete;
  Socks5Proxy& operator=(const Socks5Proxy&) = delete;

  std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }
  std::vector<SocksRecord> Records() const {
    std::lock_guard lock(mutex_);
    return records_;
  }

 private:
  static bool ReadExactly(int fd, void* into, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(into);
    while (size > 0) {
      const ssize_t got = ::recv(fd, bytes, size, 0);
      if (got <= 0) return false;
      bytes += got;
      size -= static_cast<std::size_t>(got);
    }
    return true;
  }
  static bool SendAll(int fd, const void* from, std::size_t size) {
    return ::send(fd, from, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
  }
  static std::string ReadString(int fd) {
    unsigned char length = 0;
    if (!ReadExactly(fd, &length, 1)) return {};
    std::string text(length, '\0');
    if (length > 0 && !ReadExactly(fd, text.data(), length)) return {};
    return text;
  }

  void Accept() {
    while (!stopping_) {
      const int fd = ::accept(listen_fd_, nullptr, nullptr);
      if (fd < 0) return;
      std::lock_guard lock(mutex_);
      workers_.emplace_back([this, fd] { Serve(fd); });
    }
  }

  void Serve(int fd) {
    SocksRecord record;
    const int target = Handshake(fd, record);
    if (target >= 0) Relay(fd, target);
    ::close(fd);
  }

  // The greeting, the password and the CONNECT; the connected target, or -1.
  int Handshake(int fd, SocksRecord& record) {
    unsigned char head[2];
    if (!ReadExactly(fd, head, 2) || head[0] != 5) return -1;
    std::vector<unsigned char> methods(head[1]);
    if (head[1] > 0 && !ReadExactly(fd, methods.data(), methods.size())) return -1;
    const unsigned char method = want_password_ ? 2 : 0;
    bool offered = false;
    for (unsigned char m : methods) offered = offered || m == method;
    const unsigned char choice[2] = {5, offered ? method : static_cast<unsigned char>(0xFF)};
    if (!SendAll(fd, choice, 2) || !offered) return -1;
    if (want_password_) {
      unsigned char version = 0;
      if (!ReadExactly(fd, &version, 1) || version != 1) return -1;
      record.user = ReadString(fd);
      record.password = ReadString(fd);
      const unsigned char ok[2] = {1, 0};
      if (!SendAll(fd, ok, 2)) return -1;
    }
    unsigned char request[4];
    if (!ReadExactly(fd, request, 4) || request[1] != 1) return -1;
    std::string host;
    if (request[3] == 1) {
      unsigned char ip[4];
      if (!ReadExactly(fd, ip, 4)) return -1;
      host = std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) +
             "." + std::to_string(ip[3]);
    } else if (request[3] == 3) {
      host = ReadString(fd);
      record.by_name = true;
    } else {
      return -1;
    }
    unsigned char port_bytes[2];
    if (!ReadExactly(fd, port_bytes, 2)) return -1;
    const int port = port_bytes[0] * 256 + port_bytes[1];
    record.target = host + ":" + std::to_string(port);
    {
      std::lock_guard lock(mutex_);
      records_.push_back(record);
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
    const int out = ::socket(AF_INET, SOCK_STREAM, 0);
    const bool connected = ::connect(out, found->ai_addr, found->ai_addrlen) == 0;
    ::freeaddrinfo(found);
    const unsigned char reply[10] = {
        5, static_cast<unsigned char>(connected ? 0 : 5), 0, 1, 0, 0, 0, 0, 0, 0};
    if (!connected || !SendAll(fd, reply, sizeof(reply))) {
      ::close(out);
      return -1;
    }
    return out;
  }

  void Relay(int client, int target) {
    char buffer[65536];
    while (!stopping_) {
      pollfd fds[2] = {{client, POLLIN, 0}, {target, POLLIN, 0}};
      const int ready = ::poll(fds, 2, 100);
      if (ready < 0) break;
      if (ready == 0) continue;
      bool done = false;
      for (int i = 0; i < 2 && !done; ++i) {
        if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        const ssize_t got = ::recv(fds[i].fd, buffer, sizeof(buffer), 0);
        if (got <= 0) {
          done = true;
          break;
        }
        done = !SendAll(i == 0 ? target : client, buffer, static_cast<std::size_t>(got));
      }
      if (done) break;
    }
    ::close(target);
  }

  const bool want_password_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::vector<SocksRecord> records_;
};

}  // namespace ferrowick::testing
