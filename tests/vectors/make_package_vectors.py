#!/usr/bin/python3
"""Known answers for the server protocol's packages in all nine cipher modes.

Written from the rules of the package format, not from the console's C++ code: the header, the
parameter records, the name order, the time stamp and the MD5 guard are written out here; the
ciphers come from make_foundation_vectors.py (python3-cryptography for AES and DES, the DES variant
and the pair-swap-XOR scrambler written out there). The output is package_vectors.txt next to this
script; the C++ tests read that file and never run Python.

Lines:
  package   mode= key= identity= command= status= stamp= params= output= readable=
            a package the console must write byte for byte and read back (readable=0: the reader
            must refuse it, as it does every empty payload enciphered to one block of padding)
  package-bad  mode= key= why= input=
            bytes the reader must refuse
  package-odd  mode= key= reserved= params= input=
            bytes the reader must accept although the console never writes them so

params is the hexadecimal of the UTF-8 text "type:name:valuehex;..." in wire order (valuehex is the
value as it stands on the wire). stamp is the hexadecimal of "YYYY-MM-DD hh:mm:ss". All texts of
the header and the key are hexadecimal of their bytes.

    /usr/bin/python3 tests/vectors/make_package_vectors.py
"""

import calendar
import hashlib
import os
import random
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cryptography.hazmat.primitives.ciphers import algorithms  # noqa: E402
from make_foundation_vectors import (aes_cbc, aes_ecb, des_ecb, des_variant_ecb,  # noqa: E402
                                     lib_ecb, swap_xor)

# The fixed initialisation vector of modes 5 and 6 that the console and its servers share.
FIXED_IV = bytes([0x5A, 0x59, 0x4B, 0x50, 0x4B, 0x47, 0x2D, 0x49,
                  0x56, 0x3A, 0x91, 0x2E, 0xC4, 0x07, 0x6B, 0xD3])


def encipher(mode, key, data):
    if mode == 0:
        return data
    if mode == 1:
        return bytes(b ^ 0xFF for b in data)
    assert len(key) == 32
    if mode == 2:
        return swap_xor(data, key)
    if mode in (3, 4):
        return aes_ecb(key, data)
    if mode in (5, 6):
        return aes_cbc(key, FIXED_IV, data)
    if mode == 7:
        return des_variant_ecb(key, data)
    if mode == 8:
        return des_ecb(key, data)
    raise ValueError(mode)


def value_bytes(kind, value):
    if kind == 0:
        return struct.pack("<i", value)
    if kind == 1:
        return value.encode("gbk") + b"\x00"
    if kind == 2:
        return struct.pack("<8H", *value)
    if kind in (3, 4, 5):
        return struct.pack("<I", value)
    if kind == 6:
        return struct.pack("<i", value)
    if kind == 7:
        return struct.pack("<f", value)
    if kind == 8:
        return struct.pack("<q", value)
    if kind == 9:
        return bytes(value)
    if kind == 10:
        return struct.pack("<d", value)
    raise ValueError(kind)


def utf16_key(name):
    """Names sort by their UTF-16 code units."""
    data = name.encode("utf-16-be")
    return [int.from_bytes(data[i:i + 2], "big") for i in range(0, len(data), 2)]


def records(params):
    """params: list of (type, name, value bytes) already in wire order."""
    out = b""
    for kind, name, value in params:
        out += bytes([kind]) + name.encode("gbk") + b"\x00" + struct.pack("<I", len(value)) + value + b"#$"
    return out


def header(identity, command, reserved, status, seconds, count, payload):
    ident = identity.encode("gbk")
    assert len(ident) <= 34
    digest = hashlib.md5(payload).hexdigest().encode("ascii")
    h = b"#ZYKPKG{" + ident + bytes(35 - len(ident)) + b"\x00"
    h += struct.pack("<iiiqII", command, reserved, status, seconds, count, len(payload))
    h += digest + bytes(3) + bytes(5)
    assert len(h) == 112
    return h


