#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// RSA keys and signatures. The Crypto++ family (the account key exchange) keeps keys as upper-case
// hexadecimal DER text: the public key as X.509 SubjectPublicKeyInfo, the private key as PKCS#8. The
// OpenSSL family (merchant keys, notification signatures) keeps them as PEM text. No state is kept;
// any thread may call.

// A key pair for RSAES-OAEP with SHA-1, from a random pool seeded with the seed bytes and with fresh
// system randomness. 1, or 0 when no key could be made (a modulus length the library refuses).
int GenerateRsaKeyPairHex(unsigned int bits, const uint8_t* seed, size_t seedLength, std::wstring& publicKey,
                          std::wstring& privateKey);

// Deciphers RSAES-OAEP-SHA1 block by block: each k-byte cipher block (k the modulus length) goes into
// the next slot of m = k - 42 bytes. The last byte of the last slot counts the sender's padding: those
// bytes are zeroed and not counted. 0 for a key that does not load, a cipher length that is not a
// non-zero multiple of k, too small a buffer ((length / k) x m bytes needed), a block that does not
// decode, or a pad count above k or above the bytes written.
int RsaOaepDecryptHexKey(const std::wstring& privateKeyHex, const uint8_t* cipher, size_t cipherLength,
                         uint8_t* output, size_t outputCapacity, size_t& plainLength);

// PKCS#1 public and private key PEM of a new key with exponent 65537. maxPlainLength is set first, to
// bits / 8 - 11.
int GenerateRsaKeyPairPem(unsigned int bits, std::wstring& publicPem, std::wstring& privatePem,
                          int& maxPlainLength);

// kind 1: a PKCS#1 public key PEM to an X.509 public key PEM; any other kind: an unencrypted private
// key PEM to an unencrypted PKCS#8 PEM. The out text stays unchanged on failure (it may be the input).
int ConvertRsaKeyPem(const std::wstring& pem, std::wstring& outPem, int kind);

// RSASSA-PKCS1-v1_5 over SHA-256 of the data with an unencrypted PKCS#1 or PKCS#8 RSA private key PEM.
// 0 when the key cannot be read, the buffer cannot hold the signature, or signing fails.
int RsaSha256Sign(const std::wstring& privatePem, const uint8_t* data, size_t dataLength, uint8_t* signature,
                  size_t signatureCapacity, size_t& signatureLength);
