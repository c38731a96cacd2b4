/*
 * Builds a self-signed certificate in memory, writes it and its key as PEM files into a fresh
 * temporary folder, and later deletes that folder. Making it is all or nothing: the steps run as
 * one chain, and a failure in it removes the folder and returns empty paths. The caller owns a
 * returned folder and must hand it back for removal.
 */
#include "site_certificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace ferrowick::sample_site {
namespace {

struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertDeleter {
  void operator()(X509* cert) const { X509_free(cert); }
};

// The certificate is passed as both issuer and subject because it signs itself. X509_add_ext
// stores a copy, so the extension made here is freed whether or not adding worked.
bool AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (extension == nullptr) return false;
  const bool added = X509_add_ext(cert, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return added;
}

bool WritePem(const std::string& path, bool is_key, X509* cert, EVP_PKEY* key) {
  FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) return false;
  // Narrowed before the key is written, so its bytes never sit in a file with wider permissions.
  if (is_key) ::fchmod(fileno(out), 0600);
  const bool written = is_key ? PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr,
                                                     nullptr) == 1
                              : PEM_write_X509(out, cert) == 1;
  // fclose comes first so the file is closed even after a failed write; its result counts because
  // buffered bytes may only reach the disk then.
  return std::fclose(out) == 0 && written;
}

}  // namespace

SiteCertificate MakeSiteCertificate() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ferrowick-sample-site-XXXXXX");
  // mkdtemp replaces the X's in place, so pattern then holds the real folder name.
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  SiteCertificate files{pattern, pattern + "/site-cert.pem", pattern + "/site-key.pem"};

  std::unique_ptr<EVP_PKEY, KeyDeleter> key(EVP_EC_gen("P-256"));
  std::unique_ptr<X509, CertDeleter> cert(X509_new());
  bool ok = key != nullptr && cert != nullptr;
  if (ok) {
    // Versions count from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* subject = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("ferrowick sample site"),
                               -1, -1, 0);
    X509_set_issuer_name(cert.get(), subject);
    // The "hash" identifier needs the public key set above, and signing must follow every change
    // to the certificate.
    ok = AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") &&
         AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") &&
         AddExtension(cert.get(), NID_ext_key_usage, "serverAuth") &&
         AddExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") &&
         AddExtension(cert.get(), NID_subject_key_identifier, "hash") &&
         X509_sign(cert.get(), key.get(), EVP_sha256()) > 0 &&
         WritePem(files.key_file, true, cert.get(), key.get()) &&
         WritePem(files.cert_file, false, cert.get(), key.get());
  }
  if (!ok) {
    RemoveSiteCertificate(files);
    return {};
  }
  return files;
}

void RemoveSiteCertificate(const SiteCertificate& certificate) {
  // Only the folder matters here, so callers may leave the file paths empty.
  if (certificate.folder.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(certificate.folder, ignored);
}

}  // namespace ferrowick::sample_site
