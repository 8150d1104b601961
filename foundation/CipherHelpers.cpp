/*
 * Pads and chains whole blocks for AES and DES, adds two keyless or XOR byte transforms, and
 * builds the text cipher on top of them. The Table functions check their arguments and pass
 * EncipherPadded or DecipherPadded a callable that handles one block; the OpenSSL functions go
 * through CLibraryAes in bulk but follow the same padding rule. In the encipher functions that
 * pad, the output length is written before the input and key checks, so a length query needs no
 * key. The text functions convert text to bytes, run the table-driven CBC pair and convert the
 * result back, wiping keys and plain text as they go.
 */
#include "foundation/CipherHelpers.h"

#include "foundation/EncodingHelpers.h"
#include "foundation/TextHelpers.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <crypto++/des.h>
#include <openssl/evp.h>

namespace {

const size_t kAesBlock = 16;
const size_t kDesBlock = 8;
const size_t kAesKey = 32;

// The volatile pointer makes each store count as a visible effect, so the compiler may not drop
// the clearing of a buffer that is about to go out of scope.
void Wipe(void* data, size_t length) {
    volatile uint8_t* p = static_cast<volatile uint8_t*>(data);
    for (size_t i = 0; i < length; ++i) {
        p[i] = 0;
    }
}

// The result exceeds length by 1 to block bytes: with a block of 16, 0 gives 16, 16 gives 32 and
// 20 gives 20 + (16 - 4) = 32. Callers size buffers by it, so it must stay in step with the
// padding written below.
size_t PaddedLength(size_t length, size_t block) {
    return length + (block - length % block);
}

// Pads with p = block - (length mod block) bytes of value p (a whole block when aligned) and hands
// each block to encipher(in, out).
template <typename Encipher>
void EncipherPadded(const uint8_t* input, size_t length, size_t block, uint8_t* output, Encipher encipher) {
    // For 20 bytes and a block of 16, pad is 12: the second block carries 4 input bytes followed
    // by twelve bytes of value 12.
    const size_t pad = block - length % block;
    // Sized for the larger of the two blocks and shared by AES and DES, so block must not exceed
    // kAesBlock.
    uint8_t buffer[kAesBlock];
    for (size_t offset = 0; offset < length; offset += block) {
        // The pad value goes in first and the input is laid over it, so only a short last block
        // keeps any pad bytes.
        memset(buffer, int(pad), block);
        memcpy(buffer, input + offset, std::min(block, length - offset));
        encipher(buffer, output + offset);
    }
    // An aligned input, including an empty one, has no short block to hold the padding and gets a
    // block of its own. Without it the reader would take the last data byte for a pad count.
    if (pad == block) {
        memset(buffer, int(pad), block);
        encipher(buffer, output + length);
    }
    Wipe(buffer, sizeof(buffer));
}

// Deciphers every block, then removes the padding as the last byte counts it.
template <typename Decipher>
int DecipherPadded(const uint8_t* input, size_t length, size_t block, uint8_t* output, size_t& outLength,
                   Decipher decipher) {
    uint8_t buffer[kAesBlock];
    for (size_t offset = 0; offset < length; offset += block) {
        // Deciphering from a copy lets the output be the input buffer itself, and lets a CBC
        // callable still read the cipher block after its output is written.
        memcpy(buffer, input + offset, block);
        decipher(buffer, output + offset);
    }
    Wipe(buffer, sizeof(buffer));
    // Reads the last output byte, so length must not be 0; CipherLengthOk has to run first. With
    // length 32 and a last byte of 12, bytes 20 to 31 are zeroed and outLength becomes 20. A last
    // byte of 0 removes nothing.
    const size_t pad = output[length - 1];
    // On this path outLength is not written and the deciphered blocks stay in output, which the
    // caller has to clear if they matter.
    if (pad > block) {
        return 0;
    }
    memset(output + length - pad, 0, pad);
    outLength = length - pad;
    return 1;
}

bool CipherLengthOk(const uint8_t* input, size_t length, size_t block) {
    return input != nullptr && length != 0 && length % block == 0;
}

// OpenSSL's AES-256 (ECB, or CBC from iv) over whole blocks, with the padding rules above done
// here: OpenSSL's own padding check is stricter than the one the packages keep.
class CLibraryAes {
public:
    // Any failed step leaves m_ok false instead of throwing, and Blocks then refuses to work. The
    // two ciphers are fetched once, on first use, and kept for the life of the process, because a
    // fetch is too costly to repeat for each message.
    CLibraryAes(bool cbc, bool encrypt, const uint8_t* key, const uint8_t* iv) : m_ctx(EVP_CIPHER_CTX_new()) {
        static EVP_CIPHER* const ecbCipher = EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr);
        static EVP_CIPHER* const cbcCipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
        EVP_CIPHER* cipher = cbc ? cbcCipher : ecbCipher;
        m_ok = m_ctx != nullptr && cipher != nullptr &&
               EVP_CipherInit_ex2(m_ctx, cipher, key, cbc ? iv : nullptr, encrypt ? 1 : 0, nullptr) == 1 &&
               EVP_CIPHER_CTX_set_padding(m_ctx, 0) == 1;
    }
    ~CLibraryAes() { EVP_CIPHER_CTX_free(m_ctx); }
    // The destructor frees m_ctx, so a copy would free the same context twice.
    CLibraryAes(const CLibraryAes&) = delete;
    CLibraryAes& operator=(const CLibraryAes&) = delete;

