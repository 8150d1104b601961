#include "foundation/RsaHelpers.h"
#include "foundation/TextHelpers.h"
#include "tests/support/TempFolder.h"

#include <fstream>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using Bytes = std::vector<uint8_t>;

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

Bytes FromHex(const std::wstring& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(
            uint8_t(std::stoi(std::string(hex.begin() + long(i), hex.begin() + long(i) + 2), nullptr, 16)));
    }
    return out;
}

// OpenSSL reads the public key text independently of Crypto++.
PkeyPtr PublicFromHexDer(const std::wstring& hex) {
    Bytes der = FromHex(hex);
    const unsigned char* p = der.data();
    PkeyPtr key(d2i_PUBKEY(nullptr, &p, long(der.size())));
    EXPECT_TRUE(key != nullptr);
    EXPECT_EQ(p, der.data() + der.size()) << "trailing bytes after SubjectPublicKeyInfo";
    return key;
}

PkeyPtr PemKey(const std::wstring& pem, bool isPublic) {
    std::string text = WideToNarrow(pem);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(text.data(), int(text.size())), BIO_free);
    return PkeyPtr(isPublic ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr)
                            : PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
}

Bytes OaepEncrypt(EVP_PKEY* key, const Bytes& plain) {
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key, nullptr),
                                                                    EVP_PKEY_CTX_free);
    EXPECT_EQ(EVP_PKEY_encrypt_init(ctx.get()), 1);
    EXPECT_EQ(EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING), 1);
    EXPECT_EQ(EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha1()), 1);
    size_t length = 0;
    EXPECT_EQ(EVP_PKEY_encrypt(ctx.get(), nullptr, &length, plain.data(), plain.size()), 1);
    Bytes out(length);
    EXPECT_EQ(EVP_PKEY_encrypt(ctx.get(), out.data(), &length, plain.data(), plain.size()), 1);
    out.resize(length);
    return out;
}

// Runs a program with a fixed argument vector (no shell) and gives its exit status, -1 when it did not run.
int RunProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        return -1;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

void WriteFile(const std::filesystem::path& path, const void* data, size_t length) {
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), std::streamsize(length));
}

bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
    return text.rfind(prefix, 0) == 0;
}

} // namespace

TEST(RsaHelpers, HexKeyPairAndOaepSlotRule) {
    const std::string seed = "1234567890qwertyuiopasdfghjklzxcvbnm1234567890qwertyuiopasdfghjk";
    std::wstring publicHex, privateHex;
    ASSERT_EQ(GenerateRsaKeyPairHex(2048, reinterpret_cast<const uint8_t*>(seed.data()), seed.size(),
                                    publicHex, privateHex),
              1);
    EXPECT_EQ(ToUpperText(publicHex), publicHex);
    EXPECT_EQ(ToUpperText(privateHex), privateHex);
    PkeyPtr publicKey = PublicFromHexDer(publicHex);
    ASSERT_TRUE(publicKey);
    EXPECT_EQ(EVP_PKEY_get_bits(publicKey.get()), 2048);
    // The private text is PKCS#8 DER, as OpenSSL reads it too.
    Bytes der = FromHex(privateHex);
    const unsigned char* p = der.data();
    PkeyPtr privateKey(d2i_AutoPrivateKey(nullptr, &p, long(der.size())));
    ASSERT_TRUE(privateKey);
    EXPECT_EQ(EVP_PKEY_eq(privateKey.get(), publicKey.get()), 1);

    // One block: a 32-byte key followed by 182 bytes of padding whose last byte is 182.
    Bytes plain(214, 182);
    for (size_t i = 0; i < 32; ++i) {
        plain[i] = uint8_t('A' + i % 26);
    }
    Bytes cipher = OaepEncrypt(publicKey.get(), plain);
    ASSERT_EQ(cipher.size(), 256u);
    Bytes out(300, 0);
    size_t length = 0;
    ASSERT_EQ(RsaOaepDecryptHexKey(privateHex, cipher.data(), cipher.size(), out.data(), out.size(), length),
              1);
    EXPECT_EQ(length, 32u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 32), Bytes(plain.begin(), plain.begin() + 32));
    EXPECT_EQ(Bytes(out.begin() + 32, out.end()), Bytes(268, 0));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data())), "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF");

    // A pad count of 0 removes nothing.
    plain[213] = 0;
    cipher = OaepEncrypt(publicKey.get(), plain);
    ASSERT_EQ(RsaOaepDecryptHexKey(privateHex, cipher.data(), cipher.size(), out.data(), out.size(), length),
              1);
    EXPECT_EQ(length, 214u);

    // Two blocks fill two slots; the count in the last slot may reach back into the first.
    Bytes first(214, 7), second(214, 0);
    second[213] = 250;
    Bytes two = OaepEncrypt(publicKey.get(), first);
    Bytes tail = OaepEncrypt(publicKey.get(), second);
    two.insert(two.end(), tail.begin(), tail.end());
    Bytes big(428, 0xEE);
    ASSERT_EQ(RsaOaepDecryptHexKey(privateHex, two.data(), two.size(), big.data(), big.size(), length), 1);
    EXPECT_EQ(length, 428u - 250u);
    EXPECT_EQ(big[177], 7);
    EXPECT_EQ(big[178], 0);

    // Refusals.
    size_t untouched = 99;
    EXPECT_EQ(RsaOaepDecryptHexKey(privateHex, two.data(), two.size(), big.data(), 427, untouched), 0);
    EXPECT_EQ(RsaOaepDecryptHexKey(privateHex, two.data(), 255, out.data(), out.size(), untouched), 0);
    EXPECT_EQ(RsaOaepDecryptHexKey(privateHex, two.data(), 257, out.data(), out.size(), untouched), 0);
    EXPECT_EQ(RsaOaepDecryptHexKey(privateHex, two.data(), 0, out.data(), out.size(), untouched), 0);
    Bytes damaged = cipher;
    damaged[100] ^= 1;
    EXPECT_EQ(RsaOaepDecryptHexKey(privateHex, damaged.data(), 256, out.data(), out.size(), untouched), 0);
    plain[213] = 215; // more than the 214 bytes written
    cipher = OaepEncrypt(publicKey.get(), plain);
    EXPECT_EQ(RsaOaepDecryptHexKey(privateHex, cipher.data(), 256, out.data(), out.size(), untouched), 0);
    for (const std::wstring& badKey :
         {std::wstring(), privateHex.substr(1), privateHex.substr(0, 200),
          privateHex.substr(0, 10) + L"G" + privateHex.substr(11), publicHex, std::wstring(L"中文")}) {
        EXPECT_EQ(RsaOaepDecryptHexKey(badKey, cipher.data(), 256, out.data(), out.size(), untouched), 0);
    }
    EXPECT_EQ(untouched, 99u);
}

