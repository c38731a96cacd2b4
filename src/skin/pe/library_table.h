// The libraries an image loaded from memory may import from. Linux has no
// Windows libraries to load, so the program registers, under a library name,
// the functions it offers such images; the loader resolves imports here.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace ferrowick::skin {

class LibraryTable {
 public:
  // Handle of a loaded library; 0 is none.
  using Handle = std::uintptr_t;

  // Adds `function` at `address` to library `library`, by name and, when
  // `ordinal` is not 0, by that ordinal too. Library names are compared
  // without ASCII case ("KERNEL32.dll" is "kernel32.DLL"), function names
  // exactly.
  void Add(std::string_view library, std::string_view function, std::uintptr_t address,
           std::uint16_t ordinal = 0);

  // Loads `library` and counts the use; 0 when it is not in the table.
  Handle Load(std::string_view library);
  // Ends one use counted by Load.
  void Free(Handle handle);
  // Address of `function` / of `ordinal` in a loaded library; 0 when absent.
  std::uintptr_t Function(Handle handle, std::string_view function) const;
  std::uintptr_t Function(Handle handle, std::uint16_t ordinal) const;

  // Uses of `library` that Load counted and Free has not ended.
  int UseCount(std::string_view library) const;

  // The process-wide table that LoadModuleFromMemory uses by default.
  static LibraryTable& Process();

 private:
  struct Library {
    std::map<std::string, std::uintptr_t, std::less<>> by_name;
    std::map<std::uint16_t, std::uintptr_t> by_ordinal;
    int uses = 0;
  };
  static std::string Key(std::string_view library);

  mutable std::mutex mutex_;
  std::map<std::string, Library, std::less<>> libraries_;  // keyed by lower-case name
};

}  // namespace ferrowick::skin