    // Whole blocks, in pieces that an int can count.
    bool Blocks(const uint8_t* input, size_t length, uint8_t* output) {
        // 2^30 fits an int and is a multiple of 16, so no piece ends inside a block. With
        // OpenSSL's padding off, whole blocks come out at once, which is why written must equal
        // count and no final call is made.
        const size_t piece = size_t(1) << 30;
        // The chaining value lives in m_ctx, so consecutive pieces and consecutive calls continue
        // one CBC chain. A length of 0 just returns the present m_ok.
        for (size_t done = 0; m_ok && done < length;) {
            size_t count = std::min(piece, length - done);
            int written = 0;
            m_ok = EVP_CipherUpdate(m_ctx, output + done, &written, input + done, int(count)) == 1 &&
                   size_t(written) == count;
            done += count;
        }
        return m_ok;
    }

private:
    EVP_CIPHER_CTX* m_ctx;
    bool m_ok = false;
};

int LibraryAesEncrypt(bool cbc, const uint8_t* input, size_t length, const uint8_t* key, const uint8_t* iv,
                      uint8_t* output) {
    CLibraryAes aes(cbc, true, key, iv);
    // Splits the input into its whole blocks and a remainder of 0 to 15 bytes. For 20 bytes, whole
    // is 16 and last holds 4 input bytes and twelve 12s; for 16 bytes, last is sixteen 16s.
    const size_t whole = length / kAesBlock * kAesBlock;
    uint8_t last[kAesBlock];
    memset(last, int(kAesBlock - (length - whole)), kAesBlock);
    if (length > whole) {
        memcpy(last, input + whole, length - whole);
    }
    // The order matters for CBC: the padded block must chain from the last whole block, through
    // the same context.
    bool ok = aes.Blocks(input, whole, output) && aes.Blocks(last, kAesBlock, output + whole);
    Wipe(last, sizeof(last));
    return ok ? 1 : 0;
}

int LibraryAesDecrypt(bool cbc, const uint8_t* input, size_t length, const uint8_t* key, const uint8_t* iv,
                      uint8_t* output, size_t& outLength) {
    CLibraryAes aes(cbc, false, key, iv);
    if (!aes.Blocks(input, length, output)) {
        return 0;
    }
    // The same rule as in DecipherPadded, applied after all blocks are deciphered in one go. The
    // caller has already ruled out length 0, so the last byte exists.
    const size_t pad = output[length - 1];
    if (pad > kAesBlock) {
        return 0;
    }
    memset(output + length - pad, 0, pad);
    outLength = length - pad;
    return 1;
}

// The text cipher's IV: the low byte of each of the first 16 characters, zero-filled.
void TextIv(const std::wstring& ivText, uint8_t* iv) {
    // Clearing first gives a short text its zero fill. Characters past the sixteenth are ignored,
    // and U+661F, for example, contributes 0x1F.
    memset(iv, 0, kAesBlock);
    for (size_t i = 0; i < kAesBlock && i < ivText.size(); ++i) {
        iv[i] = uint8_t(uint32_t(ivText[i]) & 0xFF);
    }
}

} // namespace

// Expands the key once, then lets EncipherPadded feed the blocks one at a time in mode 0, where no
// IV is needed. The schedule is as sensitive as the key it was derived from and is wiped before
// returning.
int AesEcbEncryptTable(const uint8_t* input, size_t inputLength, const uint8_t* key, size_t keyLength,
                       uint8_t* output, size_t& outLength) {
    outLength = PaddedLength(inputLength, kAesBlock);
    if (input == nullptr) {
        return 1;
    }
    if (keyLength != kAesKey || key == nullptr) {
        return 0;
    }
    AesKeySchedule schedule;
    AesSetEncryptKey(key, &schedule);
    EncipherPadded(input, inputLength, kAesBlock, output, [&](const uint8_t* in, uint8_t* out) {
        AesEncryptBlocks(nullptr, in, &schedule, out, 1, 0);
    });
    Wipe(&schedule, sizeof(schedule));
    return 1;
}

