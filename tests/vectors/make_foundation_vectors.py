#!/usr/bin/python3
"""Known answers for the foundation's ciphers, HMACs and encodings.

Written from the rules the console follows, not from its C++ code: AES and standard DES come from
python3-cryptography (Debian), the digests and HMACs from Python's hashlib/hmac, and the DES variant,
the pair-swap-XOR scrambler, Base64 and the URL encoding are written out here. The output is
foundation_vectors.txt next to this script; the C++ tests read that file and never run Python.

Every line is "<kind> name=value ...", values in hexadecimal (texts as their UTF-8 bytes) except the
small integers of the urlencode flags and of the expected results. Inputs come from a fixed seed, so
running the script again gives the same file.

    /usr/bin/python3 tests/vectors/make_foundation_vectors.py
"""

import base64
import hashlib
import hmac
import os
import random
import sys
import warnings

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

warnings.simplefilter("ignore")  # single DES through TripleDES with one 8-byte key is deprecated

# ---------------------------------------------------------------------------------------------
# Block ciphers from the library, with the padding rule of the package modes: p = block - (length mod
# block) bytes of value p, a whole block when the input is aligned.


def pad(data, block):
    p = block - len(data) % block
    return data + bytes([p]) * p


def lib_ecb(algorithm, data):
    enc = Cipher(algorithm, modes.ECB()).encryptor()
    return enc.update(data) + enc.finalize()


def lib_ecb_decrypt(algorithm, data):
    dec = Cipher(algorithm, modes.ECB()).decryptor()
    return dec.update(data) + dec.finalize()


def aes_ecb(key, data):
    return lib_ecb(algorithms.AES(key), pad(data, 16))


def aes_cbc(key, iv, data):
    enc = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
    return enc.update(pad(data, 16)) + enc.finalize()


def des_ecb(key, data):
    return lib_ecb(algorithms.TripleDES(key[:8]), pad(data, 8))


# ---------------------------------------------------------------------------------------------
# DES written out from FIPS 46-3, with switches for the console's variant:
#   lsb_first: bit n (1..64) of key, input and output is bit (n-1) mod 8 of byte (n-1) div 8 counted
#              from the least significant bit (the standard counts from the most significant bit);
#   sbox_lsb:  the 4-bit S-box value fills its four output positions with bits 0, 1, 2, 3 in that
#              order (the standard puts bit 3 first);
#   swap:      the standard exchanges L16 and R16 before the final permutation; the variant does not.

IP = [58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4, 62, 54, 46, 38, 30, 22, 14, 6,
      64, 56, 48, 40, 32, 24, 16, 8, 57, 49, 41, 33, 25, 17, 9, 1, 59, 51, 43, 35, 27, 19, 11, 3,
      61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7]
IP_INV = [IP.index(i) + 1 for i in range(1, 65)]
E = [32, 1, 2, 3, 4, 5, 4, 5, 6, 7, 8, 9, 8, 9, 10, 11, 12, 13, 12, 13, 14, 15, 16, 17,
     16, 17, 18, 19, 20, 21, 20, 21, 22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1]
P = [16, 7, 20, 21, 29, 12, 28, 17, 1, 15, 23, 26, 5, 18, 31, 10,
     2, 8, 24, 14, 32, 27, 3, 9, 19, 13, 30, 6, 22, 11, 4, 25]
PC1 = [57, 49, 41, 33, 25, 17, 9, 1, 58, 50, 42, 34, 26, 18, 10, 2, 59, 51, 43, 35, 27, 19, 11, 3,
       60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7, 62, 54, 46, 38, 30, 22, 14, 6,
       61, 53, 45, 37, 29, 21, 13, 5, 28, 20, 12, 4]
PC2 = [14, 17, 11, 24, 1, 5, 3, 28, 15, 6, 21, 10, 23, 19, 12, 4, 26, 8, 16, 7, 27, 20, 13, 2,
       41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32]
