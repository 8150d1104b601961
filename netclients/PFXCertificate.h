#pragma once

#include <cstdint>
#include <string>

#include <openssl/types.h>

// The contents of a PFX (PKCS#12) file after import: its certificates and private key.
struct PFXCertStore {
    STACK_OF(X509) * certificates = nullptr;
    EVP_PKEY* privateKey = nullptr;
};

// Imports PFX bytes with their password (old files with RC2/3DES too). 1 and a copy of the first
// certificate when the file holds one; 0 for a wrong password, bytes that are not a PFX file or a
// file without certificates. Whatever was handed out is released with FreePFXCertificate.
int LoadPFXCertificate(const uint8_t* data, int size, std::wstring password, PFXCertStore*& store,
                       X509*& certificate);
int FreePFXCertificate(X509* certificate, PFXCertStore* store);