// Checks the length before touching output, because DecipherPadded relies on at least one whole
// block. The result is held in a variable so that the schedule is wiped for a refused padding too.
int AesEcbDecryptTable(const uint8_t* input, size_t inputLength, const uint8_t* key, size_t keyLength,
                       uint8_t* output, size_t& outLength) {
    if (!CipherLengthOk(input, inputLength, kAesBlock) || keyLength != kAesKey || key == nullptr) {
        return 0;
    }
    AesKeySchedule schedule;
    AesSetDecryptKey(key, &schedule);
    int result = DecipherPadded(
        input, inputLength, kAesBlock, output, outLength,
        [&](const uint8_t* in, uint8_t* out) { AesDecryptBlocks(nullptr, out, &schedule, in, 1, 0); });
    Wipe(&schedule, sizeof(schedule));
    return result;
}

int AesCbcEncryptTable(const uint8_t* input, size_t inputLength, const uint8_t* key, size_t keyLength,
                       const uint8_t* iv, uint8_t* output, size_t& outLength) {
    outLength = PaddedLength(inputLength, kAesBlock);
    if (input == nullptr) {
        return 1;
    }
    if (keyLength != kAesKey || key == nullptr || iv == nullptr) {
        return 0;
    }
    AesKeySchedule schedule;
    AesSetEncryptKey(key, &schedule);
    // AesEncryptBlocks leaves its iv argument unchanged and handles one block per call here, so
    // the chain between calls is kept in this copy. The caller's IV stays as it was.
    uint8_t chain[kAesBlock];
    memcpy(chain, iv, kAesBlock);
    EncipherPadded(input, inputLength, kAesBlock, output, [&](const uint8_t* in, uint8_t* out) {
        AesEncryptBlocks(chain, in, &schedule, out, 1, 1);
        // Each cipher block becomes the IV of the next one; without this copy every block would be
        // chained from the original IV.
        memcpy(chain, out, kAesBlock);
    });
    Wipe(&schedule, sizeof(schedule));
    return 1;
}

// Takes iv and output ahead of input, unlike the other functions, and has no key length to check:
// 32 bytes are read from key.
int AesCbcDecryptTable(const uint8_t* iv, uint8_t* output, const uint8_t* input, size_t inputLength,
                       const uint8_t* key, size_t& outLength) {
    if (!CipherLengthOk(input, inputLength, kAesBlock) || key == nullptr || iv == nullptr) {
        return 0;
    }
    AesKeySchedule schedule;
    AesSetDecryptKey(key, &schedule);
    uint8_t chain[kAesBlock];
    memcpy(chain, iv, kAesBlock);
    int result = DecipherPadded(input, inputLength, kAesBlock, output, outLength,
                                [&](const uint8_t* in, uint8_t* out) {
                                    AesDecryptBlocks(chain, out, &schedule, in, 1, 1);
                                    // Must follow the deciphering, which still needs the previous
                                    // cipher block. Here in is DecipherPadded's copy, so it holds
                                    // the cipher bytes even when output has overwritten the input.
                                    memcpy(chain, in, kAesBlock);
                                });
    Wipe(&schedule, sizeof(schedule));
    return result;
}

int AesEcbEncrypt(const uint8_t* input, size_t inputLength, const uint8_t* key, size_t keyLength,
                  uint8_t* output, size_t& outLength) {
    outLength = PaddedLength(inputLength, kAesBlock);
    if (input == nullptr) {
        return 1;
    }
    if (keyLength != kAesKey || key == nullptr) {
        return 0;
    }
    return LibraryAesEncrypt(false, input, inputLength, key, nullptr, output);
}

int AesEcbDecrypt(const uint8_t* input, size_t inputLength, const uint8_t* key, size_t keyLength,
                  uint8_t* output, size_t& outLength) {
    if (!CipherLengthOk(input, inputLength, kAesBlock) || keyLength != kAesKey || key == nullptr) {
        return 0;
    }
    return LibraryAesDecrypt(false, input, inputLength, key, nullptr, output, outLength);
}

int AesCbcEncrypt(const uint8_t* input, size_t inputLength, const uint8_t* key, size_t keyLength,
                  const uint8_t* iv, uint8_t* output, size_t& outLength) {
    outLength = PaddedLength(inputLength, kAesBlock);
    if (input == nullptr) {
        return 1;
    }
    if (keyLength != kAesKey || key == nullptr || iv == nullptr) {
        return 0;
    }
    return LibraryAesEncrypt(true, input, inputLength, key, iv, output);
}

