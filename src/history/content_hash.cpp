/*
 * Computes SHA-256 digests through GLib, one over a title alone and one over a title with its
 * content. Each call owns its checksum through a unique_ptr, which frees it on return.
 */
#include "history/content_hash.h"

#include <glib.h>

#include <memory>

namespace ferrowick::history {

namespace {

using Checksum = std::unique_ptr<GChecksum, decltype(&g_checksum_free)>;

void Add(GChecksum* checksum, std::string_view bytes) {
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(bytes.data()),
                    static_cast<gssize>(bytes.size()));
}

}  // namespace

std::string TitleHash(std::string_view title) {
  Checksum checksum(g_checksum_new(G_CHECKSUM_SHA256), g_checksum_free);
  Add(checksum.get(), title);
  // The string belongs to the checksum; the return value copies it before the checksum is freed.
  return g_checksum_get_string(checksum.get());
}

std::string ArticleHash(std::string_view title, std::string_view content) {
  Checksum checksum(g_checksum_new(G_CHECKSUM_SHA256), g_checksum_free);
  // The length marks where the title ends: ("ab", "c") feeds 2, NUL, "abc", while ("a", "bc")
  // feeds 1, NUL, "abc".
  const std::string length = std::to_string(title.size());
  Add(checksum.get(), length);
  // The explicit size is needed, as a view made from the literal alone would stop at the NUL and
  // be empty.
  Add(checksum.get(), std::string_view("\0", 1));
  Add(checksum.get(), title);
  Add(checksum.get(), content);
  return g_checksum_get_string(checksum.get());
}

}  // namespace ferrowick::history
