// An in-process cpp-httplib server on 127.0.0.1 (port 0), plain or HTTPS, for
// tests that need real routes rather than exact bytes. Add routes through
// server(), then Start(); the destructor stops it and waits for its thread.
//
//   HttpServer server;
//   server.server().Get("/page", [](const httplib::Request&, httplib::Response& res) {
//     res.set_content("hello", "text/html");
//   });
//   server.Start();
//   ... request server.Url("/page") ...
#pragma once

#include <httplib.h>

#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace ferrowick::testing {

class HttpServer {
 public:
  // A plain HTTP server.
  HttpServer();
  // An HTTPS server with the PEM certificate and key files given.
  HttpServer(const std::string& cert_file, const std::string& key_file);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  httplib::Server& server() { return *server_; }

  // Binds 127.0.0.1 on a free port and serves on a thread of its own; returns
  // once the server accepts requests. False when it cannot bind.
  bool Start();

  int port() const { return port_; }
  // "http://127.0.0.1:<port><path>" (https for an HTTPS server).
  std::string Url(std::string_view path = "/") const;

 private:
  std::unique_ptr<httplib::Server> server_;
  bool secure_ = false;
  int port_ = -1;
  std::thread thread_;
};

}  // namespace ferrowick::testing
