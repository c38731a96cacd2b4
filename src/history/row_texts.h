// The texts of the scrape runs' Results rows (their titles and contents),
// kept beside the store in a folder of one flat file per run
// ("ferrowick-rows/<run>.rows") rather than in the database: written once
// with plain appends, they never pass through SQLite's write-ahead log, and
// dropping an old run is one unlink instead of a walk over its pages.
//
// A file is a run's records one after another, each a header (the run's
// number and the row's position, 8 bytes each in the machine's byte order)
// followed by the title's and the content's bytes; scrape_rows keeps where
// each record starts and the two sizes. The header lets a reader tell a
// record of this row from whatever else a damaged or replaced file holds at
// that place. The folder is 0700 and the files 0600, as the store's own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ferrowick::history {

inline constexpr std::string_view kRowTextsFolder = "ferrowick-rows";
inline constexpr std::size_t kRowHeaderBytes = 16;

// The folder of the row texts of the store file `store_file`.
std::filesystem::path RowTextsFolderOf(const std::filesystem::path& store_file);
// The file of run `run` in `folder`.
std::filesystem::path RowTextsFile(const std::filesystem::path& folder, std::int64_t run);

// Where one row's texts went.
struct PlacedTexts {
  std::int64_t at = 0;  // the record's offset in its run's file
  std::int64_t title_bytes = 0;
  std::int64_t content_bytes = 0;
};

// Appends rows' texts to the files of `folder`, keeping the file of the run
// it writes open. Every failure throws SqliteError (SQLITE_IOERR and the
// system's reason), as the store's other writes do.
class RowTextsWriter {
 public:
  explicit RowTextsWriter(std::filesystem::path folder);
  ~RowTextsWriter();
  RowTextsWriter(const RowTextsWriter&) = delete;
  RowTextsWriter& operator=(const RowTextsWriter&) = delete;

  // Run `run` has just been started: whatever file a run of the same number
  // left (one whose start was rolled back) goes, and the first append makes
  // the file anew.
  void StartRun(std::int64_t run);
  // Appends one record per text pair, the first at position
  // `first_position`, and returns where each went. The bytes are handed to
  // the system before this returns (no sync).
  std::vector<PlacedTexts> Append(
      std::int64_t run, std::int64_t first_position,
      const std::vector<std::pair<std::string_view, std::string_view>>& texts);

 private:
  void Open(std::int64_t run);
  void Close();

  std::filesystem::path folder_;
  std::int64_t run_ = 0;  // the run whose file is open (fd_) or to be made new
  bool fresh_ = false;    // run_'s file is made empty at its first append
  int fd_ = -1;
  std::int64_t end_ = 0;  // fd_'s size
};

// Reads row texts from the files of one folder, one run's file open at a
// time.
class RowTextsReader {
 public:
  explicit RowTextsReader(std::filesystem::path folder);
  ~RowTextsReader();
  RowTextsReader(const RowTextsReader&) = delete;
  RowTextsReader& operator=(const RowTextsReader&) = delete;

  // The texts of the row at `position` of `run`, placed at `placed`; false
  // (and the texts left empty) when the file is missing, ends before the
  // record does, or holds another record there.
  bool Read(std::int64_t run, std::int64_t position, const PlacedTexts& placed, std::string& title,
            std::string& content);

 private:
  std::filesystem::path folder_;
  std::int64_t run_ = 0;
  int fd_ = -1;
};

// The runs that have a file in `folder`, in no order.
std::vector<std::int64_t> RowTextsRuns(const std::filesystem::path& folder);
// Removes run `run`'s file; a missing one is no failure.
void RemoveRowTexts(const std::filesystem::path& folder, std::int64_t run);
// Removes every run file of `folder` whose run is not in `kept`.
void RemoveRowTextsExcept(const std::filesystem::path& folder, const std::set<std::int64_t>& kept);

}  // namespace ferrowick::history
