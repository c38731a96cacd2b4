/*
 * Binds a free loopback port first and serves on a separate thread afterwards, so the port is
 * known before the loop starts and Url() is usable once Start() has returned true.
 */
#include "support/http_server.h"

#include <chrono>

namespace ferrowick::testing {

HttpServer::HttpServer() : server_(std::make_unique<httplib::Server>()) {}

HttpServer::HttpServer(const std::string& cert_file, const std::string& key_file)
    : server_(std::make_unique<httplib::SSLServer>(cert_file.c_str(), key_file.c_str())),
      secure_(true) {}

HttpServer::~HttpServer() {
  // The thread exists only after a successful bind, so a server that never started skips stop().
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

bool HttpServer::Start() {
  if (!server_->is_valid()) return false;
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) return false;
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() only works once the loop runs, so wait for it.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

std::string HttpServer::Url(std::string_view path) const {
  return std::string(secure_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) +
         std::string(path);
}

}  // namespace ferrowick::testing
