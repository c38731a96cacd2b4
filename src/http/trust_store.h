// One set of trusted certificate authorities, read once and shared by every
// TLS connection that is handed it, so that a run's many connections neither
// parse the system's bundle again for each handshake nor contend for the
// locks such parsing takes. The bundle stays in memory for the store's life.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ferrowick::http::transport {

class TrustStore {
 public:
  // The certificates of `base` (a PEM file; empty: the file the process was
  // told to trust, SetTrustedCertificates, else libcurl's own bundle and
  // folder, the system's) and those of every file in `extra` beside them.
  static std::shared_ptr<const TrustStore> Load(const std::string& base,
                                                const std::vector<std::string>& extra = {});
  ~TrustStore();
  TrustStore(const TrustStore&) = delete;
  TrustStore& operator=(const TrustStore&) = delete;

  // False when a file could not be read: a connection with this store then
  // trusts nobody, so it fails as an untrusted peer does.
  bool ok() const { return ok_; }
  // Makes `ssl_context` (an OpenSSL SSL_CTX of libcurl's) verify with this
  // store. False when it cannot.
  bool Install(void* ssl_context) const;

 private:
  TrustStore() = default;
  void* store_ = nullptr;  // X509_STORE
  bool ok_ = false;
};

}  // namespace ferrowick::http::transport