def package(mode, key, identity, command, status, stamp, params, reserved=0, count=None, plain=None):
    seconds = calendar.timegm(stamp)  # the wall-clock time taken as if it were UTC
    if plain is None:
        plain = records(params)
    payload = encipher(mode, key, plain)
    n = len(params) if count is None else count
    return header(identity, command, reserved, status, seconds, n, payload) + payload + b"}ZYKPKG$"


def describe(params):
    return ";".join("%d:%s:%s" % (kind, name, value.hex()) for kind, name, value in params)


def stamp_text(stamp):
    return "%04d-%02d-%02d %02d:%02d:%02d" % tuple(stamp[:6])


def main():
    rng = random.Random(20261218)
    lines = []

    def emit(kind, **fields):
        parts = [kind]
        for name, value in fields.items():
            if isinstance(value, str):
                value = value.encode("utf-8")
            parts.append("%s=%s" % (name, value.hex() if isinstance(value, bytes) else value))
        lines.append(" ".join(parts))

    alnum = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
    key_text = "".join(rng.choice(alnum) for _ in range(32))
    key = key_text.encode("gbk")
    identity = "".join(rng.choice("0123456789ABCDEF") for _ in range(32))
    stamp = (2020, 1, 2, 3, 4, 5)

    # Every type, names that sort A, B, _, a (capitals before "_" before lower case), a Chinese
    # text, an empty text, an empty block, negative numbers.
    rich = [
        (6, "A", -5),
        (1, "B", "支付宝商户"),
        (10, "Balance", 1234.5625),
        (0, "Flag", 1),
        (9, "Image", bytes(rng.randbytes(37))),
        (9, "NoBytes", b""),
        (1, "Remark", ""),
        (2, "ServiceLogDateTime", (2021, 12, 5, 31, 23, 59, 58, 999)),
        (7, "Ratio", 0.75),
        (8, "Big", -(1 << 40)),
        (3, "T3", 0xDEADBEEF),
        (4, "T4", 4),
        (5, "T5", 5),
        (6, "_Under", 7),
        (1, "a", "lower"),
    ]
    rich = sorted(((k, n, value_bytes(k, v)) for k, n, v in rich), key=lambda p: utf16_key(p[1]))
    forty = []
    for i in range(40):
        kind = [1, 6, 10, 2, 9][i % 5]
        name = "Field%02d" % i
        if kind == 1:
            value = "值%d-" % i + "x" * rng.randrange(0, 40)
        elif kind == 6:
            value = rng.randrange(-2 ** 31, 2 ** 31)
        elif kind == 10:
            value = rng.uniform(-1e6, 1e6)
        elif kind == 2:
            value = (2000 + i, 1 + i % 12, i % 7, 1 + i % 28, i % 24, i % 60, (2 * i) % 60, i)
        else:
            value = bytes(rng.randbytes(rng.randrange(0, 64)))
        forty.append((kind, name, value_bytes(kind, value)))
    forty.sort(key=lambda p: utf16_key(p[1]))

    for mode in range(9):
        for params, command, status in (([], 0, 0), (rich, 11, 3), (forty, 110, 3),
                                         (rich[:1], 4, 3), (rich[1:2], 9, 18)):
            data = package(mode, key, identity, command, status, stamp, params)
            readable = 0 if (not params and mode >= 3) else 1
            emit("package", mode=mode, key=key, identity=identity, command=command, status=status,
                 stamp=stamp_text(stamp), params=describe(params), output=data, readable=readable)
    # A package without identity, with a stamp before 1970 and one far ahead.
    for old in ((1969, 12, 31, 23, 59, 59), (2099, 12, 31, 0, 0, 1)):
        data = package(0, b"", "", 3, 3, old, rich[:3])
        emit("package", mode=0, key=b"", identity="", command=3, status=3, stamp=stamp_text(old),
             params=describe(rich[:3]), output=data, readable=1)

    # Bytes the reader must refuse, each made by breaking one rule of a good package.
    good = package(6, key, identity, 11, 3, stamp, rich)

    def bad(why, data, mode=6):
        emit("package-bad", mode=mode, key=key, why=why, input=data)

    bad("shorter than the header", good[:111])
    bad("start marker", b"#ZYKPKG[" + good[8:])
    bad("payload length beyond the bytes", good[:-1])
    bad("end marker", good[:-1] + b"%")
    upper = bytearray(good)
    upper[72:104] = bytes(upper[72:104]).upper()
    if bytes(upper) != good:
        bad("MD5 text in capital letters", bytes(upper))
    flipped = bytearray(good)
    flipped[120] ^= 1
    bad("payload changed after the MD5", bytes(flipped))
    other_key = bytes(reversed(key))
    bad("enciphered under another key", package(6, other_key, identity, 11, 3, stamp, rich))
    bad("count one more than the parameters", package(6, key, identity, 11, 3, stamp, rich, count=len(rich) + 1))
    twice = [(6, "X", value_bytes(6, 1)), (6, "X", value_bytes(6, 2))]
    bad("two parameters of one name", package(0, key, identity, 11, 3, stamp, twice))
    unknown = [(6, "A", value_bytes(6, 1)), (11, "Q", b"abcd")]
    bad("a parameter of type 11", package(0, key, identity, 11, 3, stamp, unknown))
    bad("type 0 with value length 8", package(0, key, identity, 11, 3, stamp, [(0, "F", bytes(8))]))
    bad("type 1 without its zero byte", package(0, key, identity, 11, 3, stamp, [(1, "S", b"abc")]))
    bad("type 1 with a zero inside", package(0, key, identity, 11, 3, stamp, [(1, "S", b"a\x00c\x00")]))
    bad("type 2 with value length 15", package(0, key, identity, 11, 3, stamp, [(2, "T", bytes(15))]))
    bad("type 10 with value length 4", package(0, key, identity, 11, 3, stamp, [(10, "D", bytes(4))]))
    plain = records([(6, "A", value_bytes(6, 1))])
    bad("separator missing", package(0, key, identity, 11, 3, stamp, [(6, "A", b"")], plain=plain[:-2] + b"#%"))
    bad("value beyond the payload", package(0, key, identity, 11, 3, stamp, [(6, "A", b"")],
                                            plain=plain[:-6]))
    bad("name without its zero byte", package(0, key, identity, 11, 3, stamp, [(6, "A", b"")],
                                              plain=b"\x06ABCDEF"))
    bad("empty payload in an AES mode", package(3, key, identity, 11, 3, stamp, []), mode=3)
    unpadded = lib_ecb(algorithms.AES(key), records([(1, "S", b"x" * 22 + b"\x00")])[:31] + b"\x11")
    bad("padding count 17", header(identity, 11, 0, 3, 0, 1, unpadded) + unpadded + b"}ZYKPKG$", mode=4)
    bad("length not a multiple of the DES block",
        header(identity, 11, 0, 3, 0, 1, b"1234567") + b"1234567" + b"}ZYKPKG$", mode=8)
    bad("header count of many with an empty record list",
        package(1, key, identity, 11, 3, stamp, [(6, "A", value_bytes(6, 1))], count=1 << 31), mode=1)

    # Read, although the console never writes them so.
    odd = [(6, "A", value_bytes(6, 9))]
    emit("package-odd", mode=0, key=b"", reserved=7, params=describe(odd),
         input=package(0, b"", identity, 11, 3, stamp, odd, reserved=7))
    tail = records(odd) + b"trailing bytes after the last record"
    emit("package-odd", mode=2, key=key, reserved=0, params=describe(odd),
         input=package(2, key, identity, 11, 3, stamp, odd, plain=tail))
    long_name = [(1, "ThisNameIsLongerThanTwentyNineBytes", value_bytes(1, "v"))]
    emit("package-odd", mode=0, key=b"", reserved=0, params=describe(long_name),
         input=package(0, b"", identity, 11, 3, stamp, long_name))

    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "package_vectors.txt")
    with open(target, "w", encoding="ascii") as f:
        f.write("# Made by make_package_vectors.py; do not edit.\n")
        f.write("\n".join(lines) + "\n")
    print("wrote %d vectors to %s" % (len(lines), target))


if __name__ == "__main__":
    main()
