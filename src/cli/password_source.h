// Where a headless run takes the blog password from when the account file
// holds none: a password file that only its owner can read, or the
// environment variable FERROWICK_PASSWORD. Never from the command line, so
// it never shows in the process list.
#pragma once

#include <filesystem>
#include <string_view>
#include <optional>
#include <string>

#include "text/text.h"

namespace ferrowick::cli {

inline constexpr char kPasswordVariable[] = "FERROWICK_PASSWORD";

struct PasswordResult {
  std::optional<text::Text> password;  // nullopt: this source gave none
  std::string problem;                 // a one-line reason when it was refused
};

// The first line of `file` (without its line end), as Text from UTF-8.
// Refused, with the reason, when the file cannot be opened, is no regular
// file (a FIFO or a device is opened without waiting and refused unread),
// its mode gives any access to group or others (the file is then not read
// at all), or its first line is empty.
// `what` names the file in those reasons ("password file", "API key file").
PasswordResult ReadPasswordFile(const std::filesystem::path& file,
                                std::string_view what = "password file");

// The value of FERROWICK_PASSWORD as Text from UTF-8, removed from the
// environment once read so that no process started later inherits it, and
// its bytes in the process's environment block overwritten so that
// /proc/PID/environ no longer shows it; nullopt when it is unset or empty.
// The value is kept for the process once taken, and each call gives it.
std::optional<text::Text> TakePasswordVariable();

// Takes FERROWICK_PASSWORD out of the environment at the start of the
// program, whatever the run later reads the password from, and keeps it for
// TakePasswordVariable.
void SealPasswordVariable();

}  // namespace ferrowick::cli
