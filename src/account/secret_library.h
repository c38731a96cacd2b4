// libsecret, and the GLib calls the saved password makes beside it, loaded
// into the process on first use rather than when it starts: most runs never
// read or store a secret (a scrape needs none), and loading libsecret with
// GIO, GObject and GLib and their own libraries costs every start-up about
// as much as all the other libraries of ferrowick-run but libcurl together.
#pragma once

#include <libsecret/secret.h>

namespace ferrowick::account {

// The functions, each through a pointer of the library's own type. Names are
// the library's, so the calls read as they would linked directly.
#define FERROWICK_SECRET_CALLS(X)       \
  X(g_main_context_new)                 \
  X(g_main_context_push_thread_default) \
  X(g_main_context_pop_thread_default)  \
  X(g_main_context_iteration)           \
  X(g_main_context_unref)               \
  X(g_get_monotonic_time)               \
  X(g_timeout_source_new)               \
  X(g_source_set_callback)              \
  X(g_source_attach)                    \
  X(g_source_destroy)                   \
  X(g_source_unref)                     \
  X(g_hash_table_new)                   \
  X(g_hash_table_insert)                \
  X(g_hash_table_unref)                 \
  X(g_str_hash)                         \
  X(g_str_equal)                        \
  X(g_clear_error)                      \
  X(g_list_free_full)                   \
  X(g_object_ref)                       \
  X(g_object_unref)                     \
  X(g_cancellable_new)                  \
  X(g_cancellable_is_cancelled)         \
  X(g_cancellable_cancel)               \
  X(secret_service_get_type)            \
  X(secret_service_open)                \
  X(secret_service_open_finish)         \
  X(secret_service_clear)               \
  X(secret_service_clear_finish)        \
  X(secret_service_search)              \
  X(secret_service_search_finish)       \
  X(secret_collection_for_alias)        \
  X(secret_collection_for_alias_finish) \
  X(secret_collection_get_locked)       \
  X(secret_item_create)                 \
  X(secret_item_create_finish)          \
  X(secret_item_get_secret)             \
  X(secret_value_new)                   \
  X(secret_value_get)                   \
  X(secret_value_unref)

struct SecretLibrary {
#define FERROWICK_SECRET_POINTER(name) decltype(&::name) name;
  FERROWICK_SECRET_CALLS(FERROWICK_SECRET_POINTER)
#undef FERROWICK_SECRET_POINTER
};

// The library, loaded once for the process (thread-safe); null when libsecret
// or one of its calls cannot be found, which counts as no service.
const SecretLibrary* LoadSecretLibrary();

}  // namespace ferrowick::account
