/*
 * Builds a self-signed certificate and its key in memory, then writes each to its own PEM file.
 * The fields and extensions are filled in first and the signature comes last, because it covers
 * all of them. A failed Check ends the process.
 */
#include "support/test_certificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace ferrowick::testing {

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // The certificate is passed as both issuer and subject; the "hash" key identifier is computed
  // from the subject's public key, so that key must already be set.
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  Check(extension != nullptr && X509_add_ext(cert, extension, -1) == 1);
  // X509_add_ext stores a copy, so this one is still ours to free.
  X509_EXTENSION_free(extension);
}

}  // namespace

TestCertificate MakeTestCertificate(const std::string& folder, const std::string& name,
                                    const std::string& alt_names) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  Check(key != nullptr);
  X509* cert = X509_new();
  Check(cert != nullptr);
  // The field counts from zero: 2 means X.509 v3, which extensions require.
  X509_set_version(cert, 2);
  // Shared by all calls and atomic, so certificates made in one process differ in serial number
  // even when their names match.
  static std::atomic<long> serial{1};
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* subject = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
  X509_set_issuer_name(cert, subject);
  AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
  AddExtension(cert, NID_ext_key_usage, "serverAuth");
  AddExtension(cert, NID_subject_alt_name, alt_names.c_str());
  AddExtension(cert, NID_subject_key_identifier, "hash");
  // X509_sign returns the signature's size, not 1, on success.
  Check(X509_sign(cert, key, EVP_sha256()) > 0);

  TestCertificate files{folder + "/" + name + "-cert.pem", folder + "/" + name + "-key.pem"};
  FILE* out = std::fopen(files.cert_file.c_str(), "w");
  Check(out != nullptr && PEM_write_X509(out, cert) == 1);
  std::fclose(out);
  out = std::fopen(files.key_file.c_str(), "w");
  // A null cipher leaves the key unencrypted, so loading it needs no password.
  Check(out != nullptr &&
        PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1);
  std::fclose(out);
  X509_free(cert);
  EVP_PKEY_free(key);
  return files;
}

}  // namespace ferrowick::testing
