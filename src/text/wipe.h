// Wiping texts that held a secret (the password and the login body built from
// it) once they are no longer needed, so their bytes do not linger in freed
// memory.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace ferrowick::text {

// Overwrites every byte of `text`'s buffer, its whole capacity, with zeros in
// a way the compiler cannot leave out, then empties it. The buffer is kept.
//   std::string s = "secret"; WipeAndClear(s);  // s.empty(), its bytes zero
void WipeAndClear(std::string& text);

// Wipes the texts it names (WipeAndClear) when it goes out of scope, however
// the scope is left. The texts must outlive it.
class ScopedWipe {
 public:
  ScopedWipe(std::initializer_list<std::string*> texts) : texts_(texts) {}
  ~ScopedWipe() {
    for (std::string* text : texts_) WipeAndClear(*text);
  }
  ScopedWipe(const ScopedWipe&) = delete;
  ScopedWipe& operator=(const ScopedWipe&) = delete;

 private:
  std::vector<std::string*> texts_;
};

}  // namespace ferrowick::text
