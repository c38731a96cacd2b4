// Starts the ferrowick-demo-blog program for a test and reads what it prints
// at start; the program is ended when the test's handle goes.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace ferrowick::publish::testing {

// Starts the program with `arguments`; gives its process id and the lines it
// printed at start (up to `lines` of them).
struct Started {
  int pid = 0;
  std::vector<std::string> lines;
  std::FILE* output = nullptr;
  ~Started() {
    if (pid > 0) ::kill(pid, SIGTERM);
    if (output != nullptr) ::pclose(output);
  }
};

inline void StartProgram(const std::string& arguments, size_t lines, Started& started) {
  // The shell prints the program's process id; the program its address.
  started.output = ::popen(
      (std::string(FERROWICK_DEMO_BLOG_PROGRAM) + " " + arguments + " & echo pid $!").c_str(), "r");
  ASSERT_NE(started.output, nullptr);
  char line[256] = {};
  while (started.lines.size() < lines && std::fgets(line, sizeof line, started.output) != nullptr) {
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (text.starts_with("pid ")) {
      started.pid = std::atoi(text.c_str() + 4);
    } else {
      started.lines.push_back(text);
    }
  }
  ASSERT_GT(started.pid, 0);
  ASSERT_EQ(started.lines.size(), lines);
}

inline int PortOf(const std::string& announced) {
  const size_t at = announced.rfind("127.0.0.1:");
  return at == std::string::npos ? 0 : std::atoi(announced.c_str() + at + 10);
}

}  // namespace ferrowick::publish::testing
