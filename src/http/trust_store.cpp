#include "http/trust_store.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include "http/transport.h"

namespace ferrowick::http::transport {

namespace {

// libcurl's default bundle file and folder (those every exchange without a
// store of its own verifies with).
struct DefaultPaths {
  std::string file;
  std::string folder;
};

DefaultPaths CurlDefaults() {
  DefaultPaths paths;
  if (!Available()) return paths;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return paths;
  char* value = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_CAINFO, &value) == CURLE_OK && value != nullptr) {
    paths.file = value;
  }
  value = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_CAPATH, &value) == CURLE_OK && value != nullptr) {
    paths.folder = value;
  }
  curl_easy_cleanup(curl);
  return paths;
}

}  // namespace

std::shared_ptr<const TrustStore> TrustStore::Load(const std::string& base,
                                                   const std::vector<std::string>& extra) {
  std::shared_ptr<TrustStore> trust(new TrustStore());
  X509_STORE* store = X509_STORE_new();
  if (store == nullptr) return trust;
  trust->store_ = store;
  bool ok = true;
  std::string file = base.empty() ? TrustedCertificates() : base;
  if (file.empty()) {
    const DefaultPaths defaults = CurlDefaults();
    if (!defaults.file.empty()) ok = X509_STORE_load_file(store, defaults.file.c_str()) == 1;
    if (!defaults.folder.empty()) X509_STORE_load_path(store, defaults.folder.c_str());
    if (defaults.file.empty() && defaults.folder.empty()) X509_STORE_set_default_paths(store);
  } else {
    ok = X509_STORE_load_file(store, file.c_str()) == 1;
  }
  for (const std::string& more : extra) {
    ok = X509_STORE_load_file(store, more.c_str()) == 1 && ok;
  }
  trust->ok_ = ok;
  return trust;
}

TrustStore::~TrustStore() {
  if (store_ != nullptr) X509_STORE_free(static_cast<X509_STORE*>(store_));
}

bool TrustStore::Install(void* ssl_context) const {
  if (!ok_ || store_ == nullptr) return false;
  auto* store = static_cast<X509_STORE*>(store_);
  if (X509_STORE_up_ref(store) != 1) return false;
  SSL_CTX_set_cert_store(static_cast<SSL_CTX*>(ssl_context), store);
  return true;
}

}  // namespace ferrowick::http::transport
