#!/usr/bin/env python3
"""Writes the placeholder sounds and music the game bundles (Resources/audio/): one MP3 file per
name of "ini/sounds.xml" and per sound the program plays by file, each a run of silent MPEG-1
Layer III frames (short for sounds, a few seconds for music), so that every sound the game plays
exists and decodes until real recordings replace them.

Run from the repository root: python3 tools/make_sounds.py
"""
import os
import re

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources")

# MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, mono, no CRC: 417 bytes a frame, 1152 samples (26 ms).
# Side information and main data all zero decode as silence.
FRAME = bytes([0xFF, 0xFB, 0x90, 0xC0]) + bytes(417 - 4)

# Played by the program by file, not through ini/sounds.xml.
BY_FILE = ["audio/sound/Building.mp3", "audio/sound/game_start.mp3"]


def names_of_table():
    """(folder, name) of each entry of ini/sounds.xml."""
    with open(os.path.join(ROOT, "ini", "sounds.xml"), encoding="utf-8") as f:
        text = f.read()
    out = []
    for folder, name in re.findall(r'value="##(sound|music)_dir##([A-Za-z0-9_]+)##(?:sound|music)_ext##"', text):
        out.append("audio/%s/%s.mp3" % (folder, name))
    return out


def main():
    for path in names_of_table() + BY_FILE:
        frames = 115 if "/music/" in path else 12   # about 3 s and 0.3 s
        full = os.path.join(ROOT, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(FRAME * frames)


if __name__ == "__main__":
    main()
