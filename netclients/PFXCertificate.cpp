/*
 * Turns PFX bytes into a store that owns the private key and the certificates, plus a separate
 * copy of the first certificate. Loading readies the OpenSSL providers, decodes the container,
 * opens it with the password as UTF-8 and moves the results into the store; FreePFXCertificate
 * releases both outputs.
 */
#include "netclients/PFXCertificate.h"

#include "foundation/TextHelpers.h"

#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

namespace {

// Old PFX files are protected with RC2 or 3DES, which OpenSSL 3 keeps in its legacy provider. The
// providers stay loaded for the life of the process and are unloaded at its end.
struct LegacyProviders {
    OSSL_PROVIDER* legacy = nullptr;
    OSSL_PROVIDER* standard = nullptr;
    LegacyProviders() {
        legacy = OSSL_PROVIDER_load(nullptr, "legacy");
        // Loading a provider explicitly turns off OpenSSL's automatic fallback to the default one,
        // so that one is loaded too.
        standard = OSSL_PROVIDER_load(nullptr, "default");
        ERR_clear_error();
    }
    ~LegacyProviders() {
        if (legacy) {
            OSSL_PROVIDER_unload(legacy);
        }
        if (standard) {
            OSSL_PROVIDER_unload(standard);
        }
    }
};

void LoadLegacyProvider() {
    static LegacyProviders providers;
}

} // namespace

int LoadPFXCertificate(const uint8_t* data, int size, std::wstring password, PFXCertStore*& store,
                       X509*& certificate) {
    store = nullptr;
    certificate = nullptr;
    if (data == nullptr || size <= 0) {
        return 0;
    }
    LoadLegacyProvider();
    // d2i_PKCS12 moves the pointer it is given, so it gets a copy.
    const unsigned char* cursor = data;
    PKCS12* p12 = d2i_PKCS12(nullptr, &cursor, size);
    if (p12 == nullptr) {
        ERR_clear_error();
        return 0;
    }
    std::string pass = WideToUtf8(password);
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* chain = nullptr;
    int parsed = PKCS12_parse(p12, pass.c_str(), &key, &cert, &chain);
    PKCS12_free(p12);
    ERR_clear_error();
    if (parsed != 1) {
        return 0;
    }
    store = new PFXCertStore();
    store->privateKey = key;
    store->certificates = sk_X509_new_null();
    // The certificate that matches the key goes in first, so index 0 below is that one whenever it
    // exists.
    if (cert != nullptr) {
        sk_X509_push(store->certificates, cert);
    }
    while (chain != nullptr && sk_X509_num(chain) > 0) {
        sk_X509_push(store->certificates, sk_X509_shift(chain));
    }
    // The loop moved the certificates out, so only the empty stack is left to free.
    sk_X509_free(chain);
    // store is already set here, so the caller has to free it even though the result is 0.
    if (sk_X509_num(store->certificates) == 0) {
        return 0;
    }
    certificate = X509_dup(sk_X509_value(store->certificates, 0));
    return certificate != nullptr ? 1 : 0;
}

int FreePFXCertificate(X509* certificate, PFXCertStore* store) {
    if (certificate != nullptr) {
        X509_free(certificate);
    }
    if (store != nullptr) {
        sk_X509_pop_free(store->certificates, X509_free);
        EVP_PKEY_free(store->privateKey);
        delete store;
    }
    return 1;
}
