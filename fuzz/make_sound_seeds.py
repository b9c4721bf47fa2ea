#!/usr/bin/env python3
"""Writes the seed corpora of the two sound fuzzers (committed; rerun after
changing an input format). Usage: fuzz/make_sound_seeds.py"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(folder, name, data):
    path = os.path.join(HERE, folder, "corpus", name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


# --- fuzz_sound_commands: operations, each a kind byte and its fields -------
PLAYSS, STOPSS, PLAYMUS, STOPMUS, EVENT, FRAME, ENTITY, CONSOLE, RELOAD = range(9)


def message(kind, body):
    return bytes([kind]) + struct.pack("<H", len(body)) + body


def playss(index, x, y, z, entity):
    return message(PLAYSS, struct.pack("<ihhhB", index, x * 8, y * 8, z * 8, entity))


def stopss(index, entity):
    return message(STOPSS, struct.pack("<iB", index, entity))


def playmus(name, loop=1, end=b"\0"):
    return message(PLAYMUS, name + end + bytes([loop]))


def event(entity, x, y, z, index):
    return bytes([EVENT]) + struct.pack("<ifffi", entity, x, y, z, index)


def frame(dt, px=0.0, py=0.0, pz=0.0, local=1):
    return bytes([FRAME, dt]) + struct.pack("<ffffffi", px, py, pz, 1.0, 0.0, 0.0, local)


def entity(index, x, y, z, same=1):
    return bytes([ENTITY, index, 1]) + struct.pack("<fffB", x, y, z, same)


def console(volume, suit=False, local_variant=False):
    return bytes([CONSOLE, (0 if suit else 1) | (2 if local_variant else 0)]) + struct.pack("<f", volume)


DEFINITIONS = 18  # the fuzzer's scripts declare indices 0..17
write("sound_commands", "play-every-index",
      b"".join(playss(i, 10 * i, -5 * i, 1, i % 3 * 5) for i in range(DEFINITIONS)) + frame(8))
write("sound_commands", "events-every-index",
      b"".join(event([0, 5, -5, 9, 1][i % 5], 150.0 * i, 20.0, 0.0, i) for i in range(DEFINITIONS)) + frame(4))
write("sound_commands", "attached-and-stopped",
      entity(5, 100, 0, 0) + playss(4, 0, 0, 0, 5) + playss(4, 0, 0, 0, 5) + frame(2, 10, 0, 0, 1)
      + entity(5, 900, 40, 0, 0) + frame(2) + stopss(4, 5) + stopss(4, 5) + stopss(4, 255) + frame(2))
write("sound_commands", "short-bodies",
      message(PLAYSS, b"") + message(PLAYSS, b"\x03\0\0") + message(STOPSS, b"\x04\0\0\0")
      + message(PLAYMUS, b"") + message(STOPMUS, b"junk") + frame(1))
write("sound_commands", "music",
      playmus(b"theme") + frame(16) + playmus(b"other", 0) + frame(16) + playmus(b"theme.mp3")
      + playmus(b"act1/theme") + console(0.2, suit=True) + frame(32) + message(STOPMUS, b"") + frame(64))
write("sound_commands", "music-broken",
      playmus(b"broken") + playmus(b"huge") + playmus(b"song") + playmus(b"dir") + playmus(b"missing")
      + playmus(b"../../etc/passwd") + playmus(b"theme", end=b"\xff") + frame(8))
write("sound_commands", "music-long-name", playmus(b"m" * 3000, end=b"") + frame(1))
write("sound_commands", "far-and-local",
      console(1.0, local_variant=True) + playss(7, 0, 0, 0, 0) + playss(8, 0, 0, 0, 1)
      + playss(5, 4000, 0, 0, 0) + playss(6, 4000, 0, 0, 0) + frame(1, -3000, 0, 0)
      + event(0, 1e30, -1e30, 0.0, 5) + event(5, float("nan"), 0.0, float("inf"), 3) + frame(1))
write("sound_commands", "blends-and-pool",
      b"".join(playss(i, 0, 0, 0, 5) for i in [9, 10, 11, 16, 17] * 60) + frame(1))
write("sound_commands", "reload-while-playing",
      entity(5, 50, 0, 0) + playss(4, 0, 0, 0, 5) + playmus(b"theme") + frame(2) + bytes([RELOAD, 0])
      + frame(2) + stopss(4, 5) + playss(4, 0, 0, 0, 5) + bytes([RELOAD, 1]) + frame(2)
      + playss(4, 0, 0, 0, 5) + message(STOPMUS, b"") + frame(2))
write("sound_commands", "volumes",
      console(float("nan")) + console(-3.0, suit=True) + console(1e9) + playss(2, 0, 0, 0, 1)
      + playmus(b"theme") + frame(255) + frame(0))

# --- fuzz_sound_scripts: sounds.txt \x1e added.txt \x1e inc.txt --------------
SEP = b"\x1e"
MAIN = b'''"sounds"
{
    "attenuations" { "ATTN_NORM" "0.8" "ATTN_STATIC" "1.25" "UNSET" "0.4" }
    "SoundDefs"
    {
        "door"  { "clip" "a.wav" "attn" "ATTN_NORM" "channel" "CHAN_ITEM" "vol" "0.5" }
        "talk"  { }
        "amb"   { "clips" { "1" "a.wav" "2" "b.ogg" "3" "c.flac" } "playlooped" "1" "maxDistance" "300"
                  "clips_far" { "1" "s.wav" } "vol_var" "0.2" "pitch_min" "0.8" "pitch_max" "1.2" }
        "local" { "clip_local" "s.wav" "clips_local" { "a" "a.wav" } "blend" "door" }
        "loop1" { "clip" "a.wav" "blend" "loop2" }
        "loop2" { "clip" "b.ogg" "blend" "LOOP1" }
        "bad"   { "clips" { "1" "zero.wav" "2" "trunc.wav" "3" "huge.wav" "4" "corrupt.ogg"
                            "5" "trunc.flac" "6" "dir.wav" "7" "" "8" "missing.wav" } }
        "value" "plain"
        "door"  { "clip" "s.wav" }
    }
    #include "inc.txt"
}
'''
ADDED = b'''"added"
{
    #base "inc.txt"
    "SoundDefs"
    {
        "added.one" { "clip" "c.flac" "attn" "ATTN_STATIC" }
        "added.two" { "blend" "added.one" "pitch" "3" }
    }
}
'''
INC = b'''"inc"
{
    "SoundDefs" { "inc.def" { "clip" "a.wav" } }
    "extra" { "a" "1" }
}
'''
write("sound_scripts", "typical", MAIN + SEP + ADDED + SEP + INC)
write("sound_scripts", "no-attenuations", b'"s" { "SoundDefs" { "x" { } } }' + SEP + ADDED + SEP + INC)
write("sound_scripts", "no-sounddefs", b'"s" { "attenuations" { } }' + SEP + b'"a" { }' + SEP + b"")
write("sound_scripts", "missing-main", SEP + ADDED + SEP + INC)
write("sound_scripts", "self-include",
      b'#include "sounds.txt"\n"s" { "attenuations" { } "SoundDefs" { "a" { } } #base "inc.txt" }' + SEP
      + b'#include "added.txt"' + SEP + b'#include "inc.txt"\n#base "sounds.txt"\n"i" { }')
write("sound_scripts", "deep-nesting",
      b'"s" { "attenuations" { } "SoundDefs" { "d" ' + b"{ x " * 100 + b"1" + b" }" * 100 + b" } }" + SEP + SEP)
write("sound_scripts", "long-token",
      b'"s" { "attenuations" { } "SoundDefs" { "' + b"n" * 40000 + b'" { "clip" ' + b"c" * 300 + b" } } }"
      + SEP + SEP)
write("sound_scripts", "syntax-errors",
      b'"s" { "attenuations" { "a" } "SoundDefs" { "x" { "clip" } "" { } = { } "y" "z" } ' + SEP
      + b'"a" { "SoundDefs" { "q" { "clip" "a.wav" ' + SEP + b'}}}}{{{{ "')
write("sound_scripts", "values",
      b'"s" { "attenuations" { "n" "nan" "i" "inf" "h" "0x1A" } "SoundDefs" {'
      b' "a" { "attn" "n" "vol" "1e39" "pitch_min" "-1" "pitch_max" "0x00000000000000FF" "maxDistance" "-inf" }'
      b' "b" { "attn" "i" "playlooped" "yes" "maxDistance" "51" "clips_far" { } "channel" "CHAN_BOT" }'
      b' "c" { "attn" "h" "playlooped" "2147483648" "blend" "c" } } }' + SEP + SEP)
print("seeds written")
