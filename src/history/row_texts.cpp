#include "history/row_texts.h"

#include <fcntl.h>
#include <limits.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

#include "history/sqlite_error.h"

namespace ferrowick::history {
namespace {

constexpr std::string_view kSuffix = ".rows";

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path, int error) {
  throw SqliteError{SQLITE_IOERR, what + " " + path.string() + ": " + std::strerror(error)};
}

// Takes every permission of group and others away from an open file or
// folder (one an earlier program left wider).
void TightenOpen(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) == 0 && (status.st_mode & 077) != 0) {
    (void)::fchmod(fd, status.st_mode & 0700);
  }
}

// The folder, made 0700 when missing; -1 (errno set) when it cannot be
// opened as a folder (a link put in its place included).
int OpenFolder(const std::filesystem::path& folder, bool create) {
  if (create && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0 && create) TightenOpen(fd);
  return fd;
}

std::string FileName(std::int64_t run) { return std::to_string(run) + std::string(kSuffix); }

std::array<char, kRowHeaderBytes> Header(std::int64_t run, std::int64_t position) {
  std::array<char, kRowHeaderBytes> header{};
  std::memcpy(header.data(), &run, sizeof run);
  std::memcpy(header.data() + sizeof run, &position, sizeof position);
  return header;
}

}  // namespace

std::filesystem::path RowTextsFolderOf(const std::filesystem::path& store_file) {
  return store_file.parent_path() / kRowTextsFolder;
}

std::filesystem::path RowTextsFile(const std::filesystem::path& folder, std::int64_t run) {
  return folder / FileName(run);
}

RowTextsWriter::RowTextsWriter(std::filesystem::path folder) : folder_(std::move(folder)) {}

RowTextsWriter::~RowTextsWriter() { Close(); }

void RowTextsWriter::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void RowTextsWriter::StartRun(std::int64_t run) {
  Close();
  RemoveRowTexts(folder_, run);
  run_ = run;
  fresh_ = true;
}

void RowTextsWriter::Open(std::int64_t run) {
  if (fd_ >= 0 && run_ == run) return;
  Close();
  const bool fresh = fresh_ && run_ == run;
  const int folder = OpenFolder(folder_, true);
  if (folder < 0) Fail("cannot open", folder_, errno);
  const std::string name = FileName(run);
  const int fd =
      ::openat(folder, name.c_str(),
               O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (fresh ? O_TRUNC : 0), 0600);
  const int open_error = errno;
  ::close(folder);
  if (fd < 0) Fail("cannot open", folder_ / name, open_error);
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    Fail("cannot write", folder_ / name, EINVAL);
  }
  TightenOpen(fd);
  if (::lseek(fd, status.st_size, SEEK_SET) < 0) {
    const int error = errno;
    ::close(fd);
    Fail("cannot write", folder_ / name, error);
  }
  fd_ = fd;
  run_ = run;
  fresh_ = false;
  end_ = status.st_size;
}

std::vector<PlacedTexts> RowTextsWriter::Append(
    std::int64_t run, std::int64_t first_position,
    const std::vector<std::pair<std::string_view, std::string_view>>& texts) {
  std::vector<PlacedTexts> placed;
  if (texts.empty()) return placed;
  Open(run);
  placed.reserve(texts.size());
  std::vector<std::array<char, kRowHeaderBytes>> headers;
  headers.reserve(texts.size());
  std::vector<iovec> pieces;
  pieces.reserve(texts.size() * 3);
  std::int64_t at = end_;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const auto& [title, content] = texts[i];
    headers.push_back(Header(run, first_position + static_cast<std::int64_t>(i)));
    pieces.push_back({headers.back().data(), kRowHeaderBytes});
    pieces.push_back({const_cast<char*>(title.data()), title.size()});
    pieces.push_back({const_cast<char*>(content.data()), content.size()});
    placed.push_back({.at = at,
                      .title_bytes = static_cast<std::int64_t>(title.size()),
                      .content_bytes = static_cast<std::int64_t>(content.size())});
    at += static_cast<std::int64_t>(kRowHeaderBytes + title.size() + content.size());
  }
  std::size_t next = 0;
  while (next < pieces.size()) {
    const int count = static_cast<int>(std::min<std::size_t>(pieces.size() - next, IOV_MAX));
    ssize_t written = ::writev(fd_, pieces.data() + next, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      Close();  // the next append finds the file's end again
      Fail("cannot write", RowTextsFile(folder_, run), error);
    }
    // Past the pieces written whole; into the one cut short.
    while (next < pieces.size() && written >= static_cast<ssize_t>(pieces[next].iov_len)) {
      written -= static_cast<ssize_t>(pieces[next].iov_len);
      ++next;
    }
    if (written > 0) {
      pieces[next].iov_base = static_cast<char*>(pieces[next].iov_base) + written;
      pieces[next].iov_len -= static_cast<std::size_t>(written);
    }
  }
  end_ = at;
  return placed;
}