int AesCbcDecrypt(const uint8_t* input, size_t inputLength, const uint8_t* key, size_t keyLength,
                  const uint8_t* iv, uint8_t* output, size_t& outLength) {
    if (!CipherLengthOk(input, inputLength, kAesBlock) || keyLength != kAesKey || key == nullptr ||
        iv == nullptr) {
        return 0;
    }
    return LibraryAesDecrypt(true, input, inputLength, key, iv, output, outLength);
}

// There is no key length parameter, so the caller must supply at least 8 bytes. DesCrypt sets up
// the subkeys again for each block, and its last argument selects the direction: 0 enciphers, 1
// deciphers.
int DesEcbEncryptTable(const uint8_t* input, size_t inputLength, const uint8_t* key, uint8_t* output,
                       size_t& outLength) {
    outLength = PaddedLength(inputLength, kDesBlock);
    if (input == nullptr) {
        return 1;
    }
    if (key == nullptr) {
        return 0;
    }
    EncipherPadded(input, inputLength, kDesBlock, output,
                   [&](const uint8_t* in, uint8_t* out) { DesCrypt(key, out, in, 0); });
    return 1;
}

int DesEcbDecryptTable(const uint8_t* input, size_t inputLength, const uint8_t* key, uint8_t* output,
                       size_t& outLength) {
    if (!CipherLengthOk(input, inputLength, kDesBlock) || key == nullptr) {
        return 0;
    }
    return DecipherPadded(input, inputLength, kDesBlock, output, outLength,
                          [&](const uint8_t* in, uint8_t* out) { DesCrypt(key, out, in, 1); });
}

int DesEcbEncrypt(const uint8_t* input, size_t inputLength, const uint8_t* key, uint8_t* output,
                  size_t& outLength) {
    outLength = PaddedLength(inputLength, kDesBlock);
    if (input == nullptr) {
        return 1;
    }
    if (key == nullptr) {
        return 0;
    }
    CryptoPP::DES::Encryption des(key, kDesBlock);
    // The null second argument of ProcessAndXorBlock means that nothing is XORed into the result,
    // which leaves plain ECB.
    EncipherPadded(input, inputLength, kDesBlock, output,
                   [&](const uint8_t* in, uint8_t* out) { des.ProcessAndXorBlock(in, nullptr, out); });
    return 1;
}

int DesEcbDecrypt(const uint8_t* input, size_t inputLength, const uint8_t* key, uint8_t* output,
                  size_t& outLength) {
    if (!CipherLengthOk(input, inputLength, kDesBlock) || key == nullptr) {
        return 0;
    }
    CryptoPP::DES::Decryption des(key, kDesBlock);
    return DecipherPadded(input, inputLength, kDesBlock, output, outLength,
                          [&](const uint8_t* in, uint8_t* out) { des.ProcessAndXorBlock(in, nullptr, out); });
}

// Both steps run in output, so input is left alone unless the two are the same buffer. Bytes 01 02
// 03 with key 10 20 become 02 01 03 after the swap and 12 21 13 after the XOR. An empty input
// succeeds even with null buffers, but still needs a key.
int SwapXorEncrypt(const uint8_t* input, uint8_t* output, size_t length, const uint8_t* key, size_t keyLength,
                   size_t& outLength) {
    if (key == nullptr || keyLength == 0 || (length != 0 && (input == nullptr || output == nullptr))) {
        return 0;
    }
    if (length != 0) {
        // memmove rather than memcpy, so input and output may overlap or be identical.
        memmove(output, input, length);
    }
    // The bound i + 1 < length leaves the last byte of an odd length in place; it is still XORed
    // below.
    for (size_t i = 0; i + 1 < length; i += 2) {
        std::swap(output[i], output[i + 1]);
    }
    for (size_t i = 0; i < length; ++i) {
        output[i] ^= key[i % keyLength];
    }
    outLength = length;
    return 1;
}

int SwapXorDecrypt(const uint8_t* input, uint8_t* output, size_t length, const uint8_t* key, size_t keyLength,
                   size_t& outLength) {
    if (key == nullptr || keyLength == 0 || (length != 0 && (input == nullptr || output == nullptr))) {
        return 0;
    }
    if (length != 0) {
        memmove(output, input, length);
    }
    // The XOR has to come off before the swap, because the key was applied to the swapped
    // positions: 12 21 13 with key 10 20 gives 02 01 03, and the swap then gives 01 02 03.
    for (size_t i = 0; i < length; ++i) {
        output[i] ^= key[i % keyLength];
    }
    for (size_t i = 0; i + 1 < length; i += 2) {
        std::swap(output[i], output[i + 1]);
    }
    outLength = length;
    return 1;
}