TEST(RsaHelpers, PemGenerationAndConversion) {
    std::wstring publicPem, privatePem;
    int maxPlain = 0;
    ASSERT_EQ(GenerateRsaKeyPairPem(2048, publicPem, privatePem, maxPlain), 1);
    EXPECT_EQ(maxPlain, 245);
    EXPECT_TRUE(StartsWith(publicPem, L"-----BEGIN RSA PUBLIC KEY-----\n")) << publicPem;
    EXPECT_TRUE(StartsWith(privatePem, L"-----BEGIN RSA PRIVATE KEY-----\n"));
    PkeyPtr privateKey = PemKey(privatePem, false);
    ASSERT_TRUE(privateKey);
    EXPECT_EQ(EVP_PKEY_get_bits(privateKey.get()), 2048);

    std::wstring x509 = L"unchanged";
    ASSERT_EQ(ConvertRsaKeyPem(publicPem, x509, 1), 1);
    EXPECT_TRUE(StartsWith(x509, L"-----BEGIN PUBLIC KEY-----\n"));
    PkeyPtr publicKey = PemKey(x509, true);
    ASSERT_TRUE(publicKey);
    EXPECT_EQ(EVP_PKEY_eq(publicKey.get(), privateKey.get()), 1);

    std::wstring pkcs8;
    ASSERT_EQ(ConvertRsaKeyPem(privatePem, pkcs8, 0), 1);
    EXPECT_TRUE(StartsWith(pkcs8, L"-----BEGIN PRIVATE KEY-----\n"));
    PkeyPtr again = PemKey(pkcs8, false);
    ASSERT_TRUE(again);
    EXPECT_EQ(EVP_PKEY_eq(again.get(), privateKey.get()), 1);
    std::wstring same = pkcs8;
    ASSERT_EQ(ConvertRsaKeyPem(same, same, 7), 1);
    EXPECT_EQ(same, pkcs8);

    // What cannot be read leaves the out text as it was (callers pass the input as the output).
    std::wstring out = x509;
    EXPECT_EQ(ConvertRsaKeyPem(x509, out, 1), 0);
    EXPECT_EQ(out, x509);
    out = L"unchanged";
    for (const std::wstring& bad : {std::wstring(), std::wstring(L"-----BEGIN RSA PUBLIC KEY-----\nAAAA\n"),
                                    publicPem.substr(0, 100)}) {
        EXPECT_EQ(ConvertRsaKeyPem(bad, out, 1), 0);
        EXPECT_EQ(ConvertRsaKeyPem(bad, out, 0), 0);
    }
    EXPECT_EQ(ConvertRsaKeyPem(publicPem, out, 0), 0);
    EXPECT_EQ(out, L"unchanged");
}

