// A self-signed certificate and key for 127.0.0.1 made at run time, for
// HTTPS fakes on loopback; written as PEM so clients can be told to trust
// it (SSL_CERT_FILE).
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>

namespace qw::test {

// Owns the key and the certificate for as long as the object lives, so a server using the raw
// pointers must not outlive it. Copying is deleted because two copies would free both twice.
struct TestCertificate {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;

  TestCertificate() {
    key = EVP_RSA_gen(2048);
    cert = X509_new();
    // The field counts from zero: 2 means X.509 version 3, which extensions need.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Starts a minute in the past to allow for small clock differences, and ends an hour from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer equals subject, which makes it self-signed.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // Clients match an IP address against the alternative name, and CA:TRUE lets the certificate
    // act as its own trust root.
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
      X509_add_ext(cert, ext, -1);
      X509_EXTENSION_free(ext);
    }
    // Signed last, since the signature covers everything set above.
    X509_sign(cert, key, EVP_sha256());
  }
  ~TestCertificate() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
  TestCertificate(const TestCertificate&) = delete;
  TestCertificate& operator=(const TestCertificate&) = delete;

  void WritePem(const std::filesystem::path& file) const {
    FILE* f = std::fopen(file.c_str(), "w");
    PEM_write_X509(f, cert);
    std::fclose(f);
  }
};

}  // namespace qw::test