// The operator ~ works on an int, so the cast keeps just the low byte: 0x0F becomes 0xF0. A second
// call restores the buffer, so one function serves both directions.
int InvertBytes(uint8_t* buffer, ptrdiff_t length) {
    for (ptrdiff_t i = 0; i < length; ++i) {
        buffer[i] = uint8_t(~buffer[i]);
    }
    return 1;
}

int AesEncryptTextBase64(const std::wstring& text, const std::wstring& keyText, const std::wstring& ivText,
                         std::wstring& out) {
    uint8_t iv[kAesBlock];
    TextIv(ivText, iv);
    std::string key = WideToNarrow(keyText);
    // The count is of converted bytes, not characters, as one character can take more than one
    // byte.
    if (key.size() != kAesKey) {
        Wipe(key.data(), key.size());
        return 0;
    }
    std::string plain = WideToUtf16LE(text);
    // An empty result from a non-empty text means the conversion failed. An empty text is valid
    // and enciphers to a single block of padding.
    if (plain.empty() && !text.empty()) {
        Wipe(key.data(), key.size());
        return 0;
    }
    std::vector<uint8_t> cipher(PaddedLength(plain.size(), kAesBlock));
    size_t cipherLength = 0;
    int result = AesCbcEncryptTable(reinterpret_cast<const uint8_t*>(plain.data()), plain.size(),
                                    reinterpret_cast<const uint8_t*>(key.data()), key.size(), iv,
                                    cipher.data(), cipherLength);
    // Done before the result is looked at, so that both outcomes clear the plain text and the key.
    Wipe(plain.data(), plain.size());
    Wipe(key.data(), key.size());
    if (!result) {
        return 0;
    }
    std::string encoded;
    Base64Encode(cipherLength, cipher.data(), encoded);
    // out is first written here, after the last step that can refuse. A text of 4 ASCII characters
    // is 8 bytes, one padded block of 16, and 24 Base64 characters.
    out = NarrowToWide(encoded);
    return 1;
}

int AesDecryptTextBase64(const std::wstring& base64Text, const std::wstring& keyText,
                         const std::wstring& ivText, std::wstring& out) {
    uint8_t iv[kAesBlock];
    TextIv(ivText, iv);
    std::string key = WideToNarrow(keyText);
    // This check is what meets AesCbcDecryptTable's demand for a 32-byte key.
    if (key.size() != kAesKey) {
        Wipe(key.data(), key.size());
        return 0;
    }
    std::string encoded = WideToNarrow(base64Text);
    // Generous on purpose, since Base64 decodes to at most three quarters of its length: 24
    // characters give 48 + 16 = 64 bytes for a 16-byte result. The spare bytes stay zero in plain
    // and end the scan below.
    size_t capacity = (2 * base64Text.size()) / kAesBlock * kAesBlock + kAesBlock;
    std::vector<uint8_t> cipher(capacity, 0);
    size_t cipherLength = capacity;
    std::vector<uint8_t> plain(capacity, 0);
    size_t plainLength = 0;
    // cipherLength goes in as the buffer size and is used as the cipher length by the second call,
    // so the decoding must come first; && guarantees that order and skips deciphering when
    // decoding fails.
    int result = Base64Decode(encoded, cipher.data(), cipherLength) &&
                 AesCbcDecryptTable(iv, plain.data(), cipher.data(), cipherLength,
                                    reinterpret_cast<const uint8_t*>(key.data()), plainLength);
    Wipe(key.data(), key.size());
    if (!result) {
        // A refused padding leaves the deciphered blocks behind.
        Wipe(plain.data(), plain.size());
        return 0;
    }
    // The text ends at the first zero code unit; the zeroed padding guarantees one.
    size_t units = 0;
    // Compares both bytes of a unit, since an ASCII character has a zero high byte: 41 00 42 00 00
    // 00 gives 2 units. The capacity bound keeps the scan inside the buffer.
    while (2 * units + 1 < capacity && (plain[2 * units] != 0 || plain[2 * units + 1] != 0)) {
        ++units;
    }
    std::string bytes(reinterpret_cast<const char*>(plain.data()), 2 * units);
    out = Utf16LEToWide(bytes);
    // bytes is a second copy of the plain text, so it is wiped as well as plain.
    Wipe(bytes.data(), bytes.size());
    Wipe(plain.data(), plain.size());
    return 1;
}
