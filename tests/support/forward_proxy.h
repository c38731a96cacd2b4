// A forward HTTP proxy on 127.0.0.1 (port 0) for tests of the proxy
// parameters: it records each request it receives exactly (an absolute-form
// request line, Proxy-Authorization, a CONNECT for https), passes plain
// requests on to their origin with the Proxy-* lines left out, and tunnels a
// CONNECT. Header-only.
#pragma once

#include <netdb.h>

#include <string>

#include "support/raw_server.h"

namespace ferrowick::testing {

// RawServer reads and records each request and calls Handle on that connection's thread. Handle
// dials the origin and passes both sockets to Relay, which runs until one side ends.
class ForwardProxy {
 public:
  ForwardProxy()
      : server_([](const RecordedRequest& request, RawConnection& client) {
          Handle(request, client);
        }) {}

  std::string HostPort() const { return server_.HostPort(); }
  std::vector<RecordedRequest> Requests() const { return server_.Requests(); }

 private:
  // "host:port" into a connected socket; -1 when that fails.
  static int Dial(const std::string& authority) {
    const std::size_t colon = authority.rfind(':');
    if (colon == std::string::npos) return -1;
    const std::string host = authority.substr(0, colon);
    const std::string port = authority.substr(colon + 1);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // The hints limit the lookup to IPv4, and only the first address found is tried.
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const bool ok = ::connect(fd, found->ai_addr, found->ai_addrlen) == 0;
    ::freeaddrinfo(found);
    if (!ok) {
      ::close(fd);
      return -1;
    }
    return fd;
  }

  // Copies bytes both ways until either side closes.
  static void Relay(RawConnection& client, int target) {
    char buffer[65536];
    for (;;) {
      pollfd fds[2] = {{client.fd(), POLLIN, 0}, {target, POLLIN, 0}};
      const int ready = ::poll(fds, 2, 100);
      if (ready < 0) break;
      if (ready == 0) {
        // After 100 ms without traffic this asks, without waiting, whether the server is stopping;
        // otherwise an idle tunnel would hold up the server's destructor, which joins this thread.
        if (!client.Sleep(0)) break;
        continue;
      }
      bool done = false;
      for (int i = 0; i < 2 && !done; ++i) {
        // A hang-up or error counts as readable, so that recv reports it and ends the loop;
        // skipped, it would make poll return at once over and over.
        if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        const ssize_t got = ::recv(fds[i].fd, buffer, sizeof(buffer), 0);
        if (got <= 0) {
          done = true;
          break;
        }
        const int to = i == 0 ? target : client.fd();
        done = ::send(to, buffer, static_cast<size_t>(got), MSG_NOSIGNAL) != got;
      }
      if (done) break;
    }
    ::close(target);
    // Closing the client also ends RawServer's loop for this connection, so it reads no further
    // request from it.
    client.Close();
  }

  static void Handle(const RecordedRequest& request, RawConnection& client) {
    const std::size_t space = request.request_line.find(' ');
    const std::size_t second = request.request_line.find(' ', space + 1);
    const std::string method = request.request_line.substr(0, space);
    const std::string target = request.request_line.substr(space + 1, second - space - 1);
    if (method == "CONNECT") {
      const int fd = Dial(target);
      if (fd < 0) {
        client.Send(HttpResponse(502, "Bad Gateway"));
        client.Close();
        return;
      }
      // This must go out before any relayed byte: the client waits for it before it starts to talk
      // to the origin.
      client.Send("HTTP/1.1 200 Connection established\r\n\r\n");
      Relay(client, fd);
      return;
    }
    // "http://host:port/path" -> dial host:port, send "/path".
    const std::string prefix = "http://";
    if (target.rfind(prefix, 0) != 0) {
      client.Send(HttpResponse(400, "Bad Request"));
      client.Close();
      return;
    }
    const std::size_t path_at = target.find('/', prefix.size());
    const std::string authority = target.substr(prefix.size(), path_at - prefix.size());
    const std::string path = path_at == std::string::npos ? "/" : target.substr(path_at);
    const int fd = Dial(authority);
    if (fd < 0) {
      client.Send(HttpResponse(502, "Bad Gateway"));
      client.Close();
      return;
    }
    std::string forwarded = method + " " + path + request.request_line.substr(second) + "\r\n";
    for (const std::string& line : request.header_lines) {
      if (line.rfind("Proxy-", 0) == 0 || line.rfind("Connection:", 0) == 0) continue;
      forwarded += line + "\r\n";
    }
    // Asked to close, the origin ends the connection after its answer, and that end is what stops
    // Relay.
    forwarded += "Connection: close\r\n\r\n" + request.body;
    ::send(fd, forwarded.data(), forwarded.size(), MSG_NOSIGNAL);
    Relay(client, fd);
  }

  RawServer server_;
};

}  // namespace ferrowick::testing
