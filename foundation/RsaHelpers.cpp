// Crypto++'s singletons use std::atomic_thread_fence, which GCC reports under ThreadSanitizer.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic ignored "-Wtsan"
#endif

#include "foundation/RsaHelpers.h"

#include "foundation/TextHelpers.h"

#include <cctype>
#include <memory>

#include <crypto++/filters.h>
#include <crypto++/hex.h>
#include <crypto++/randpool.h>
#include <crypto++/rsa.h>
#include <openssl/bio.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

namespace {

// These deleters tie OpenSSL's C objects to unique_ptr, so the many early returns below release
// what was made up to that point.
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct EncoderFree {
    void operator()(OSSL_ENCODER_CTX* ctx) const { OSSL_ENCODER_CTX_free(ctx); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

// A narrow text that is wiped when it goes: key material passes through these.
struct SecretText {
    std::string text;
    ~SecretText() { OPENSSL_cleanse(text.data(), text.size()); }
};

// Feeds fresh system randomness into a Crypto++ pool (the library's default pool starts from nothing).
bool AddSystemEntropy(CryptoPP::RandomPool& pool) {
    // The callers give up when this fails, so no key is generated or used with a pool that lacks
    // system randomness.
    uint8_t entropy[32];
    if (RAND_bytes(entropy, sizeof(entropy)) != 1) {
        return false;
    }
    pool.IncorporateEntropy(entropy, sizeof(entropy));
    OPENSSL_cleanse(entropy, sizeof(entropy));
    return true;
}

// Two digits make one byte, hence the even length. Checking up front matters because the Crypto++
// decoder skips characters that are not hex digits instead of reporting them. The unsigned char
// keeps isxdigit within its defined range.
bool IsHexText(const std::string& text) {
    if (text.empty() || text.size() % 2 != 0) {
        return false;
    }
    for (unsigned char c : text) {
        if (!std::isxdigit(c)) {
            return false;
        }
    }
    return true;
}

// A password callback that refuses: an encrypted PEM fails instead of asking on the terminal.
int NoPassword(char*, int, int, void*) {
    return -1;
}

// The BIO reads straight from the string's memory without copying it, so the text must outlive the
// BIO and stay unchanged while it is read.
BioPtr ReadBio(const std::string& text) {
    return BioPtr(BIO_new_mem_buf(text.data(), int(text.size())));
}

bool BioToWide(BIO* bio, std::wstring& out) {
    char* data = nullptr;
    long length = BIO_get_mem_data(bio, &data);
    if (length <= 0 || data == nullptr) {
        return false;
    }
    // The memory behind data still belongs to the BIO, so the text is copied out; the narrow copy
    // is wiped on return. An empty conversion result counts as failure.
    SecretText narrow{std::string(data, size_t(length))};
    out = NarrowToWide(narrow.text);
    return !out.empty();
}

PkeyPtr ReadPrivateKey(const std::wstring& pem) {
    SecretText narrow{WideToNarrow(pem)};
    if (narrow.text.empty()) {
        return nullptr;
    }
    BioPtr bio = ReadBio(narrow.text);
    if (!bio) {
        return nullptr;
    }
    // Accepts both the traditional and the PKCS#8 form. Null stands for any failure: an empty
    // text, unreadable PEM or an encrypted key.
    return PkeyPtr(PEM_read_bio_PrivateKey(bio.get(), nullptr, NoPassword, nullptr));
}

} // namespace

int GenerateRsaKeyPairHex(unsigned int bits, const uint8_t* seed, size_t seedLength, std::wstring& publicKey,
                          std::wstring& privateKey) {
    try {
        CryptoPP::RandomPool pool;
        if (seed != nullptr && seedLength > 0) {
            // The seed only adds to the pool. System randomness always follows, so the same seed
            // does not bring back the same key pair.
            pool.IncorporateEntropy(seed, seedLength);
        }
        if (!AddSystemEntropy(pool)) {
            return 0;
        }
        CryptoPP::RSAES_OAEP_SHA_Decryptor decryptor(pool, bits);
        CryptoPP::RSAES_OAEP_SHA_Encryptor encryptor(decryptor);
        std::string publicHex;
        SecretText privateHex;
        // The encoder owns the sink passed to it and writes uppercase digits. Save feeds it the
        // DER form of the key, and MessageEnd flushes what is still buffered, so the string is
        // complete only after that call.
        CryptoPP::HexEncoder publicSink(new CryptoPP::StringSink(publicHex), true);
        encryptor.AccessKey().Save(publicSink);
        publicSink.MessageEnd();
        CryptoPP::HexEncoder privateSink(new CryptoPP::StringSink(privateHex.text), true);
        decryptor.AccessKey().Save(privateSink);
        privateSink.MessageEnd();
        // The outputs are assigned after both keys have been encoded, so a Crypto++ error leaves
        // the caller's strings as they were.
        publicKey = NarrowToWide(publicHex);
        privateKey = NarrowToWide(privateHex.text);
        return 1;
    } catch (const CryptoPP::Exception&) {
        return 0;
    }
}

// Decodes the hex text to DER, loads and validates the key, then decrypts the cipher block by
// block into output and strips the padding named by the last byte. plainLength is set only on
// success.
int RsaOaepDecryptHexKey(const std::wstring& privateKeyHex, const uint8_t* cipher, size_t cipherLength,
                         uint8_t* output, size_t outputCapacity, size_t& plainLength) {
    SecretText hex{WideToNarrow(privateKeyHex)};
    if (!IsHexText(hex.text) || cipher == nullptr || output == nullptr) {
        return 0;
    }
    try {
        SecretText der;
        CryptoPP::StringSource decode(hex.text, true,
                                      new CryptoPP::HexDecoder(new CryptoPP::StringSink(der.text)));
        CryptoPP::RSA::PrivateKey key;
        CryptoPP::StringSource source(der.text, true);
        key.Load(source);
        CryptoPP::RandomPool pool;
        // The loaded key is checked before use, as Load only parses its numbers. The same pool
        // later serves Decrypt, which needs randomness for blinding.
        if (!AddSystemEntropy(pool) || !key.Validate(pool, 1)) {
            return 0;
        }
        CryptoPP::RSAES_OAEP_SHA_Decryptor decryptor(key);
        // k is the cipher block size and m the most plaintext one block can carry. With a 1024-bit
        // key k is 128 and m is 128 - 2 * 20 - 2 = 86, since OAEP with SHA-1 takes 42 bytes.
        const size_t k = decryptor.FixedCiphertextLength();
        const size_t m = decryptor.FixedMaxPlaintextLength();
        if (k == 0 || m == 0 || cipherLength == 0 || cipherLength % k != 0) {
            return 0;
        }
        const size_t blocks = cipherLength / k;
        // Dividing avoids an overflow in blocks * m. Three blocks with m = 86 need 258 bytes; a
        // capacity of 257 gives 257 / 86 = 2, so the call is refused before anything is written.
        if (blocks > outputCapacity / m) {
            return 0;
        }
        for (size_t i = 0; i < blocks; ++i) {
            CryptoPP::DecodingResult result = decryptor.Decrypt(pool, cipher + i * k, k, output + i * m);
            if (!result.isValidCoding) {
                return 0;
            }
        }
        // Every block counts as m bytes, matching the stride of the loop. At least one block
        // exists here, so the last byte can be read.
        const size_t written = blocks * m;
        const size_t pad = output[written - 1];
        // The last byte tells how many closing bytes are padding. Two blocks of 86 bytes with a
        // last byte of 5 leave 172 - 5 = 167 bytes. The bound by written keeps the subtraction
        // below from wrapping around.
        if (pad > k || pad > written) {
            return 0;
        }
        OPENSSL_cleanse(output + written - pad, pad);
        plainLength = written - pad;
        return 1;
    } catch (const CryptoPP::Exception&) {
        return 0;
    }
}

int GenerateRsaKeyPairPem(unsigned int bits, std::wstring& publicPem, std::wstring& privatePem,
                          int& maxPlainLength) {
    // PKCS#1 v1.5 encryption padding takes at least 11 bytes of the modulus: 2048 bits give 256 -
    // 11 = 245. It is stored before the first step that can fail, so it is set even when the
    // result is 0.
    maxPlainLength = int(bits / 8) - 11;
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), int(bits)) <= 0) {
        return 0;
    }
    // The public exponent is 65537. The set1 call leaves ownership with the caller, so exponent
    // still frees the number.
    std::unique_ptr<BIGNUM, decltype(&BN_free)> exponent(BN_new(), BN_free);
    if (!exponent || BN_set_word(exponent.get(), RSA_F4) != 1 ||
        EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx.get(), exponent.get()) <= 0) {
        return 0;
    }
    EVP_PKEY* generated = nullptr;
    if (EVP_PKEY_generate(ctx.get(), &generated) <= 0) {
        return 0;
    }
    // Takes ownership at once, so the returns below free the key.
    PkeyPtr key(generated);
    // PKCS#1 forms: "RSA PUBLIC KEY" and "RSA PRIVATE KEY".
    BioPtr publicBio(BIO_new(BIO_s_mem()));
    BioPtr privateBio(BIO_new(BIO_s_mem()));
    std::unique_ptr<OSSL_ENCODER_CTX, EncoderFree> encoder(
        OSSL_ENCODER_CTX_new_for_pkey(key.get(), EVP_PKEY_PUBLIC_KEY, "PEM", "type-specific", nullptr));
    if (!publicBio || !privateBio || !encoder || OSSL_ENCODER_to_bio(encoder.get(), publicBio.get()) != 1 ||
        PEM_write_bio_PrivateKey_traditional(privateBio.get(), key.get(), nullptr, nullptr, 0, nullptr,
                                             nullptr) != 1) {
        return 0;
    }
    // Both texts are converted into locals first: the caller gets a matching pair or keeps both
    // old strings.
    std::wstring publicText, privateText;
    if (!BioToWide(publicBio.get(), publicText) || !BioToWide(privateBio.get(), privateText)) {
        return 0;
    }
    publicPem = std::move(publicText);
    privatePem = std::move(privateText);
    return 1;
}