TEST(RsaHelpers, Sha256SignatureVerifiesWithOpensslCli) {
    std::wstring publicPem, privatePem, x509, pkcs8;
    int maxPlain = 0;
    ASSERT_EQ(GenerateRsaKeyPairPem(2048, publicPem, privatePem, maxPlain), 1);
    ASSERT_EQ(ConvertRsaKeyPem(publicPem, x509, 1), 1);
    ASSERT_EQ(ConvertRsaKeyPem(privatePem, pkcs8, 0), 1);

    const std::string data = "app_id=2021&biz_content={\"out_trade_no\":\"订单1\"}&charset=utf-8";
    uint8_t signature[300];
    size_t length = 0;
    ASSERT_EQ(RsaSha256Sign(privatePem, reinterpret_cast<const uint8_t*>(data.data()), data.size(), signature,
                            sizeof(signature), length),
              1);
    ASSERT_EQ(length, 256u);
    // PKCS#1 v1.5 is deterministic: the PKCS#8 form of the key signs alike.
    uint8_t second[256];
    size_t secondLength = 0;
    ASSERT_EQ(RsaSha256Sign(pkcs8, reinterpret_cast<const uint8_t*>(data.data()), data.size(), second,
                            sizeof(second), secondLength),
              1);
    EXPECT_EQ(Bytes(second, second + secondLength), Bytes(signature, signature + length));

    CTempFolder folder;
    std::string pem = WideToNarrow(x509);
    WriteFile(folder / "public.pem", pem.data(), pem.size());
    WriteFile(folder / "data.bin", data.data(), data.size());
    WriteFile(folder / "data2.bin", "x", 1);
    WriteFile(folder / "sig.bin", signature, length);
    auto verify = [&](const std::string& file) {
        return RunProgram({"openssl", "dgst", "-sha256", "-verify", (folder / "public.pem").string(),
                           "-signature", (folder / "sig.bin").string(), (folder / file).string()});
    };
    EXPECT_EQ(verify("data.bin"), 0);
    EXPECT_EQ(verify("data2.bin"), 1);

    // The buffer must hold the modulus length.
    size_t untouched = 77;
    EXPECT_EQ(RsaSha256Sign(privatePem, reinterpret_cast<const uint8_t*>(data.data()), data.size(), signature,
                            255, untouched),
              0);
    EXPECT_EQ(RsaSha256Sign(x509, reinterpret_cast<const uint8_t*>(data.data()), data.size(), signature,
                            sizeof(signature), untouched),
              0);
    EXPECT_EQ(RsaSha256Sign(L"", nullptr, 0, signature, sizeof(signature), untouched), 0);
    EXPECT_EQ(untouched, 77u);
    // An empty message signs.
    EXPECT_EQ(RsaSha256Sign(privatePem, nullptr, 0, signature, sizeof(signature), length), 1);
}

TEST(RsaHelpers, EncryptedPrivateKeyIsRefusedWithoutPrompt) {
    std::wstring publicPem, privatePem;
    int maxPlain = 0;
    ASSERT_EQ(GenerateRsaKeyPairPem(1024, publicPem, privatePem, maxPlain), 1);
    EXPECT_EQ(maxPlain, 117);
    PkeyPtr key = PemKey(privatePem, false);
    ASSERT_TRUE(key);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    char password[] = "secret";
    ASSERT_EQ(
        PEM_write_bio_PKCS8PrivateKey(bio.get(), key.get(), EVP_aes_256_cbc(), password, 6, nullptr, nullptr),
        1);
    char* text = nullptr;
    long size = BIO_get_mem_data(bio.get(), &text);
    std::wstring encrypted = NarrowToWide(std::string(text, size_t(size)));
    ASSERT_TRUE(StartsWith(encrypted, L"-----BEGIN ENCRYPTED PRIVATE KEY-----"));
    std::wstring out = L"unchanged";
    EXPECT_EQ(ConvertRsaKeyPem(encrypted, out, 0), 0);
    EXPECT_EQ(out, L"unchanged");
    uint8_t signature[300];
    size_t length = 0;
    EXPECT_EQ(RsaSha256Sign(encrypted, reinterpret_cast<const uint8_t*>("x"), 1, signature, 300, length), 0);
}