RowTextsReader::RowTextsReader(std::filesystem::path folder) : folder_(std::move(folder)) {}

RowTextsReader::~RowTextsReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool RowTextsReader::Read(std::int64_t run, std::int64_t position, const PlacedTexts& placed,
                          std::string& title, std::string& content) {
  title.clear();
  content.clear();
  if (fd_ < 0 || run_ != run) {
    if (fd_ >= 0) ::close(fd_);
    run_ = run;
    fd_ = ::open(RowTextsFile(folder_, run).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (fd_ < 0) return false;
  struct stat status {};
  if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  // Sizes are checked against the file before anything is allocated for them.
  if (placed.at < 0 || placed.title_bytes < 0 || placed.content_bytes < 0) return false;
  const std::int64_t room = status.st_size - placed.at - static_cast<std::int64_t>(kRowHeaderBytes);
  if (room < 0 || placed.title_bytes > room || placed.content_bytes > room - placed.title_bytes) {
    return false;
  }
  std::array<char, kRowHeaderBytes> header{};
  title.resize(static_cast<std::size_t>(placed.title_bytes));
  content.resize(static_cast<std::size_t>(placed.content_bytes));
  iovec pieces[] = {{header.data(), header.size()},
                    {title.data(), title.size()},
                    {content.data(), content.size()}};
  const std::size_t total = header.size() + title.size() + content.size();
  std::size_t done = 0;
  int first = 0;
  while (done < total) {
    const ssize_t got = ::preadv(fd_, pieces + first, 3 - first,
                                 static_cast<off_t>(placed.at + static_cast<std::int64_t>(done)));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
    std::size_t left = static_cast<std::size_t>(got);
    while (first < 3 && left >= pieces[first].iov_len) {
      left -= pieces[first].iov_len;
      ++first;
    }
    if (left > 0) {
      pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + left;
      pieces[first].iov_len -= left;
    }
  }
  if (done != total || header != Header(run, position)) {
    title.clear();
    content.clear();
    return false;
  }
  return true;
}

void RemoveRowTexts(const std::filesystem::path& folder, std::int64_t run) {
  (void)::unlink(RowTextsFile(folder, run).c_str());
}

namespace {

// Each run file of `folder` with its run.
template <typename Visit>
void ForEachRunFile(const std::filesystem::path& folder, Visit visit) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return;
  for (const std::filesystem::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(kSuffix)) continue;
    std::int64_t run = 0;
    const char* end = name.data() + name.size() - kSuffix.size();
    const auto [stop, problem] = std::from_chars(name.data(), end, run);
    if (problem == std::errc{} && stop == end) visit(entry.path(), run);
  }
}

}  // namespace

std::vector<std::int64_t> RowTextsRuns(const std::filesystem::path& folder) {
  std::vector<std::int64_t> runs;
  ForEachRunFile(folder,
                 [&](const std::filesystem::path&, std::int64_t run) { runs.push_back(run); });
  return runs;
}

void RemoveRowTextsExcept(const std::filesystem::path& folder, const std::set<std::int64_t>& kept) {
  ForEachRunFile(folder, [&](const std::filesystem::path& path, std::int64_t run) {
    if (!kept.contains(run)) (void)::unlink(path.c_str());
  });
}

}  // namespace ferrowick::history
