// Writing a file the program owns as one whole: the account file and the
// run-log file both go through here, so every file the program writes is
// either the old one or the new one on disk, never a part of either.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace ferrowick::files {

// Replaces `file` with `content`, its bytes unchanged. The bytes go to a new
// temporary file beside it (same folder, so the rename stays on one file
// system), created with mode 0600 (owner read and write only), flushed to
// disk (fsync) and then renamed over `file`, which therefore ends up with mode
// 0600 too. A reader, or a second writer, sees the previous file or the new
// one whole. On any failure (a full disk, a folder that cannot be written,
// `file` naming a folder) `file` is left exactly as it was, the temporary file
// is removed, and the reason is returned; an empty error code means success.
//   ReplaceWholeFile(dir / "user.ini", "[a]\r\nb=1\r\n")  // {} on success
std::error_code ReplaceWholeFile(const std::filesystem::path& file, std::string_view content);

// The bytes of `file`, read whole; nullopt when it is no regular file (a
// folder, a FIFO, which is never opened, so nothing waits for a writer) or
// cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

}  // namespace ferrowick::files
