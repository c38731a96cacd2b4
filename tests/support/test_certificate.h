// A self-signed TLS certificate made at test time with OpenSSL, valid for
// 127.0.0.1 and localhost, written as PEM files into a folder.
#pragma once

#include <string>

namespace ferrowick::testing {

struct TestCertificate {
  std::string cert_file;  // PEM certificate; also usable as the trusted authority
  std::string key_file;   // PEM private key
};

// Makes a fresh EC P-256 key and a one-day certificate for it with the common
// name `name` and the given subject alternative names (OpenSSL's syntax),
// writes both into `folder` under names starting with `name`. Aborts when
// OpenSSL fails, since no test can go on without it.
TestCertificate MakeTestCertificate(const std::string& folder, const std::string& name = "server",
                                    const std::string& alt_names = "IP:127.0.0.1,DNS:localhost");

}  // namespace ferrowick::testing