SHIFTS = [1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1]
S = [
    "14 4 13 1 2 15 11 8 3 10 6 12 5 9 0 7 0 15 7 4 14 2 13 1 10 6 12 11 9 5 3 8 "
    "4 1 14 8 13 6 2 11 15 12 9 7 3 10 5 0 15 12 8 2 4 9 1 7 5 11 3 14 10 0 6 13",
    "15 1 8 14 6 11 3 4 9 7 2 13 12 0 5 10 3 13 4 7 15 2 8 14 12 0 1 10 6 9 11 5 "
    "0 14 7 11 10 4 13 1 5 8 12 6 9 3 2 15 13 8 10 1 3 15 4 2 11 6 7 12 0 5 14 9",
    "10 0 9 14 6 3 15 5 1 13 12 7 11 4 2 8 13 7 0 9 3 4 6 10 2 8 5 14 12 11 15 1 "
    "13 6 4 9 8 15 3 0 11 1 2 12 5 10 14 7 1 10 13 0 6 9 8 7 4 15 14 3 11 5 2 12",
    "7 13 14 3 0 6 9 10 1 2 8 5 11 12 4 15 13 8 11 5 6 15 0 3 4 7 2 12 1 10 14 9 "
    "10 6 9 0 12 11 7 13 15 1 3 14 5 2 8 4 3 15 0 6 10 1 13 8 9 4 5 11 12 7 2 14",
    "2 12 4 1 7 10 11 6 8 5 3 15 13 0 14 9 14 11 2 12 4 7 13 1 5 0 15 10 3 9 8 6 "
    "4 2 1 11 10 13 7 8 15 9 12 5 6 3 0 14 11 8 12 7 1 14 2 13 6 15 0 9 10 4 5 3",
    "12 1 10 15 9 2 6 8 0 13 3 4 14 7 5 11 10 15 4 2 7 12 9 5 6 1 13 14 0 11 3 8 "
    "9 14 15 5 2 8 12 3 7 0 4 10 1 13 11 6 4 3 2 12 9 5 15 10 11 14 1 7 6 0 8 13",
    "4 11 2 14 15 0 8 13 3 12 9 7 5 10 6 1 13 0 11 7 4 9 1 10 14 3 5 12 2 15 8 6 "
    "1 4 11 13 12 3 7 14 10 15 6 8 0 5 9 2 6 11 13 8 1 4 10 7 9 5 0 15 14 2 3 12",
    "13 2 8 4 6 15 11 1 10 9 3 14 5 0 12 7 1 15 13 8 10 3 7 4 12 5 6 11 0 14 9 2 "
    "7 11 4 1 9 12 14 2 0 6 10 13 15 3 5 8 2 1 14 7 4 10 8 13 15 12 9 0 3 5 6 11",
]
S = [[int(v) for v in box.split()] for box in S]


