// The sample site's TLS certificate: a self-signed EC P-256 certificate for
// 127.0.0.1 and localhost, made with OpenSSL when the site starts, so that a
// client trusts it by naming its PEM file as the trusted authority.
#pragma once

#include <string>

namespace ferrowick::sample_site {

struct SiteCertificate {
  std::string folder;     // made for the two files; removed with them
  std::string cert_file;  // PEM certificate, also the authority to trust
  std::string key_file;   // PEM private key, readable by its owner only
};

// Makes a fresh key and a one-day certificate in a new folder under the
// temporary folder. Empty paths when OpenSSL or the folder fails.
SiteCertificate MakeSiteCertificate();

// Removes the files and their folder.
void RemoveSiteCertificate(const SiteCertificate& certificate);

}  // namespace ferrowick::sample_site
