"""scoretool effect on a 3.5 MB FLAC of six hours of silence (over 3.8 GB
decoded) under a 3 GB address-space limit: refused with exit status 1 and
the reason, no output written; it once ended with std::bad_alloc. The FLAC
is made here: blocks of 4,608 frames of two constant subframes of 0.

usage: memory_limit_check.py SCORETOOL OUTDIR
"""
import os
import resource
import subprocess
import sys

RATE = 44100
BLOCK = 4608
FRAMES = 6 * 3600 * RATE + BLOCK


def table(bits, poly):
    top, mask = 1 << (bits - 1), (1 << bits) - 1
    rows = []
    for b in range(256):
        c = b << (bits - 8)
        for _ in range(8):
            c = ((c << 1) ^ poly) & mask if c & top else (c << 1) & mask
        rows.append(c)
    return rows


CRC8, CRC16 = table(8, 0x07), table(16, 0x8005)


def crc8(data):
    c = 0
    for b in data:
        c = CRC8[c ^ b]
    return c


def crc16(data):
    c = 0
    for b in data:
        c = ((c << 8) & 0xFFFF) ^ CRC16[(c >> 8) ^ b]
    return c


def utf8_number(n):
    if n < 0x80:
        return bytes([n])
    if n < 0x800:
        return bytes([0xC0 | n >> 6, 0x80 | n & 0x3F])
    if n < 0x10000:
        return bytes([0xE0 | n >> 12, 0x80 | (n >> 6) & 0x3F, 0x80 | n & 0x3F])
    return bytes([0xF0 | n >> 18, 0x80 | (n >> 12) & 0x3F, 0x80 | (n >> 6) & 0x3F, 0x80 | n & 0x3F])


def silent_flac(path):
    info = BLOCK.to_bytes(2, "big") * 2 + bytes(6)
    info += ((RATE << 44) | (1 << 41) | (15 << 36) | FRAMES).to_bytes(8, "big") + bytes(16)
    out = [b"fLaC\x80\x00\x00\x22" + info]
    # Every frame but its number is the same; its two CRCs follow the number.
    for n in range(FRAMES // BLOCK):
        head = b"\xff\xf8\x79\x18" + utf8_number(n) + (BLOCK - 1).to_bytes(2, "big")
        frame = head + bytes([crc8(head)]) + bytes(6)
        out.append(frame + crc16(frame).to_bytes(2, "big"))
    with open(path, "wb") as f:
        f.write(b"".join(out))


def main():
    tool, outdir = sys.argv[1], sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    flac = os.path.join(outdir, "six-hours.flac")
    out = os.path.join(outdir, "reversed.wav")
    silent_flac(flac)
    if os.path.exists(out):
        os.remove(out)

    def limit():
        three = 3 << 30
        resource.setrlimit(resource.RLIMIT_AS, (three, three))

    r = subprocess.run([tool, "effect", flac, out, "reverse"], capture_output=True, text=True,
                       preexec_fn=limit)
    if r.returncode != 1 or "메모리에 담을 수 없습니다" not in r.stderr or os.path.exists(out):
        print(f"effect was not refused with its reason: exit {r.returncode}: {r.stderr.strip()}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
