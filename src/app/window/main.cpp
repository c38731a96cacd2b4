// Placeholder until the main window lands.
#include <cstdio>

int main() {
  std::fprintf(stderr, "ferrowick: the main window is not built yet\n");
  return 1;
}
