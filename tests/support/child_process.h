// A program run as a child process, for tests of whole programs: its standard
// output and standard error are read into memory as they come (or standard
// error goes to a terminal of its own, a pseudo-terminal the test reads), its
// standard input is /dev/null, and its environment is the test's own with
// some variables set or removed.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ferrowick::testing {

struct ChildOptions {
  std::vector<std::string> set_env;    // "NAME=value" entries, added or replacing
  std::vector<std::string> unset_env;  // names removed
  std::string working_directory;       // empty: the test's own
  bool stderr_on_terminal = false;     // standard error is a pseudo-terminal
};

class ChildProcess {
 public:
  // Starts `program` with `args` (argv[1] …). A program that cannot be
  // started fails the test and leaves Wait() at -1.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const ChildOptions& options = {});
  ~ChildProcess();  // kills a child still running and waits for it
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // What the child wrote so far.
  std::string Out();
  std::string Err();
  void Signal(int signal);
  // Waits for the end: the exit status, or minus the signal that killed it
  // (so that a kill never passes for an exit status).
  int Wait();

 private:
  void Read(int fd, std::string* into);

  pid_t pid_ = -1;
  int status_ = -1;
  bool waited_ = false;
  std::mutex mutex_;
  std::string out_;
  std::string err_;
  std::thread out_reader_;
  std::thread err_reader_;
};

struct ChildResult {
  int status;
  std::string out;
  std::string err;
};

// Runs the program to its end.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     const ChildOptions& options = {});

}  // namespace ferrowick::testing
