// Package writer and reader in modes 0, 4 and 6 against OpenSSL's raw AES-256 in the same run.
// The target: a mode-6 round trip (Pack + Unpack) of a 4 KiB payload costs no more than 1.5x the raw
// AES-256-CBC encryption and decryption of the same bytes plus their MD5 (one per side).
#include "protocol/PackageCipher.h"
#include "protocol/ZYKPackageCtrl.h"

#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

// Times the packing and unpacking of packages in two ways: as registered Google Benchmark cases,
// and in main as a direct comparison that prints a ratio. RoundTrip does the package side for
// both, writing into a buffer its caller keeps and reading back into a new package, while RawAes
// does bare cipher and digest work through EVP. FourKiB sets up package and buffer before a timing
// starts, so filling them is not measured.
const std::wstring kKey = L"0123456789abcdefghijklmnopqrstuv";
// The same 32 characters as kKey, one byte each, because EVP takes an AES-256 key as raw bytes.
// Change both together, so that the two sides are given the same key.
const uint8_t kRawKey[32] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f',
                             'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v'};

void FillForty(CZYKPackageCtrl& p) {
    // SYSTEMTIME has the weekday between month and day, so this is Friday 15 March 2024,
    // 10:20:30.400.
    SYSTEMTIME t{2024, 3, 5, 15, 10, 20, 30, 400};
    for (int i = 0; i < 40; ++i) {
        wchar_t name[32];
        swprintf(name, 32, L"Field%02d", i);
        switch (i % 4) {
        case 0:
            p.SetString(name, L"商户名称 merchant text value");
            break;
        case 1:
            p.SetInt(name, i * 1000);
            break;
        case 2:
            p.SetDouble(name, i * 3.25);
            break;
        default:
            p.SetDateTime(name, t);
            break;
        }
    }
}

// One Pack into a reused buffer and one Unpack into a fresh package.
bool RoundTrip(const CZYKPackageCtrl& p, std::vector<uint8_t>& buffer, int mode) {
    size_t size = 0;
    // The call with no buffer is there for the size alone, so its result is not looked at; its
    // cost is part of every timed round trip.
    p.Pack(nullptr, 0, size, mode, kKey);
    if (buffer.size() < size) {
        buffer.resize(size);
    }
    if (!p.Pack(buffer.data(), buffer.size(), size, mode, kKey)) {
        return false;
    }
    CZYKPackageCtrl back;
    back.Init();
    // Unpack gets the size Pack reported, not the buffer's, which may be larger, and takes key and
    // mode in the opposite order to Pack.
    bool ok = back.Unpack(buffer.data(), size, kKey, mode) == 1;
    back.Clear();
    back.Uninit();
    return ok;
}

void PackUnpackForty(benchmark::State& state) {
    int mode = static_cast<int>(state.range(0));
    CZYKPackageCtrl p;
    p.Init();
    FillForty(p);
    std::vector<uint8_t> buffer;
    for (auto _ : state) {
        if (!RoundTrip(p, buffer, mode)) {
            state.SkipWithError("round trip failed");
            break;
        }
    }
    p.Clear();
    p.Uninit();
}
BENCHMARK(PackUnpackForty)->Arg(0)->Arg(4)->Arg(6);

struct FourKiB {
    CZYKPackageCtrl p;
    std::vector<uint8_t> buffer;
    FourKiB() {
        p.Init();
        std::vector<uint8_t> data(4096 - 18); // with its record, the plain payload is 4096 bytes
        for (size_t i = 0; i < data.size(); ++i) {
            // The cast keeps the low byte: i = 2 gives 262, stored as 6. As 131 is odd, all 256
            // values come before the pattern repeats.
            data[i] = static_cast<uint8_t>(i * 131);
        }
        p.SetBinary(L"Payload", data.data(), data.size());
    }
    ~FourKiB() {
        p.Clear();
        p.Uninit();
    }
};

// AES-256-CBC encryption and decryption of 4096 bytes (with the padding block) plus two MD5s.
struct RawAes {
    std::vector<uint8_t> plain = std::vector<uint8_t>(4096, 0x5A);
    // 4096 is a multiple of the 16-byte block, so padding adds a whole block and the ciphertext is
    // 4112 bytes. The 32 spare bytes also cover the input length plus one block that
    // EVP_DecryptUpdate may need: 4112 + 16 = 4128.
    std::vector<uint8_t> cipher = std::vector<uint8_t>(4096 + 32);
    std::vector<uint8_t> back = std::vector<uint8_t>(4096 + 32);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~RawAes() { EVP_CIPHER_CTX_free(ctx); }
    bool Run() {
        int n = 0, m = 0, total = 0;
        EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, kRawKey, kZYKPackageCipherIV);
        EVP_EncryptUpdate(ctx, cipher.data(), &n, plain.data(), static_cast<int>(plain.size()));
        EVP_EncryptFinal_ex(ctx, cipher.data() + n, &m);
        total = n + m;
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned int mdLength = 0;
        EVP_Digest(cipher.data(), static_cast<size_t>(total), md, &mdLength, EVP_md5(), nullptr);
        EVP_Digest(cipher.data(), static_cast<size_t>(total), md, &mdLength, EVP_md5(), nullptr);
        EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, kRawKey, kZYKPackageCipherIV);
        EVP_DecryptUpdate(ctx, back.data(), &n, cipher.data(), total);
        bool ok = EVP_DecryptFinal_ex(ctx, back.data() + n, &m) == 1;
        benchmark::DoNotOptimize(md);
        return ok && n + m == 4096;
    }
};

void Mode6RoundTrip4KiB(benchmark::State& state) {
    FourKiB f;
    for (auto _ : state) {
        if (!RoundTrip(f.p, f.buffer, 6)) {
            state.SkipWithError("round trip failed");
            break;
        }
    }
    // Each iteration counts its 4096 bytes once, although they are both encrypted and decrypted;
    // the OpenSSL case counts alike, so the two rates compare.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}
BENCHMARK(Mode6RoundTrip4KiB);

void OpenSslAes256CbcPlusMd5_4KiB(benchmark::State& state) {
    RawAes raw;
    for (auto _ : state) {
        if (!raw.Run()) {
            state.SkipWithError("raw AES failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}
BENCHMARK(OpenSslAes256CbcPlusMd5_4KiB);

// Gives the mean over one unbroken stretch of runs: the clock is read only at its two ends, so
// reading it hardly weighs on a single run.
template <class F> double NanosPerRun(F&& run, int count) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        run();
    }
    auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / count;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    FourKiB f;
    RawAes raw;
    const int count = 20000;
    // These 2000 runs are not measured; they also bring f.buffer to its full size beforehand.
    NanosPerRun([&] { RoundTrip(f.p, f.buffer, 6); }, count / 10); // warm-up
    NanosPerRun([&] { raw.Run(); }, count / 10);
    double package = NanosPerRun([&] { RoundTrip(f.p, f.buffer, 6); }, count);
    double openssl = NanosPerRun([&] { raw.Run(); }, count);
    double ratio = package / openssl;
    printf("mode-6 round trip of 4 KiB: %.0f ns; OpenSSL AES-256-CBC both ways + MD5: %.0f ns; ratio %.2f "
           "(target <= 1.50): %s\n",
           package, openssl, ratio, ratio <= 1.5 ? "met" : "MISSED");
    return 0;
}
