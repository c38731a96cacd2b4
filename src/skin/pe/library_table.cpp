/*
 * Keeps one entry of function addresses per library name and hands out the entry's own address as
 * the handle, so lookups by handle skip the name map. One mutex guards the entries and their use
 * counts. Entries are never erased, so a handle stays usable for the table's lifetime, even after
 * its count is back to 0.
 */
#include "skin/pe/library_table.h"

namespace ferrowick::skin {

std::string LibraryTable::Key(std::string_view library) {
  std::string key(library);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

void LibraryTable::Add(std::string_view library, std::string_view function, std::uintptr_t address,
                       std::uint16_t ordinal) {
  std::lock_guard lock(mutex_);
  // Creates the entry on first use; adding the same function again replaces its address, which
  // handles already given out see too.
  Library& entry = libraries_[Key(library)];
  entry.by_name[std::string(function)] = address;
  if (ordinal != 0) entry.by_ordinal[ordinal] = address;
}

// A handle is the address of the table's entry, which std::map keeps stable.
LibraryTable::Handle LibraryTable::Load(std::string_view library) {
  std::lock_guard lock(mutex_);
  auto it = libraries_.find(Key(library));
  if (it == libraries_.end()) return 0;
  ++it->second.uses;
  return reinterpret_cast<Handle>(&it->second);
}

void LibraryTable::Free(Handle handle) {
  if (handle == 0) return;
  std::lock_guard lock(mutex_);
  auto* entry = reinterpret_cast<Library*>(handle);
  // Stops at 0, so a surplus Free cannot make the count negative.
  if (entry->uses > 0) --entry->uses;
}

std::uintptr_t LibraryTable::Function(Handle handle, std::string_view function) const {
  if (handle == 0) return 0;
  std::lock_guard lock(mutex_);
  const auto* entry = reinterpret_cast<const Library*>(handle);
  auto it = entry->by_name.find(function);
  return it == entry->by_name.end() ? 0 : it->second;
}

std::uintptr_t LibraryTable::Function(Handle handle, std::uint16_t ordinal) const {
  if (handle == 0) return 0;
  std::lock_guard lock(mutex_);
  const auto* entry = reinterpret_cast<const Library*>(handle);
  auto it = entry->by_ordinal.find(ordinal);
  return it == entry->by_ordinal.end() ? 0 : it->second;
}

int LibraryTable::UseCount(std::string_view library) const {
  std::lock_guard lock(mutex_);
  auto it = libraries_.find(Key(library));
  return it == libraries_.end() ? 0 : it->second.uses;
}

LibraryTable& LibraryTable::Process() {
  // Never deleted, so code running during static destruction can still use the table and its
  // handles.
  static LibraryTable* table = new LibraryTable;  // lives as long as the process
  return *table;
}

}  // namespace ferrowick::skin
