#!/usr/bin/python3
"""Known answers for the object-storage client's bce-auth-v1 signature.

Written from the published signing rules, not from the console's C++ code: the canonical request is
method, URI, sorted query and sorted signed headers joined by line feeds; the signing key is the
HMAC-SHA256 (hex) of the authorisation prefix under the secret key, the signature the HMAC-SHA256
(hex) of the canonical request under that key. The output is storage_vectors.txt next to this
script; the C++ tests read that file and never run Python.

Every line is "<kind> name=value ...", values in hexadecimal of their UTF-8 bytes.

    /usr/bin/python3 tests/vectors/make_storage_vectors.py
"""

import hmac
import hashlib
import os
from urllib.parse import quote


def uri_encode(text, keep_slash):
    return quote(text, safe="/~" if keep_slash else "~")


def sign(ak, sk, timestamp, method, path, query, headers):
    prefix = "bce-auth-v1/%s/%s/1800" % (ak, timestamp)
    signing_key = hmac.new(sk.encode(), prefix.encode(), hashlib.sha256).hexdigest()
    forms = sorted(uri_encode(n, False) + "=" + uri_encode(v, False)
                   for n, v in query if n.lower() != "authorization")
    names = sorted(headers)
    lines = sorted(uri_encode(n.lower(), False) + ":" + uri_encode(headers[n].strip(" "), False) for n in names)
    canonical = "\n".join([method, uri_encode(path, True), "&".join(forms), "\n".join(lines)])
    signature = hmac.new(signing_key.encode(), canonical.encode(), hashlib.sha256).hexdigest()
    signed = ";".join(n.lower() for n in names)
    return prefix + "/" + signed + "/" + signature


def line(kind, **fields):
    return kind + " " + " ".join("%s=%s" % (k, v.encode().hex()) for k, v in fields.items())


AK = "0b0f67dfb88244b289b72b142befad0c"
SK = "bad522c2126a4618a8125f4b6cf6356f"
TS = "2024-03-05T08:09:10Z"

out = ["# Made by make_storage_vectors.py; do not edit."]
# A part upload: object key with a space, two query fields, content headers.
out.append(line("bce-signature", name="part",
                authorization=sign(AK, SK, TS, "PUT", "/v1/bucket/folder/photo one.jpg",
                                   [("uploadId", "abc"), ("partNumber", "3")],
                                   {"Content-Length": "8", "Content-Type": "application/octet-stream",
                                    "Host": "bj.bcebos.com", "x-bce-date": TS})))
# The initiation: the bare "uploads" field signs as "uploads=", and an x-bce- header with spaces
# around a value that holds a slash.
out.append(line("bce-signature", name="initiate",
                authorization=sign(AK, SK, TS, "POST", "/v1/bucket/a@b*c~d.jpg", [("uploads", "")],
                                   {"Content-Length": "0", "Content-Type": "application/octet-stream",
                                    "Host": "bj.bcebos.com", "x-bce-date": TS,
                                    "x-bce-meta-note": "  shop/2024  "})))
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "storage_vectors.txt"), "w") as f:
    f.write("\n".join(out) + "\n")
