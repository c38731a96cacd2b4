#include "app/vnc_listener.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

namespace ferrowick::app {
namespace {

constexpr int kDefaultVncPort = 5900;  // Qt's own default
constexpr char kLoopback[] = "127.0.0.1";

struct VncPlace {
  std::string address = kLoopback;
  int port = kDefaultVncPort;
};

std::vector<std::string> SplitOn(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
  return parts;
}

// The address and port the entry `name` of `requested` ("vnc:size=…:port=…",
// a ";" list as Qt takes it) asks for.
VncPlace PlaceIn(const std::string& requested, const std::string& name) {
  VncPlace place;
  for (const std::string& entry : SplitOn(requested, ';')) {
    const std::vector<std::string> parts = SplitOn(entry, ':');
    if (parts.empty() || parts[0] != name) continue;
    for (std::size_t i = 1; i < parts.size(); ++i) {
      if (parts[i].rfind("addr=", 0) == 0) place.address = parts[i].substr(5);
      if (parts[i].rfind("port=", 0) == 0) place.port = std::atoi(parts[i].c_str() + 5);
    }
    break;
  }
  return place;
}

// True when `fd` is a TCP socket listening on every address (IPv4 or IPv6)
// at `port`.
bool ListensEverywhereOn(int fd, int port) {
  int listening = 0;
  socklen_t size = sizeof listening;
  if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || listening == 0) {
    return false;
  }
  sockaddr_storage local{};
  socklen_t length = sizeof local;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return false;
  if (local.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&local);
    return ntohs(v4->sin_port) == port && v4->sin_addr.s_addr == htonl(INADDR_ANY);
  }
  if (local.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&local);
    return ntohs(v6->sin6_port) == port && IN6_IS_ADDR_UNSPECIFIED(&v6->sin6_addr);
  }
  return false;
}

// This process's descriptors that listen everywhere on `port`.
std::vector<int> ListenersOn(int port) {
  std::vector<int> found;
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) return found;
  const int own = dirfd(folder);
  while (const dirent* entry = readdir(folder)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == own) continue;
    if (ListensEverywhereOn(static_cast<int>(fd), port)) found.push_back(static_cast<int>(fd));
  }
  closedir(folder);
  return found;
}

// Makes `fd` listen on `address`:`port` instead. The new socket cannot bind
// while the old one holds the port, so it first takes the old one's place
// under the same descriptor (which closes the old socket and frees the
// port), keeping the descriptor's flags; Qt's watch on the descriptor then
// serves the new listener. Empty on success, else the reason.
std::string MoveListener(int fd, const in_addr& address, int port) {
  const int status_flags = fcntl(fd, F_GETFL);
  const int fresh = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fresh < 0) return std::strerror(errno);
  const int one = 1;
  setsockopt(fresh, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (dup2(fresh, fd) < 0) {
    const int error = errno;
    close(fresh);
    return std::strerror(error);
  }
  close(fresh);
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  if (status_flags >= 0) fcntl(fd, F_SETFL, status_flags);
  sockaddr_in place{};
  place.sin_family = AF_INET;
  place.sin_addr = address;
  place.sin_port = htons(static_cast<uint16_t>(port));
  if (bind(fd, reinterpret_cast<sockaddr*>(&place), sizeof place) != 0 ||
      listen(fd, SOMAXCONN) != 0) {
    return std::strerror(errno);
  }
  return {};
}

}  // namespace

std::string RequestedPlatform(int argc, char** argv) {
  std::string requested;
  if (const char* variable = std::getenv("QT_QPA_PLATFORM")) requested = variable;
  std::string from_arguments;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "-platform" || argument == "--platform") from_arguments = argv[++i];
  }
  return from_arguments.empty() ? requested : from_arguments;
}

bool BindVncListener(const std::string& requested) {
  const std::string name = QGuiApplication::platformName().toStdString();
  if (name != "vnc") return true;
  VncPlace place = PlaceIn(requested, name);
  in_addr address{};
  if (inet_pton(AF_INET, place.address.c_str(), &address) != 1) {
    std::fprintf(stderr, "ferrowick: vnc addr=%s is no IPv4 address; using %s\n",
                 place.address.c_str(), kLoopback);
    place.address = kLoopback;
    inet_pton(AF_INET, kLoopback, &address);
  }
  if (address.s_addr == htonl(INADDR_ANY)) return true;  // every interface, as asked
  // The platform starts its server from a queued call: run it now, before
  // the window is shown and any connection is taken.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  for (int fd : ListenersOn(place.port)) {
    const std::string failure = MoveListener(fd, address, place.port);
    if (!failure.empty()) {
      std::fprintf(stderr, "ferrowick: the VNC server cannot listen on %s:%d: %s\n",
                   place.address.c_str(), place.port, failure.c_str());
      return false;
    }
    std::fprintf(stderr, "ferrowick: the VNC server listens on %s:%d only\n", place.address.c_str(),
                 place.port);
  }
  return true;
}

}  // namespace ferrowick::app
