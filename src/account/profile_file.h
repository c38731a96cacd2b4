// One value of an INI file read and written as Windows profile strings are:
// the file's bytes are Text (GB18030), section and key names match without
// ASCII case, and a write keeps every other line of the file as it was.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "text/text.h"

namespace ferrowick::account {

// The value of `key` in the first [section] that holds it, as a buffer of
// `buffer_size` bytes receives it: spaces and tabs around it removed, one pair
// of enclosing double or single quotes removed, at most buffer_size - 1 bytes.
// Empty when the file, the section or the key is missing.
//   "[账号]\r\n密码 = \"a----====b\"\r\n" gives a----====b for 账号 / 密码.
text::Text ReadProfileString(const std::filesystem::path& file, std::string_view section,
                             std::string_view key, std::size_t buffer_size);

// The same value whole, or nullopt when the file, the section or the key is
// missing, so that a key set to the empty text is told from no key.
std::optional<text::Text> FindProfileString(const std::filesystem::path& file,
                                            std::string_view section, std::string_view key);

// Sets `key` to `value` in [section]: replaces the key's line, or adds it after
// the section's last entry, or adds the section at the end of the file, and
// creates the file when it does not exist. Line breaks follow the file's own
// (CR LF for a new file); CR and LF inside `value` are dropped, since a line
// break would end the value and start another entry. The file is replaced as
// a whole (files::ReplaceWholeFile: mode 0600, a failed write leaves the old
// one and no temporary file). False when it cannot be written.
bool WriteProfileString(const std::filesystem::path& file, std::string_view section,
                        std::string_view key, std::string_view value);

// Sets several keys of [section] as WriteProfileString sets one, in order,
// with one replacement of the file for all of them.
bool WriteProfileStrings(const std::filesystem::path& file, std::string_view section,
                         const std::vector<std::pair<std::string, std::string>>& entries);

// WriteProfileStrings that says why it failed: an empty error code when the
// file was written, else the reason (a file that exists but cannot be read
// is left as it was, with the reason of the read).
std::error_code WriteProfileStringsWithReason(
    const std::filesystem::path& file, std::string_view section,
    const std::vector<std::pair<std::string, std::string>>& entries);

// The names of the file's sections in their order (blanks around a name
// cut); none for a missing file.
std::vector<text::Text> ProfileSections(const std::filesystem::path& file);

// Removes section `section` (its header and entries) from the file, or gives
// its header the name `to`; the rest of the file stays byte for byte. False
// when the file cannot be read or written.
bool RemoveProfileSection(const std::filesystem::path& file, std::string_view section);
bool RenameProfileSection(const std::filesystem::path& file, std::string_view from,
                          std::string_view to);

}  // namespace ferrowick::account
