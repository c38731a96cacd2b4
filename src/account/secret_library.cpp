#include "account/secret_library.h"

#include <dlfcn.h>

#include <optional>

namespace ferrowick::account {

namespace {

// libsecret's soname; its own dependencies (GIO, GObject, GLib) come with it,
// and dlsym on its handle finds their calls too.
constexpr char kLibrary[] = "libsecret-1.so.0";

std::optional<SecretLibrary> Load() {
  void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return std::nullopt;
  SecretLibrary library{};
  bool complete = true;
#define FERROWICK_SECRET_FIND(name)                                         \
  library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
  complete = complete && library.name != nullptr;
  FERROWICK_SECRET_CALLS(FERROWICK_SECRET_FIND)
#undef FERROWICK_SECRET_FIND
  // The handle stays open for the process: GLib's types and threads must
  // never be unloaded.
  if (!complete) return std::nullopt;
  return library;
}

}  // namespace

const SecretLibrary* LoadSecretLibrary() {
  static const std::optional<SecretLibrary> library = Load();
  return library ? &*library : nullptr;
}

}  // namespace ferrowick::account
