/*
 * Starts a program with posix_spawn and gathers its two output streams on one reader thread each,
 * so that neither stream fills up and blocks the child. The readers append under a shared mutex,
 * which lets Out() and Err() be called while the child runs. Wait() reaps the child and then joins
 * the readers, so text fetched after it is complete; RunChild() depends on that order.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace ferrowick::testing {
namespace {

std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// An inherited variable that set_env names is dropped first, so it appears once: PATH=/a inherited
// and "PATH=/b" in set_env leave only PATH=/b. A name in both lists ends up set, as set_env is
// appended last.
std::vector<std::string> Environment(const ChildOptions& options) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string name = NameOf(*entry);
    bool dropped = false;
    for (const std::string& unset : options.unset_env) dropped = dropped || unset == name;
    for (const std::string& set : options.set_env) dropped = dropped || NameOf(set) == name;
    if (!dropped) env.emplace_back(*entry);
  }
  for (const std::string& set : options.set_env) env.push_back(set);
  return env;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const ChildOptions& options) {
  int out_pipe[2];
  int err_pipe[2];
  // Close-on-exec keeps these descriptors out of every spawned program; the child gets only the
  // duplicates made below, which do not carry the flag.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return;
  }
  if (options.stderr_on_terminal) {
    int controller = -1;
    int terminal = -1;
    if (::openpty(&controller, &terminal, nullptr, nullptr, nullptr) != 0) {
      ADD_FAILURE() << "openpty: " << std::strerror(errno);
      return;
    }
    ::fcntl(controller, F_SETFD, FD_CLOEXEC);
    ::fcntl(terminal, F_SETFD, FD_CLOEXEC);
    // The controller takes the place of the pipe's read end and the terminal that of its write
    // end, so the code below treats both cases alike.
    err_pipe[0] = controller;
    err_pipe[1] = terminal;
  } else if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  if (!options.working_directory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, options.working_directory.c_str());
  }
  // env and argv_text own the characters that envp and argv point into, so they must stay
  // unchanged until posix_spawn returns. A null pointer ends each array.
  std::vector<std::string> env = Environment(options);
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_text = {program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // posix_spawn returns the error number itself, so the message uses that and not errno.
  if (spawned != 0) {
    pid_ = -1;
    ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(spawned);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    return;
  }
  // Each reader owns its descriptor from here on and closes it. It sees the end only when no write
  // end is left open, which is why the parent closed its own copies above.
  out_reader_ = std::thread([this, fd = out_pipe[0]] { Read(fd, &out_); });
  err_reader_ = std::thread([this, fd = err_pipe[0]] { Read(fd, &err_); });
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !waited_) {
    ::kill(pid_, SIGKILL);
    Wait();
  }
  if (out_reader_.joinable()) out_reader_.join();
  if (err_reader_.joinable()) err_reader_.join();
}

void ChildProcess::Read(int fd, std::string* into) {
  char buffer[65536];
  for (;;) {
    // Read without the lock, so Out() and Err() never wait for a silent child.
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // end, or EIO once a terminal's last writer has gone
    std::lock_guard lock(mutex_);
    into->append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
}

std::string ChildProcess::Out() {
  std::lock_guard lock(mutex_);
  return out_;
}

std::string ChildProcess::Err() {
  std::lock_guard lock(mutex_);
  return err_;
}

void ChildProcess::Signal(int signal) {
  // Once the child is reaped its pid may belong to another process, so nothing is sent then.
  if (pid_ > 0 && !waited_) ::kill(pid_, signal);
}

int ChildProcess::Wait() {
  if (pid_ <= 0) return -1;
  if (!waited_) {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    waited_ = true;
    // An exit with 3 gives 3, a death by SIGKILL gives -9. Later calls return this stored value
    // without waiting again.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    if (out_reader_.joinable()) out_reader_.join();
    if (err_reader_.joinable()) err_reader_.join();
  }
  return status_;
}

ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     const ChildOptions& options) {
  ChildProcess child(program, args, options);
  const int status = child.Wait();
  return {status, child.Out(), child.Err()};
}

}  // namespace ferrowick::testing
