/*
 * Turns a package payload into its enciphered form and back by choosing a cipher from the mode
 * number. Both entry points first check mode, key and pointers, then run one primitive into the
 * caller's buffer. The length is handed out only after success, so a failed call leaves outLength
 * as it was, though the buffer may have been written.
 */
#include "protocol/PackageCipher.h"

#include "foundation/CipherHelpers.h"

#include <cstring>

const uint8_t kZYKPackageCipherIV[16] = {0x5A, 0x59, 0x4B, 0x50, 0x4B, 0x47, 0x2D, 0x49,
                                         0x56, 0x3A, 0x91, 0x2E, 0xC4, 0x07, 0x6B, 0xD3};

namespace {

int CheckModeAndKey(const uint8_t* key, size_t keyLength, int mode) {
    if (mode < 0 || mode > 8) {
        return 0;
    }
    // Modes 0 and 1 use no key, so a null or odd-sized one passes there. From mode 2 on the length
    // is settled here, which the primitives that take no key length rely on.
    if (mode >= 2 && (key == nullptr || keyLength != 32)) {
        return 0;
    }
    return 1;
}

// Modes 0 and 1, the same both ways: a copy, complemented in mode 1. The length.
size_t CopyPayload(const uint8_t* input, size_t length, uint8_t* output, int mode) {
    // The skip keeps a null input of length 0 away from memmove. The move, unlike memcpy, allows
    // input and output to overlap.
    if (length != 0) {
        memmove(output, input, length);
    }
    if (mode == 1) {
        InvertBytes(output, static_cast<ptrdiff_t>(length));
    }
    return length;
}

} // namespace

int EncipherPayload(const uint8_t* plain, size_t length, const uint8_t* key, size_t keyLength,
                    uint8_t* output, size_t& outLength, int mode) {
    if (!CheckModeAndKey(key, keyLength, mode) || output == nullptr || (plain == nullptr && length != 0)) {
        return 0;
    }
    static const uint8_t kNothing[1] = {0};
    if (plain == nullptr) {
        plain = kNothing; // the block ciphers read a null input as a size query
    }
    size_t written = 0;
    int ok = 0;
    switch (mode) {
    case 0:
    case 1:
        written = CopyPayload(plain, length, output, mode);
        ok = 1;
        break;
    case 2:
        // Nothing to encipher counts as success with written left at 0.
        ok = length == 0 ? 1 : SwapXorEncrypt(plain, output, length, key, keyLength, written);
        break;
    case 3:
        ok = AesEcbEncryptTable(plain, length, key, keyLength, output, written);
        break;
    case 4:
        ok = AesEcbEncrypt(plain, length, key, keyLength, output, written);
        break;
    case 5:
        ok = AesCbcEncryptTable(plain, length, key, keyLength, kZYKPackageCipherIV, output, written);
        break;
    case 6:
        ok = AesCbcEncrypt(plain, length, key, keyLength, kZYKPackageCipherIV, output, written);
        break;
    case 7:
        ok = DesEcbEncryptTable(plain, length, key, output, written);
        break;
    case 8:
        ok = DesEcbEncrypt(plain, length, key, output, written);
        break;
    }
    if (!ok) {
        return 0;
    }
    outLength = written;
    return 1;
}

int DecipherPayload(const uint8_t* cipher, size_t length, const uint8_t* key, size_t keyLength,
                    uint8_t* output, size_t& outLength, int mode) {
    if (!CheckModeAndKey(key, keyLength, mode) || output == nullptr || (cipher == nullptr && length != 0)) {
        return 0;
    }
    // A payload of 24 bytes passes in modes 7 and 8, being three blocks of 8, but fails in modes 3
    // to 6, where 24 % 16 leaves 8.
    size_t block = mode >= 7 ? 8 : 16;
    if (mode >= 3 && (length == 0 || length % block != 0)) {
        return 0;
    }
    size_t written = 0;
    int ok = 0;
    switch (mode) {
    case 0:
    case 1:
        written = CopyPayload(cipher, length, output, mode);
        ok = 1;
        break;
    case 2:
        ok = length == 0 ? 1 : SwapXorDecrypt(cipher, output, length, key, keyLength, written);
        break;
    case 3:
        ok = AesEcbDecryptTable(cipher, length, key, keyLength, output, written);
        break;
    case 4:
        ok = AesEcbDecrypt(cipher, length, key, keyLength, output, written);
        break;
    case 5:
        // This primitive takes the vector and output first and no key length, so do not copy the
        // argument order of its neighbours.
        ok = AesCbcDecryptTable(kZYKPackageCipherIV, output, cipher, length, key, written);
        break;
    case 6:
        ok = AesCbcDecrypt(cipher, length, key, keyLength, kZYKPackageCipherIV, output, written);
        break;
    case 7:
        ok = DesEcbDecryptTable(cipher, length, key, output, written);
        break;
    case 8:
        ok = DesEcbDecrypt(cipher, length, key, output, written);
        break;
    }
    if (!ok) {
        return 0;
    }
    // The padding count: the primitives refuse one above the block; keep that rule here too.
    if (mode >= 3 && written > length) {
        return 0;
    }
    outLength = written;
    return 1;
}