def to_bits(data, lsb_first):
    if lsb_first:
        return [(data[k // 8] >> (k % 8)) & 1 for k in range(8 * len(data))]
    return [(data[k // 8] >> (7 - k % 8)) & 1 for k in range(8 * len(data))]


def from_bits(bits, lsb_first):
    out = bytearray(len(bits) // 8)
    for k, bit in enumerate(bits):
        out[k // 8] |= bit << (k % 8 if lsb_first else 7 - k % 8)
    return bytes(out)


def permute(bits, table):
    return [bits[i - 1] for i in table]


def sub_keys(key, lsb_first):
    cd = permute(to_bits(key[:8], lsb_first), PC1)
    c, d = cd[:28], cd[28:]
    keys = []
    for s in SHIFTS:
        c, d = c[s:] + c[:s], d[s:] + d[:s]
        keys.append(permute(c + d, PC2))
    return keys


def feistel(r, k, sbox_lsb):
    x = [a ^ b for a, b in zip(permute(r, E), k)]
    out = []
    for i in range(8):
        g = x[6 * i:6 * i + 6]
        v = S[i][16 * (2 * g[0] + g[5]) + 8 * g[1] + 4 * g[2] + 2 * g[3] + g[4]]
        nibble = [(v >> b) & 1 for b in range(4)]
        out += nibble if sbox_lsb else nibble[::-1]
    return permute(out, P)


def des_block(key, block, decrypt, lsb_first, sbox_lsb, swap):
    keys = sub_keys(key, lsb_first)
    if decrypt:
        keys = keys[::-1]
    bits = permute(to_bits(block, lsb_first), IP)
    l, r = bits[:32], bits[32:]
    if decrypt and not swap:
        # The variant deciphers with (L, R) := (f(L, K_i) xor R, L), i = 16 .. 1, then IP^-1(L R).
        for k in keys:
            l, r = [a ^ b for a, b in zip(feistel(l, k, sbox_lsb), r)], l
        return from_bits(permute(l + r, IP_INV), lsb_first)
    for k in keys:
        l, r = r, [a ^ b for a, b in zip(l, feistel(r, k, sbox_lsb))]
    return from_bits(permute(r + l if swap else l + r, IP_INV), lsb_first)


def variant_block(key, block, decrypt=False):
    return des_block(key, block, decrypt, True, True, False)


def des_variant_ecb(key, data):
    data = pad(data, 8)
    return b"".join(variant_block(key, data[i:i + 8]) for i in range(0, len(data), 8))


def check_own_des():
    """The written-out DES must equal the library's DES in standard form, and the variant must invert."""
    rng = random.Random(46)
    for _ in range(20):
        key, block = rng.randbytes(8), rng.randbytes(8)
        standard = des_block(key, block, False, False, False, True)
        if standard != lib_ecb(algorithms.TripleDES(key), block):
            sys.exit("written-out DES does not match the library")
        if des_block(key, standard, True, False, False, True) != block:
            sys.exit("written-out DES does not invert")
        if variant_block(key, variant_block(key, block), True) != block:
            sys.exit("the DES variant does not invert")


# ---------------------------------------------------------------------------------------------
# Byte scrambler of package mode 2, text cipher, Base64, URL encoding.


def swap_xor(data, key):
    out = bytearray(data)
    for i in range(0, len(out) - 1, 2):
        out[i], out[i + 1] = out[i + 1], out[i]
    return bytes(b ^ key[i % len(key)] for i, b in enumerate(out))


def text_iv(iv_text):
    iv = bytearray(16)
    for i, ch in enumerate(iv_text[:16]):
        iv[i] = ord(ch) & 0xFF
    return bytes(iv)


def text_cipher(text, key_text, iv_text):
    key = key_text.encode("gbk")
    assert len(key) == 32
    cipher = aes_cbc(key, text_iv(iv_text), text.encode("utf-16-le"))
    return base64.b64encode(cipher).decode("ascii")


def url_encode(data, space_flag, slash_flag):
    keep = b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.@*-_"
    out = []
    for b in data:
        if b in keep:
            out.append(chr(b))
        elif b == 0x20:
            out.append("%20" if space_flag == 1 else "+")
        elif b == 0x2F and slash_flag != 1:
            out.append("/")
        else:
            out.append("%%%02X" % b)
    return "".join(out)


# ---------------------------------------------------------------------------------------------


def main():
    check_own_des()
    rng = random.Random(20261217)
    lines = []

    def emit(kind, **fields):
        parts = [kind]
        for name, value in fields.items():
            if isinstance(value, str):
                value = value.encode("utf-8")
            parts.append("%s=%s" % (name, value.hex() if isinstance(value, bytes) else value))
        lines.append(" ".join(parts))

    lengths = [0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 100, 1000]
    for length in lengths:
        key, iv, data = rng.randbytes(32), rng.randbytes(16), rng.randbytes(length)
        emit("aes256-ecb", key=key, input=data, output=aes_ecb(key, data))
        emit("aes256-cbc", key=key, iv=iv, input=data, output=aes_cbc(key, iv, data))
        emit("des-ecb", key=key, input=data, output=des_ecb(key, data))
        emit("des-variant-ecb", key=key, input=data, output=des_variant_ecb(key, data))
        if length > 0:
            emit("swap-xor", key=key, input=data, output=swap_xor(data, key))
    emit("swap-xor", key=b"\x5a\xa5\x01", input=b"ABCDE", output=swap_xor(b"ABCDE", b"\x5a\xa5\x01"))

    # Deciphering rules: the last byte counts the padding; 0 removes nothing, above the block fails.
    key = rng.randbytes(32)
    for last in (0, 1, 16, 17, 255):
        plain = rng.randbytes(31) + bytes([last])
        ok = 1 if last <= 16 else 0
        emit("aes256-ecb-decrypt", key=key, input=lib_ecb(algorithms.AES(key), plain), result=ok,
             output=plain[:32 - last] if ok else b"")
    for last in (0, 8, 9):
        plain = rng.randbytes(15) + bytes([last])
        ok = 1 if last <= 8 else 0
        emit("des-ecb-decrypt", key=key, input=lib_ecb(algorithms.TripleDES(key[:8]), plain), result=ok,
             output=plain[:16 - last] if ok else b"")
        variant = variant_block(key, plain[:8]) + variant_block(key, plain[8:])
        emit("des-variant-ecb-decrypt", key=key, input=variant, result=ok,
             output=plain[:16 - last] if ok else b"")

    texts = ["", "a", "支付宝商户私钥", "PayPal sandbox secret 1234567", "数据库密码:p@ss word/测试\t¥",
             "x" * 8 + "中" * 8, "😀 emoji 𠀀"]
    keys = [("0123456789abcdefABCDEFGHIJ012345", "8765432109876543"),
            ("密钥测试abcdefghijklmnopqrstuvwx", "中文向量IV短"),
            ("QWERTYUIOPasdfghjkl1234567890zxc", "")]
    for i, text in enumerate(texts):
        key_text, iv_text = keys[i % len(keys)]
        emit("text-cipher", text=text, keytext=key_text, ivtext=iv_text,
             output=text_cipher(text, key_text, iv_text))

    # Messages beyond 4032 bytes pass the length that a whole-message buffer of 4096 bytes holds.
    short_lengths = [0, 1, 55, 56, 63, 64, 65, 1025]
    long_lengths = {16: [4032], 65: [4032, 4033, 5000]}
    for key_length in (0, 16, 64, 65, 100):
        key = rng.randbytes(key_length)
        for length in short_lengths + long_lengths.get(key_length, []):
            data = rng.randbytes(length)
            emit("hmac-sha256", key=key, input=data, output=hmac.new(key, data, hashlib.sha256).digest())
            emit("hmac-sha1", key=key, input=data, output=hmac.new(key, data, hashlib.sha1).digest())
    for length in [0, 1, 3, 55, 56, 63, 64, 65, 119, 120, 1000]:
        data = rng.randbytes(length)
        emit("md5", input=data, output=hashlib.md5(data).digest())
        emit("sha1", input=data, output=hashlib.sha1(data).digest())
        emit("sha256", input=data, output=hashlib.sha256(data).digest())

    for length in list(range(0, 10)) + [57, 58, 59, 300]:
        data = rng.randbytes(length)
        emit("base64", input=data, output=base64.b64encode(data).decode("ascii"))

    url_inputs = ["a b/c~d", "A-Z_a.z@0*9", "100%+&=?#", "支付 宝/商户", "", "\x00\x7f"]
    url_inputs = [s.encode("utf-8") for s in url_inputs] + [bytes(range(256))]
    for data in url_inputs:
        for space_flag, slash_flag in ((0, 0), (1, 1), (1, 0), (0, 1), (2, 2)):
            emit("urlencode", input=data, space=space_flag, slash=slash_flag,
                 output=url_encode(data, space_flag, slash_flag))

    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "foundation_vectors.txt")
    with open(target, "w", encoding="ascii") as f:
        f.write("# Made by make_foundation_vectors.py; do not edit.\n")
        f.write("\n".join(lines) + "\n")
    print("wrote %d vectors to %s" % (len(lines), target))


if __name__ == "__main__":
    main()
