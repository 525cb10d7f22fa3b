#!/usr/bin/env python3
"""Independent reference for the content and save file cipher.

Written from the file format's description alone (hashlib and zlib only),
never from the C++ code: it makes the known answers that the cipher tests
compare against. Run it from this folder to rewrite known_answers.txt:

    python3 reference_cipher.py > known_answers.txt

Each line is "name key direction size md5-of-input md5-of-output hex-prefix",
where the prefix is the first 16 output bytes in hex (all of them when fewer).

    CIPHER_KEY=<key> python3 reference_cipher.py decode <file>

prints the text a content or save file holds under that key (the key comes
from the environment, so it never shows on a command line).

    CIPHER_KEY=<key> python3 reference_cipher.py decode-into <folder> <file>...

writes the text of each file to <folder>/<file's name without extension>.txt
(one interpreter start for many files: a start costs about a second here).
"""
import hashlib
import os
import sys
import zlib

KEY_BYTES = 144
REKEY_EVERY = 5000


def hex_to_dec_fast(text):
    # Lower-case a-f give 3..8 (not 10..15); stored files depend on it.
    value = 0
    for ch in text:
        digit = (((ord(ch) + 4) % 23) - 6) & 15
        value = (value << 4) | digit
    return value


def digest_block(text):
    utf16 = text.encode("utf-16-le")
    utf8 = text.encode("utf-8")
    return (hashlib.md5(utf16).hexdigest() + hashlib.sha1(utf16).hexdigest() +
            hashlib.md5(utf8).hexdigest() + hashlib.sha1(utf8).hexdigest())


def key_bytes(key_text):
    n = len(key_text) // 2
    return [hex_to_dec_fast(key_text[2 * i:2 * i + 2]) for i in range(n)]


class Cipher:
    def __init__(self, key, step):
        first = digest_block(key)
        self.second = digest_block(first)
        self.k = key_bytes(first + self.second)
        self.n = len(self.k)
        assert self.n == KEY_BYTES
        self.counter = 1
        self.offset = 128
        self.index = 0
        self.step = step
        self.wraps = 0

    def rekey(self):
        first = digest_block(self.second)
        self.second = digest_block(first)
        self.k = key_bytes(first + self.second)

    def byte(self, v):
        k = self.k[self.index]
        if self.step > 0:
            w = ((v + self.offset + k) % 256) ^ self.counter ^ k
        else:
            w = ((v ^ self.counter ^ k) + self.offset - k) % 256
        w &= 255
        self.counter += 1
        if self.counter > REKEY_EVERY:
            self.counter = 1
            self.rekey()
        self.offset += self.step * (self.k[self.n - 1 - self.index] % 2)
        if self.offset > 255:
            self.offset = 1
            self.wraps += 1
        elif self.offset < 1:
            self.offset = 255
            self.wraps += 1
        self.index += 1
        if self.index > self.n - 1:
            self.index = 0
        return w

    def run(self, data):
        return bytes(self.byte(b) for b in data)


def pattern(size, seed):
    # A small linear congruential generator; the C++ tests make the same bytes.
    out = bytearray()
    state = seed
    for _ in range(size):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        out.append((state >> 16) & 255)
    return bytes(out)


def pattern_text(size, seed):
    # Printable letters from the same generator: text that barely compresses.
    letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    return "".join(letters[b % len(letters)] for b in pattern(size, seed))


def md5(data):
    return hashlib.md5(data).hexdigest()


def line(name, key, direction, data, out):
    print(f"{name} {key} {direction} {len(data)} {md5(data)} {md5(out)} {out[:16].hex()}")


def main():
    anchor = "abcdefghijABCDEFGHIJ0123456789"
    other = "Zz9Yy8Xx7Ww6Vv5Uu4Tt3Ss2Rr1Qq0"
    block = digest_block(anchor)
    print(f"# digest block of {anchor}: {block}")
    print(f"# key bytes 0..3: {key_bytes(block + digest_block(block))[:4]}")
    wraps = {1: 0, -1: 0}
    for size in (1, 8, 143, 144, 145, 4999, 5000, 5001, 10001):
        for key in (anchor, other):
            data = bytes(size) if size == 8 else pattern(size, size)
            writer = Cipher(key, 1)
            line(f"bytes{size}", key, "write", data, writer.run(data))
            wraps[1] += writer.wraps
            # Reading is checked on bytes of its own, not only on what writing made.
            reader = Cipher(key, -1)
            data = pattern(size, size + 7)
            line(f"bytes{size}", key, "read", data, reader.run(data))
            wraps[-1] += reader.wraps
    assert wraps[1] > 0 and wraps[-1] > 0, "no vector wraps the offset"
    print(f"# offset wraps: write {wraps[1]}, read {wraps[-1]}")
    texts = {"short": "[[\"AR000\",\"Espada\",true,1.5]]",
             "over5000": pattern_text(6800, 11),
             "over10000": pattern_text(13500, 13)}
    for name, text in texts.items():
        raw = text.encode("utf-8")
        stream = zlib.compress(raw)
        out = Cipher(anchor, 1).run(stream)
        print(f"file_{name} {anchor} text {len(raw)} {md5(raw)} {len(out)} {md5(out)} {out[:16].hex()}")
    empty = zlib.compress(b"")
    print(f"file_empty {anchor} text 0 {md5(b'')} {len(empty)} {md5(Cipher(anchor, 1).run(empty))} "
          f"{Cipher(anchor, 1).run(empty).hex()}")


def decode_file(key, path):
    with open(path, "rb") as f:
        data = f.read()
    return zlib.decompress(Cipher(key, -1).run(data)).decode("utf-8")


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "decode":
        sys.stdout.write(decode_file(os.environ["CIPHER_KEY"], sys.argv[2]))
    elif len(sys.argv) >= 3 and sys.argv[1] == "decode-into":
        for path in sys.argv[3:]:
            name = os.path.splitext(os.path.basename(path))[0] + ".txt"
            with open(os.path.join(sys.argv[2], name), "w", encoding="utf-8", newline="") as out:
                out.write(decode_file(os.environ["CIPHER_KEY"], path))
    else:
        main()
