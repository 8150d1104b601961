/*
 * Builds a short-lived certificate chain with OpenSSL, a self-signed CA and one server certificate
 * signed by it, and saves both certificates and the server key as PEM. Each certificate is created
 * with its name, dates and public key, then given its extensions, then signed, because the
 * signature covers what was set before it. The CA has to be finished first, since the server
 * certificate takes its issuer name and authority key id from it. The CA key is not written out
 * and is freed on return.
 */
#include "standin/StandinTestCA.h"

#include <cstdio>
#include <memory>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

KeyPtr MakeKey() {
    return KeyPtr(EVP_EC_gen("P-256"), EVP_PKEY_free);
}

// The value uses OpenSSL's configuration text form. The context names both certificates because
// some values are computed from them: "hash" digests the subject's public key, and "keyid:always"
// copies the issuer's subject key id, so the CA needs that extension before the server certificate
// is built.
bool AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (ext == nullptr) {
        return false;
    }
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    // X509_add_ext stores a copy, so this object is freed whether or not adding worked.
    X509_EXTENSION_free(ext);
    return ok;
}

CertPtr MakeCert(EVP_PKEY* key, const std::string& commonName, X509* issuer) {
    CertPtr cert(X509_new(), X509_free);
    if (!cert) {
        return cert;
    }
    // The field counts from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof(serial));
    // With the top bit clear, the serial is encoded without an extra leading zero byte.
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof(serial), nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Starting an hour back tolerates a peer whose clock runs a little behind.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    return cert;
}

// Writes the certificate when one is given, otherwise the key, unencrypted.
bool WritePem(const std::filesystem::path& path, X509* cert, EVP_PKEY* key) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool ok = cert ? PEM_write_X509(file, cert) == 1
                   : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    fclose(file);
    return ok;
}

} // namespace

int StandinMakeTestCertificates(const std::filesystem::path& folder, const std::vector<std::string>& dnsNames,
                                const std::vector<std::string>& ipAddresses, StandinCertFiles& files,
                                const std::string& prefix) {
    KeyPtr caKey = MakeKey();
    KeyPtr serverKey = MakeKey();
    if (!caKey || !serverKey) {
        return 0;
    }
    CertPtr ca = MakeCert(caKey.get(), prefix + " test CA", nullptr);
    if (!ca || !AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash") ||
        X509_sign(ca.get(), caKey.get(), EVP_sha256()) == 0) {
        return 0;
    }
    std::string san;
    for (const auto& dns : dnsNames) {
        san += (san.empty() ? "" : ",") + std::string("DNS:") + dns;
    }
    for (const auto& ip : ipAddresses) {
        san += (san.empty() ? "" : ",") + std::string("IP:") + ip;
    }
    std::string cn =
        !dnsNames.empty() ? dnsNames.front() : (!ipAddresses.empty() ? ipAddresses.front() : "server");
    CertPtr server = MakeCert(serverKey.get(), cn, ca.get());
    if (!server || !AddExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE") ||
        !AddExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth") ||
        (!san.empty() && !AddExtension(server.get(), ca.get(), NID_subject_alt_name, san)) ||
        !AddExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always") ||
        X509_sign(server.get(), caKey.get(), EVP_sha256()) == 0) {
        return 0;
    }
    files.caCert = (folder / (prefix + "-ca.pem")).string();
    files.serverCert = (folder / (prefix + "-server.pem")).string();
    files.serverKey = (folder / (prefix + "-server.key")).string();
    if (!WritePem(files.caCert, ca.get(), nullptr) || !WritePem(files.serverCert, server.get(), nullptr) ||
        !WritePem(files.serverKey, nullptr, serverKey.get())) {
        return 0;
    }
    std::filesystem::permissions(files.serverKey,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace);
    return 1;
}
