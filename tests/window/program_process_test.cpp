// The built ferrowick program run as a child process: --help and --version
// answered without any display, and Qt's vnc platform served on loopback
// unless the platform's addr= option asks for every interface.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/closed_port.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace ferrowick::app::testing {
namespace {

using ferrowick::testing::ChildOptions;
using ferrowick::testing::ChildProcess;
using ferrowick::testing::RunChild;
using ferrowick::testing::TempDir;

const std::string kProgram = FERROWICK_PROGRAM;

// What QCommandLineParser prints for the program's options.
std::string HelpText() {
  return "Usage: " + kProgram +
         " [options]\n"
         "Ferrowick\n"
         "\n"
         "Options:\n"
         "  -h, --help     Displays help on commandline options.\n"
         "  --help-all     Displays help including Qt specific options.\n"
         "  -v, --version  Displays version information.\n"
         "  --dir <DIR>    Keep the account file and the run log in DIR.\n";
}

TEST(ProgramProcess, HelpAndVersionNeedNoDisplay) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const std::string version = std::string("ferrowick ") + FERROWICK_VERSION + "\n";
  const std::vector<Case> cases = {{{"--version"}, version},
                                   {{"-v"}, version},
                                   {{"--help"}, HelpText()},
                                   {{"-h"}, HelpText()},
                                   {{"--dir", "/nonexistent/x", "--help"}, HelpText()}};
  // xcb without a display makes the platform abort at start; no platform
  // named lets Qt pick one, which here is xcb too.
  for (const bool xcb : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.args.back() + (xcb ? " with QT_QPA_PLATFORM=xcb" : " with no platform set"));
      ChildOptions options;
      options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
      if (xcb) {
        options.set_env = {"QT_QPA_PLATFORM=xcb"};
      } else {
        options.unset_env.push_back("QT_QPA_PLATFORM");
      }
      const ferrowick::testing::ChildResult result = RunChild(kProgram, c.args, options);
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(result.out, c.out);
    }
  }
}

// The socket inodes the process `pid` holds open.
std::set<std::string> SocketInodes(pid_t pid) {
  std::set<std::string> inodes;
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* fds = opendir(folder.c_str());
  if (fds == nullptr) return inodes;
  while (const dirent* entry = readdir(fds)) {
    char target[256];
    const std::string link = folder + "/" + entry->d_name;
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) continue;
    const std::string text(target, static_cast<std::size_t>(length));
    if (text.rfind("socket:[", 0) == 0) inodes.insert(text.substr(8, text.size() - 9));
  }
  closedir(fds);
  return inodes;
}

// The local addresses ("127.0.0.1", "0.0.0.0", "::") on which the process
// `pid` listens at TCP `port`, read from the kernel's socket tables.
std::set<std::string> ListeningAddresses(pid_t pid, int port) {
  const std::set<std::string> inodes = SocketInodes(pid);
  std::set<std::string> addresses;
  for (const bool v6 : {false, true}) {
    std::ifstream table(v6 ? "/proc/net/tcp6" : "/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the column names
    while (std::getline(table, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
          timeout >> inode;
      if (state != "0A" || inodes.count(inode) == 0) continue;  // 0A: listening
      const std::size_t colon = local.find(':');
      if (std::stoi(local.substr(colon + 1), nullptr, 16) != port) continue;
      const std::string hex = local.substr(0, colon);
      // The address as the kernel keeps it: 32-bit words in host order.
      unsigned char bytes[16] = {};
      for (std::size_t word = 0; word < hex.size() / 8; ++word) {
        const uint32_t value =
            static_cast<uint32_t>(std::stoul(hex.substr(word * 8, 8), nullptr, 16));
        std::memcpy(bytes + word * 4, &value, 4);
      }
      char text[INET6_ADDRSTRLEN] = {};
      inet_ntop(v6 ? AF_INET6 : AF_INET, bytes, text, sizeof text);
      addresses.insert(text);
    }
  }
  return addresses;
}

// The first bytes a server on 127.0.0.1:`port` sends to a new connection.
std::string Greeting(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  std::string greeting;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    char bytes[12];
    std::size_t got = 0;
    while (got < sizeof bytes) {
      const ssize_t n = read(fd, bytes + got, sizeof bytes - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    greeting.assign(bytes, got);
  }
  close(fd);
  return greeting;
}

TEST(ProgramProcess, TheVncPlatformListensOnLoopbackUnlessAskedForEveryInterface) {
  struct Case {
    const char* options;  // the vnc platform's options before port=
    std::set<std::string> addresses;
  };
  for (const Case& c : std::vector<Case>{{"vnc:", {"127.0.0.1"}},
                                         {"vnc:addr=127.0.0.1:", {"127.0.0.1"}},
                                         {"vnc:addr=0.0.0.0:", {"::"}}}) {
    SCOPED_TRACE(c.options);
    TempDir dir;
    const int port = ferrowick::testing::ClosedPort();
    ChildOptions options;
    options.set_env = {std::string("QT_QPA_PLATFORM=") + c.options +
                       "port=" + std::to_string(port)};
    ChildProcess program(kProgram, {"--dir", dir.path().string()}, options);
    ASSERT_TRUE(ferrowick::testing::WaitUntil(
        [&] { return ListeningAddresses(program.pid(), port) == c.addresses; },
        std::chrono::seconds(60)))
        << program.Err();
    // Qt's own server answers on the listener, wherever it was moved.
    EXPECT_EQ(Greeting(port), "RFB 003.003\n");
    EXPECT_EQ(ListeningAddresses(program.pid(), port), c.addresses);
  }
}

}  // namespace
}  // namespace ferrowick::app::testing