// Rewraps a key without changing it. Kind 1 turns a PKCS#1 public key into the "PUBLIC KEY" form;
// any other kind turns a private key into unencrypted PKCS#8. The result is built in a local, so
// pem and outPem may be the same string.
int ConvertRsaKeyPem(const std::wstring& pem, std::wstring& outPem, int kind) {
    BioPtr out(BIO_new(BIO_s_mem()));
    if (!out) {
        return 0;
    }
    if (kind == 1) {
        std::string narrow = WideToNarrow(pem);
        BioPtr in = ReadBio(narrow);
        char* name = nullptr;
        char* header = nullptr;
        unsigned char* der = nullptr;
        long length = 0;
        if (!in || PEM_read_bio(in.get(), &name, &header, &der, &length) != 1) {
            return 0;
        }
        PkeyPtr key;
        // PEM_read_bio accepts any label, so the label is checked before the bytes are parsed as a
        // PKCS#1 public key. With another label key stays null and the call fails below.
        if (std::string(name) == "RSA PUBLIC KEY") {
            // d2i_PublicKey moves the pointer it is given past the data it read. It gets a copy,
            // so that der still points to the start of the block when it is freed.
            const unsigned char* p = der;
            key.reset(d2i_PublicKey(EVP_PKEY_RSA, nullptr, &p, length));
        }
        // Freed before key is tested, so success and failure both release the three buffers.
        OPENSSL_free(name);
        OPENSSL_free(header);
        OPENSSL_free(der);
        if (!key || PEM_write_bio_PUBKEY(out.get(), key.get()) != 1) {
            return 0;
        }
    } else {
        PkeyPtr key = ReadPrivateKey(pem);
        if (!key ||
            PEM_write_bio_PKCS8PrivateKey(out.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
            return 0;
        }
    }
    std::wstring converted;
    if (!BioToWide(out.get(), converted)) {
        return 0;
    }
    outPem = std::move(converted);
    return 1;
}

// Signs the SHA-256 digest of data with PKCS#1 v1.5 padding. signatureLength is written only on
// success.
int RsaSha256Sign(const std::wstring& privatePem, const uint8_t* data, size_t dataLength, uint8_t* signature,
                  size_t signatureCapacity, size_t& signatureLength) {
    PkeyPtr key = ReadPrivateKey(privatePem);
    if (!key || !EVP_PKEY_is_a(key.get(), "RSA") || signature == nullptr) {
        return 0;
    }
    const int size = EVP_PKEY_get_size(key.get());
    // The signature is as long as the modulus, 256 bytes for a 2048-bit key; a smaller buffer is
    // refused before signing.
    if (size <= 0 || size_t(size) > signatureCapacity) {
        return 0;
    }
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> md(EVP_MD_CTX_new());
    // Set by EVP_DigestSignInit and owned by md, so it must not be freed separately.
    EVP_PKEY_CTX* pctx = nullptr;
    if (!md || EVP_DigestSignInit(md.get(), &pctx, EVP_sha256(), nullptr, key.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) <= 0) {
        return 0;
    }
    // Gives the digest a valid address when data is null. Only one byte lies behind it, so null
    // data must come with a length of 0.
    static const uint8_t none = 0;
    // Goes in as the room available and comes back as the number of bytes written.
    size_t length = signatureCapacity;
    if (EVP_DigestSign(md.get(), signature, &length, data != nullptr ? data : &none, dataLength) != 1) {
        return 0;
    }
    signatureLength = length;
    return 1;
}
