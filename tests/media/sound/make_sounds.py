#!/usr/bin/env python3
"""Writes the sound fixtures into a folder: IFF 8SVX and 16SV files and RIFF
WAVE files written byte by byte (well-formed ones and the damaged kinds the
readers must refuse or cut), a tracker module tag and an IFF picture, plus
files that sox and ffmpeg make.

    make_sounds.py FOLDER
"""
import os
import struct
import subprocess
import sys

IFF_RATE = 8363
WAVE_RATE = 11025
FRAMES = 1001  # odd, so reads in odd sizes end inside a request


def be16(v):
    return struct.pack(">H", v)


def be32(v):
    return struct.pack(">I", v)


def le16(v):
    return struct.pack("<H", v)


def le32(v):
    return struct.pack("<I", v)


def noise(count, seed):
    """count bytes from a linear congruential generator: every value occurs,
    so a sign, order or channel mistake shows."""
    out = bytearray()
    x = seed
    for _ in range(count):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out.append((x >> 16) & 0xFF)
    return bytes(out)


def chunk(cid, data, pad=True):
    raw = cid + be32(len(data)) + data
    if pad and len(data) % 2:
        raw += b"\0"
    return raw


def riff_chunk(cid, data, pad=True):
    raw = cid + le32(len(data)) + data
    if pad and len(data) % 2:
        raw += b"\0"
    return raw


def form(kind, body):
    return b"FORM" + be32(len(kind) + len(body)) + kind + body


def vhdr(rate, compression=0, extra=b""):
    data = be32(FRAMES) + be32(0) + be32(0) + be16(rate) + bytes([1, compression]) + be32(0x10000) + extra
    return chunk(b"VHDR", data)


def iff_files():
    files = {}
    for kind, width in ((b"8SVX", 1), (b"16SV", 2)):
        tag = kind.decode().lower()
        mono = noise(FRAMES * width, 1 + width)
        left, right = noise(FRAMES * width, 10 + width), noise(FRAMES * width, 20 + width)
        stereo = left + right
        head = vhdr(IFF_RATE)
        files[f"{tag}_mono.iff"] = form(kind, head + chunk(b"BODY", mono))
        files[f"{tag}_chan6.iff"] = form(kind, head + chunk(b"CHAN", be32(6)) + chunk(b"BODY", stereo))
        files[f"{tag}_chan2.iff"] = form(kind, head + chunk(b"CHAN", be32(2)) + chunk(b"BODY", mono))
        files[f"{tag}_chan4.iff"] = form(kind, head + chunk(b"CHAN", be32(4)) + chunk(b"BODY", mono))
        files[f"{tag}_chan0size.iff"] = form(kind, head + chunk(b"CHAN", b"") + chunk(b"BODY", mono))
        files[f"{tag}_name_padded.iff"] = form(kind, head + chunk(b"NAME", b"abc") + chunk(b"BODY", mono))
        files[f"{tag}_name_unpadded.iff"] = form(kind, head + chunk(b"NAME", b"abc", pad=False) + chunk(b"BODY", mono))
        files[f"{tag}_comp1.iff"] = form(kind, vhdr(IFF_RATE, compression=1) + chunk(b"BODY", mono))
        files[f"{tag}_vhdr24.iff"] = form(kind, vhdr(IFF_RATE, extra=be32(0)) + chunk(b"BODY", mono))
        files[f"{tag}_freq0.iff"] = form(kind, vhdr(0) + chunk(b"BODY", mono))
        files[f"{tag}_empty.iff"] = form(kind, head + chunk(b"BODY", b""))
        # BODY announces ten times the file.
        for name, extra, data in (("long_body", b"", mono), ("long_body_stereo", chunk(b"CHAN", be32(6)), stereo)):
            size = 12 + len(head) + len(extra) + 8 + len(data)
            body = b"BODY" + be32(10 * size) + data
            files[f"{tag}_{name}.iff"] = form(kind, head + extra + body)
    return files


def fmt(tag, channels, rate, bits, size=16):
    block = bits * channels // 8
    data = le16(tag) + le16(channels) + le32(rate) + le32(rate * block) + le16(block) + le16(bits)
    if size == 18:
        data += le16(0)
    elif size == 40:
        data += le16(22) + le16(bits) + le32(3) + b"\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71"
    return riff_chunk(b"fmt ", data)


