#!/usr/bin/python3
"""Config.ini known answers: a file written the way the console keeps it, from the rules alone.

Written without the console's code: the values are enciphered with AES-256-CBC from
python3-cryptography (the key is the ClientIdentity text's code-page-936 bytes, the IV the low bytes
of the first 16 characters of SerivceIdentity, the plain text UTF-16LE with PKCS#7 padding, Base64),
and the remembered login is "CERT#<auto>#<account>#<mobile>#<certificate>" with its characters
reversed before it is enciphered. The file is code page 936 with CRLF line ends.

    /usr/bin/python3 tests/vectors/make_config_vectors.py
        writes config_vectors.ini (the file) and config_vectors.txt (its plain values, one
        "config name=<hex> value=<hex>" line each, texts as UTF-8 bytes) next to this script.
    /usr/bin/python3 tests/vectors/make_config_vectors.py --read <Config.ini>
        reads a Config.ini that the console wrote and prints "name=value" lines of its plain
        values (UTF-8); the console's tests compare them with what they stored.
"""

import base64
import os
import sys

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

HERE = os.path.dirname(os.path.abspath(__file__))


def text_iv(iv_text):
    iv = bytearray(16)
    for i, ch in enumerate(iv_text[:16]):
        iv[i] = ord(ch) & 0xFF
    return bytes(iv)


def text_key(key_text):
    key = key_text.encode("gbk")
    if len(key) != 32:
        raise ValueError("the key text must be 32 bytes in code page 936")
    return key


def encipher(text, key_text, iv_text):
    padder = padding.PKCS7(128).padder()
    data = padder.update(text.encode("utf-16-le")) + padder.finalize()
    enc = Cipher(algorithms.AES(text_key(key_text)), modes.CBC(text_iv(iv_text))).encryptor()
    return base64.b64encode(enc.update(data) + enc.finalize()).decode("ascii")


def decipher(value, key_text, iv_text):
    dec = Cipher(algorithms.AES(text_key(key_text)), modes.CBC(text_iv(iv_text))).decryptor()
    data = dec.update(base64.b64decode(value, validate=True)) + dec.finalize()
    unpadder = padding.PKCS7(128).unpadder()
    return (unpadder.update(data) + unpadder.finalize()).decode("utf-16-le")


def certificate_text(auto_login, account_id, mobile, certificate):
    text = "CERT#%s#%d#%s#%s" % ("true" if auto_login else "false", account_id, mobile, certificate)
    return text[::-1]


def read_ini(path):
    sections = {}
    current = None
    with open(path, "rb") as f:
        for raw in f.read().decode("gbk").splitlines():
            line = raw.strip()
            if line.startswith("[") and line.endswith("]"):
                current = sections.setdefault(line[1:-1].lower(), {})
            elif current is not None and "=" in line:
                key, value = line.split("=", 1)
                current.setdefault(key.strip().lower(), value.strip())
    return sections


def plain_values(path):
    ini = read_ini(path)
    config, env, brisq = ini["config"], ini["databaseenv"], ini.get("brisqpay", {})
    key, iv = config["clientidentity"], config["serivceidentity"]
    values = [
        ("SetupDateTime", config["setupdatetime"]),
        ("ClientIdentity", key),
        ("SerivceIdentity", iv),
        ("DataBaseType", env["databasetype"]),
        ("DataBasePath", env["databasepath"]),
        ("DataBaseIP", env.get("databaseip", "")),
        ("DataBasePort", env["databaseport"]),
        ("DataBaseUserName", decipher(env["databaseusername"], key, iv)),
        ("DataBaseUserPass", decipher(env["databaseuserpass"], key, iv)),
    ]
    login = decipher(brisq["certificate"], key, iv)[::-1].split("#")
    values += [("AutoLogin", login[1]), ("AccountID", login[2]), ("Mobile", login[3]),
               ("Certificate", login[4])]
    return values


def write_vectors():
    key = "7E3F1A9C5B2D4E6F8091A2B3C4D5E6F7"
    iv = "0A1B2C3D4E5F60718293A4B5C6D7E8F9"
    plain = [
        ("SetupDateTime", "2023-11-20 09:08:07"),
        ("ClientIdentity", key),
        ("SerivceIdentity", iv),
        ("DataBaseType", "db_mysql"),
        ("DataBasePath", "/srv/brisq/数据/"),
        ("DataBaseIP", "192.168.10.20"),
        ("DataBasePort", "3306"),
        ("DataBaseUserName", "管理员_admin"),
        ("DataBaseUserPass", "p@ss 密码;1="),
        ("AutoLogin", "true"),
        ("AccountID", "10086"),
        ("Mobile", "13912345678"),
        ("Certificate", "9F8E7D6C5B4A39281706F5E4D3C2B1A0"),
    ]
    v = dict(plain)
    lines = [
        "[Config]",
        "SetupDateTime=" + v["SetupDateTime"],
        "ClientIdentity=" + key,
        "SerivceIdentity=" + iv,
        "[DataBaseEnv]",
        "DataBaseType=" + v["DataBaseType"],
        "DataBasePath=" + v["DataBasePath"],
        "DataBaseIP=" + v["DataBaseIP"],
        "DataBasePort=" + v["DataBasePort"],
        "DataBaseUserName=" + encipher(v["DataBaseUserName"], key, iv),
        "DataBaseUserPass=" + encipher(v["DataBaseUserPass"], key, iv),
        "[BrisqPay]",
        "Certificate=" + encipher(certificate_text(True, 10086, v["Mobile"], v["Certificate"]), key, iv),
        "ManualStart=false",
    ]
    with open(os.path.join(HERE, "config_vectors.ini"), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("gbk"))
    with open(os.path.join(HERE, "config_vectors.txt"), "w", encoding="ascii") as f:
        f.write("# Plain values of config_vectors.ini; made by make_config_vectors.py\n")
        for name, value in plain:
            f.write("config name=%s value=%s\n" % (name.encode().hex(), value.encode("utf-8").hex()))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--read":
        for name, value in plain_values(sys.argv[2]):
            sys.stdout.write("%s=%s\n" % (name, value))
        return 0
    if len(sys.argv) != 1:
        sys.stderr.write(__doc__)
        return 2
    write_vectors()
    # The file must read back to what was written.
    expected = None
    with open(os.path.join(HERE, "config_vectors.txt"), encoding="ascii") as f:
        expected = [tuple(bytes.fromhex(part.split("=", 1)[1]).decode() for part in line.split()[1:])
                    for line in f if line.startswith("config ")]
    assert plain_values(os.path.join(HERE, "config_vectors.ini")) == expected
    return 0


if __name__ == "__main__":
    sys.exit(main())
