// The history store's files are for their owner only, as every file the
// program writes: they hold the sites, titles and scraped text of its runs.
#pragma once

#include <filesystem>

namespace ferrowick::history {

// Before SQLite opens `file`: creates it empty with mode 0600 when it is
// missing and `create` holds (SQLite takes an empty file for a new
// database), and takes every permission of group and others away from it
// and from its write-ahead log and shared-memory files ("-wal", "-shm"), so
// a store an earlier version left 0644 is 0600 from its next open on (the
// owner's own permissions stay as they are: a file made read-only stays so). SQLite creates the log
// and shared-memory files with the main file's permissions, whatever the umask, so they stay 0600
// too. Anything that cannot be opened or changed (a file of another user) is left to SQLite's own
// open, which reports what matters.
void MakeOwnerOnly(const std::filesystem::path& file, bool create);

}  // namespace ferrowick::history