def riff(body):
    return b"RIFF" + le32(4 + len(body)) + b"WAVE" + body


def wave_files():
    stereo16 = noise(FRAMES * 4, 31)
    mono8 = noise(FRAMES, 32)
    files = {
        "wave_list_odd.wav": riff(fmt(1, 2, WAVE_RATE, 16) + riff_chunk(b"LIST", b"INFOx") + riff_chunk(b"data", stereo16)),
        "wave_fmt18.wav": riff(fmt(1, 1, WAVE_RATE, 8, size=18) + riff_chunk(b"data", mono8)),
        "wave_data_first.wav": riff(riff_chunk(b"data", stereo16) + fmt(1, 2, WAVE_RATE, 16)),
        "wave_three_channels.wav": riff(fmt(1, 3, WAVE_RATE, 16) + riff_chunk(b"data", noise(FRAMES * 6, 33))),
        "wave_ext16.wav": riff(fmt(0xFFFE, 2, WAVE_RATE, 16, size=40) + riff_chunk(b"data", stereo16)),
        "wave_freq0.wav": riff(fmt(1, 2, 0, 16) + riff_chunk(b"data", stereo16)),
        # The header of the chunk after "fmt " is cut after five bytes.
        "wave_cut_header.wav": riff(fmt(1, 2, WAVE_RATE, 16) + b"data\x10"),
        # A chunk before "data" runs past the end of the file.
        "wave_chunk_past_end.wav": riff(fmt(1, 2, WAVE_RATE, 16) + b"junk" + le32(1 << 20) + b"abcd"),
    }
    past = riff(fmt(1, 2, WAVE_RATE, 16) + b"data" + le32(10 * len(stereo16)) + stereo16)
    files["wave_data_past_end.wav"] = past
    return files


def other_files():
    module = bytearray(1084)
    module[0:8] = b"fixture\0"
    module[950] = 1  # song length
    module[1080:1084] = b"M.K."
    bmhd = be16(1) + be16(1) + be16(0) + be16(0) + bytes([1, 0, 0, 0]) + be16(0) + bytes([1, 1]) + be16(1) + be16(1)
    ilbm = form(b"ILBM", chunk(b"BMHD", bmhd) + chunk(b"CMAP", bytes(6)) + chunk(b"BODY", bytes(2)))
    return {"module.mod": bytes(module), "picture_ilbm.iff": ilbm}


# Files of the independent tools: FRAMES-frame white noise (rate, channels,
# bits, encoding), and compressed files of a tone.
SOX_FILES = {
    "sox_u8_mono.wav": (11025, 1, 8, "unsigned-integer"),
    "sox_u8_stereo.wav": (11025, 2, 8, "unsigned-integer"),
    "sox_s16_mono.wav": (22050, 1, 16, "signed-integer"),
    "sox_s16_stereo.wav": (44100, 2, 16, "signed-integer"),
    "sox_mono.8svx": (8363, 1, 8, "signed-integer"),
    "sox_stereo.8svx": (8363, 2, 8, "signed-integer"),
    "sox.aiff": (22050, 2, 16, "signed-integer"),
    "sox_s24.wav": (22050, 2, 24, "signed-integer"),  # an extensible "fmt " of 40 bytes
    "sox_f32.wav": (22050, 1, 32, "floating-point"),  # format tag 3
}
FFMPEG_FILES = {
    "ff.mp3": ["-c:a", "libmp3lame", "-b:a", "128k"],
    "ff_bare.mp3": ["-c:a", "libmp3lame", "-b:a", "128k", "-id3v2_version", "0", "-write_xing", "0"],
    "ff.ogg": ["-c:a", "libvorbis"],
    "ff.flac": ["-c:a", "flac"],
}


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, data in {**iff_files(), **wave_files(), **other_files()}.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    for name, (rate, channels, bits, encoding) in SOX_FILES.items():
        subprocess.run(["sox", "-R", "-r", str(rate), "-c", str(channels), "-n", "-b", str(bits), "-e", encoding,
                        os.path.join(folder, name), "synth", f"{FRAMES}s", "whitenoise", "vol", "0.5"], check=True)
    for name, codec in FFMPEG_FILES.items():
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=1:sample_rate=44100"]
                       + codec + [os.path.join(folder, name)], check=True)


if __name__ == "__main__":
    main()
