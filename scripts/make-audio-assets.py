#!/usr/bin/env python3
"""Synthesises the built-in sounds: a soft white noise, ten lullabies and the viewer's alert tone.

Only the Python standard library is used for the synthesis; the lullabies are encoded to MP3 with GStreamer
(gst-launch-1.0 with lamemp3enc from gstreamer1.0-plugins-ugly). Each MP3 carries a Xing header: without it the
MP3 parser misjudges the stream's extent and a seek inside it fails. The output is deterministic, and the generated
files are kept in the repository, so a build never runs this script.

    scripts/make-audio-assets.py [output folder, default src/assets/audio]

Every tune is a public-domain melody (or, for the loop, one of our own) with a simple accompaniment. Each file is
rendered into a circular buffer: the ringing tail of the last notes wraps round onto the start, so the end flows into
the beginning when a player loops it. Loudness is matched across the files (same RMS level, with a peak ceiling well
below full scale so that decoding never clips).
"""

import array
import math
import operator
import os
import random
import shutil
import subprocess
import sys
import tempfile
import wave

RATE = 22050
MP3_KBPS = 48
TARGET_RMS_DBFS = -21.0
PEAK_CEILING_DBFS = -4.0

NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
CHORD_SHAPES = {"": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "m7": (0, 3, 7, 10), "maj7": (0, 4, 7, 11)}


def midi_of(name):
    """'C4' -> 60, 'F#5' -> 78, 'Bb3' -> 58."""
    letter, rest = name[0], name[1:]
    semitone = NOTE_INDEX[letter]
    while rest and rest[0] in "#b":
        semitone += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + semitone


def frequency(midi):
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def parse_melody(text):
    """'E4:1 r:.5 G4:2' -> [(midi or None, beats)]; a bar line '|' is only for reading."""
    notes = []
    for token in text.split():
        if token == "|":
            continue
        name, _, beats = token.partition(":")
        notes.append((None if name == "r" else midi_of(name), float(beats or 1)))
    return notes


def parse_chords(text, octave=3):
    """'C:4 Am:2 G7:2' -> [(list of midi notes, beats)], roots in the given octave."""
    chords = []
    for token in text.split():
        if token == "|":
            continue
        name, _, beats = token.partition(":")
        root_len = 2 if len(name) > 1 and name[1] in "#b" else 1
        root = midi_of(name[:root_len] + str(octave))
        shape = CHORD_SHAPES[name[root_len:]]
        chords.append(([root + step for step in shape], float(beats or 1)))
    return chords


def total_beats(events):
    return sum(beats for _, beats in events)


# ---------------------------------------------------------------------------------------------------------------
# Instruments: additive partials, each (ratio, amplitude, decay time in s), with a soft attack and release.

class Instrument:
    def __init__(self, partials, attack, release, sustain_decay=None, detune=0.0):
        self.partials = partials
        self.attack = attack
        self.release = release
        self.sustain_decay = sustain_decay  # None: partial decays only; else the held level fades with this time
        self.detune = detune

    def render(self, midi, seconds, cache={}):
        key = (id(self), midi, round(seconds, 3))
        if key in cache:
            return cache[key]
        f0 = frequency(midi)
        held = int(seconds * RATE)
        length = held + int(self.release * RATE)
        attack = max(1, int(self.attack * RATE))
        release = max(1, length - held)
        out = array.array("d", bytes(8 * length))
        # Two slightly detuned voices of unequal weight: a slow, shallow swell rather than a deep tremolo.
        voices = [(1.0, 1.0)] if not self.detune else [(1.0 - self.detune, 0.6), (1.0 + self.detune, 0.4)]
        for ratio, amplitude, decay in self.partials:
            for spread, weight in voices:
                f = f0 * ratio * spread
                if f >= RATE * 0.45:
                    continue
                # Rotating phasor: one complex multiply per sample instead of sin() and exp().
                step = complex(math.exp(-1.0 / (decay * RATE)) * math.cos(2 * math.pi * f / RATE),
                               math.exp(-1.0 / (decay * RATE)) * math.sin(2 * math.pi * f / RATE))
                z = complex(0.0, amplitude * weight)
                for i in range(length):
                    out[i] += z.imag
                    z *= step
        for i in range(length):
            gain = 1.0
            if i < attack:
                gain = 0.5 - 0.5 * math.cos(math.pi * i / attack)
            if i >= held:
                gain *= 0.5 + 0.5 * math.cos(math.pi * (i - held) / release)
            out[i] *= gain
        cache[key] = out
        return out


MUSIC_BOX = Instrument([(1.0, 1.0, 1.4), (2.0, 0.25, 0.6), (3.01, 0.08, 0.35), (5.4, 0.03, 0.15)],
                       attack=0.008, release=1.6)
CELESTA = Instrument([(1.0, 1.0, 2.2), (2.0, 0.3, 1.0), (3.0, 0.1, 0.6), (4.0, 0.04, 0.4)],
                     attack=0.012, release=1.4)
HARP = Instrument([(1.0, 1.0, 1.8), (2.0, 0.35, 1.0), (3.0, 0.12, 0.6), (4.0, 0.05, 0.4), (5.0, 0.02, 0.3)],
                  attack=0.010, release=1.2)
PAD = Instrument([(1.0, 1.0, 60.0), (2.0, 0.22, 60.0), (3.0, 0.06, 60.0)], attack=0.5, release=0.9,
                 detune=0.0007)
BASS = Instrument([(1.0, 1.0, 2.5), (2.0, 0.15, 1.2)], attack=0.02, release=0.8)


# ---------------------------------------------------------------------------------------------------------------
# The mix: a circular buffer, so what rings past the end is heard at the start.

class Mix:
    def __init__(self, seconds):
        self.length = int(round(seconds * RATE))
        self.buffer = array.array("d", bytes(8 * self.length))

    def add(self, samples, start_seconds, gain):
        start = int(round(start_seconds * RATE)) % self.length
        scaled = array.array("d", map(gain.__mul__, samples)) if gain != 1.0 else samples
        offset = 0
        while offset < len(scaled):
            end = min(self.length, start + len(scaled) - offset)
            span = end - start
            self.buffer[start:end] = array.array(
                "d", map(operator.add, self.buffer[start:end], scaled[offset:offset + span]))
            offset += span
            start = 0

    def echo(self, taps):
        """A few soft, circular echoes: a small room around the instruments."""
        dry = array.array("d", self.buffer)
        for delay_seconds, gain in taps:
            shift = int(delay_seconds * RATE) % self.length
            rotated = dry[self.length - shift:] + dry[:self.length - shift]
            self.add(rotated, 0.0, gain)


def play_melody(mix, instrument, notes, start, seconds_per_beat, gain, transpose=0, legato=0.9):
    t = start
    for midi, beats in notes:
        if midi is not None:
            mix.add(instrument.render(midi + transpose, beats * seconds_per_beat * legato), t, gain)
        t += beats * seconds_per_beat


def play_pad(mix, chords, start, seconds_per_beat, gain, transpose=12):
    t = start
    for tones, beats in chords:
        for midi in tones[:3]:
            mix.add(PAD.render(midi + transpose, beats * seconds_per_beat), t, gain / 3)
        t += beats * seconds_per_beat


def play_bass(mix, chords, start, seconds_per_beat, gain, transpose=-12):
    t = start
    for tones, beats in chords:
        mix.add(BASS.render(tones[0] + transpose, min(beats, 3) * seconds_per_beat * 0.9), t, gain)
        t += beats * seconds_per_beat


def play_arpeggio(mix, instrument, chords, start, seconds_per_beat, gain, step_beats=1.0, transpose=12):
    """Broken chords: root, fifth, third, fifth... one tone per step."""
    t = start
    for tones, beats in chords:
        pattern = [tones[0], tones[2], tones[1] + 12, tones[2]]
        steps = int(round(beats / step_beats))
        for i in range(steps):
            mix.add(instrument.render(pattern[i % len(pattern)] + transpose, step_beats * seconds_per_beat * 1.5),
                    t + i * step_beats * seconds_per_beat, gain)
        t += beats * seconds_per_beat


# ---------------------------------------------------------------------------------------------------------------
# The tunes. Melodies in C major / A minor unless said; transposition happens per arrangement.

TWINKLE = parse_melody("""
    C4 C4 G4 G4 | A4 A4 G4:2 | F4 F4 E4 E4 | D4 D4 C4:2 |
    G4 G4 F4 F4 | E4 E4 D4:2 | G4 G4 F4 F4 | E4 E4 D4:2 |
    C4 C4 G4 G4 | A4 A4 G4:2 | F4 F4 E4 E4 | D4 D4 C4:2""")
TWINKLE_CHORDS = parse_chords("""
    C:4 | F:2 C:2 | F:2 C:2 | G:2 C:2 | C:2 F:2 | C:2 G:2 | C:2 F:2 | C:2 G:2 |
    C:4 | F:2 C:2 | F:2 C:2 | G:2 C:2""")

# Wiegenlied, Op. 49 No. 4 (1868), 3/4; the pickup of the first phrase closes the last bar.
WIEGENLIED = parse_melody("""
    G4:2 E4:.5 E4:.5 | G4:2 E4:.5 G4:.5 | C5:1 B4:1.5 A4:.5 | A4:1 G4:1 D4:.5 E4:.5 |
    F4:1 D4:1 D4:.5 E4:.5 | F4:2 D4:.5 F4:.5 | B4:.5 A4:.5 G4:1 B4:1 | C5:2 C4:.5 C4:.5 |
    C5:2 A4:.5 F4:.5 | G4:2 E4:.5 C4:.5 | F4:1 G4:1 A4:1 | G4:2 C4:.5 C4:.5 |
    C5:2 A4:.5 F4:.5 | G4:2 E4:.5 C4:.5 | F4:1 E4:1 D4:1 | C4:2 E4:.5 E4:.5""")
WIEGENLIED_CHORDS = parse_chords("""
    C:3 | C:3 | G7:3 | G7:3 | G7:3 | G7:3 | G7:3 | C:3 |
    F:3 | C:3 | G7:3 | C:3 | F:3 | C:3 | G7:3 | C:3""")

AU_CLAIR = parse_melody("""
    C4 C4 C4 D4 | E4:2 D4:2 | C4 E4 D4 D4 | C4:4 |
    C4 C4 C4 D4 | E4:2 D4:2 | C4 E4 D4 D4 | C4:4 |
    D4 D4 D4 D4 | A3:2 A3:2 | D4 C4 B3 A3 | G3:4 |
    C4 C4 C4 D4 | E4:2 D4:2 | C4 E4 D4 D4 | C4:4""")
AU_CLAIR_CHORDS = parse_chords("""
    C:4 | C:2 G:2 | C:2 G:2 | C:4 | C:4 | C:2 G:2 | C:2 G:2 | C:4 |
    G:4 | Dm:4 | G:4 | G7:4 | C:4 | C:2 G:2 | C:2 G:2 | C:4""")

# Frere Jacques, sung as a round: every voice is the same line, entering two bars later.
FRERE_JACQUES = parse_melody("""
    C4 D4 E4 C4 | C4 D4 E4 C4 | E4 F4 G4:2 | E4 F4 G4:2 |
    G4:.5 A4:.5 G4:.5 F4:.5 E4 C4 | G4:.5 A4:.5 G4:.5 F4:.5 E4 C4 | C4 G3 C4:2 | C4 G3 C4:2""")
FRERE_JACQUES_CHORDS = parse_chords("C:4 | C:4 | C:4 | Am:4 | F:4 | C:4 | G:4 | C:4")

# Greensleeves (16th century), 6/8 counted in eighths, A minor; the pickup closes the last bar.
GREENSLEEVES = parse_melody("""
    C5:2 D5:1 E5:1.5 F5:.5 E5:1 | D5:2 B4:1 G4:1.5 A4:.5 B4:1 | C5:2 A4:1 A4:1.5 G#4:.5 A4:1 |
    B4:2 G#4:1 E4:2 A4:1 | C5:2 D5:1 E5:1.5 F5:.5 E5:1 | D5:2 B4:1 G4:1.5 A4:.5 B4:1 |
    C5:1.5 B4:.5 A4:1 G#4:1.5 F#4:.5 G#4:1 | A4:6 |
    G5:3 G5:1.5 F#5:.5 E5:1 | D5:2 B4:1 G4:1.5 A4:.5 B4:1 | C5:2 A4:1 A4:1.5 G#4:.5 A4:1 |
    B4:2 G#4:1 E4:3 | G5:3 G5:1.5 F#5:.5 E5:1 | D5:2 B4:1 G4:1.5 A4:.5 B4:1 |
    C5:1.5 B4:.5 A4:1 G#4:1.5 F#4:.5 G#4:1 | A4:5 A4:1""")
GREENSLEEVES_CHORDS = parse_chords("""
    Am:6 | G:6 | Am:6 | E:6 | Am:6 | G:6 | Am:3 E:3 | Am:6 |
    C:6 | G:6 | Am:6 | E:6 | C:6 | G:6 | Am:3 E:3 | Am:6""")

# Row, Row, Row Your Boat, 6/8 counted in eighths, as a round two bars apart.
ROW_YOUR_BOAT = parse_melody("""
    C4:3 C4:3 | C4:2 D4:1 E4:3 | E4:2 D4:1 E4:2 F4:1 | G4:6 |
    C5:1 C5:1 C5:1 G4:1 G4:1 G4:1 | E4:1 E4:1 E4:1 C4:1 C4:1 C4:1 | G4:2 F4:1 E4:2 D4:1 | C4:6""")
ROW_YOUR_BOAT_CHORDS = parse_chords("C:6 | C:6 | C:6 | C:6 | C:6 | C:6 | G7:6 | C:6")

# Canon in D (17th century): the ground, then two of the upper lines. Written in D.
CANON_CHORDS = parse_chords("D:2 A:2 Bm:2 F#m:2 G:2 D:2 G:2 A:2")
CANON_HALVES = parse_melody("F#5:2 E5:2 D5:2 C#5:2 B4:2 A4:2 B4:2 C#5:2")
CANON_QUARTERS = parse_melody("D4 F#4 A4 G4 F#4 D4 F#4 E4 D4 B3 D4 A4 G4 B4 A4 G4")

# Silent Night (1818), 3/4.
SILENT_NIGHT = parse_melody("""
    G4:1.5 A4:.5 G4:1 | E4:3 | G4:1.5 A4:.5 G4:1 | E4:3 | D5:2 D5:1 | B4:3 | C5:2 C5:1 | G4:3 |
    A4:2 A4:1 | C5:1.5 B4:.5 A4:1 | G4:1.5 A4:.5 G4:1 | E4:3 | A4:2 A4:1 | C5:1.5 B4:.5 A4:1 |
    G4:1.5 A4:.5 G4:1 | E4:3 | D5:2 D5:1 | F5:1.5 D5:.5 B4:1 | C5:3 | E5:3 |
    C5:1 G4:1 E4:1 | G4:1.5 F4:.5 D4:1 | C4:3 | r:3""")
SILENT_NIGHT_CHORDS = parse_chords("""
    C:3 | C:3 | C:3 | C:3 | G7:3 | G7:3 | C:3 | C:3 | F:3 | F:3 | C:3 | C:3 | F:3 | F:3 | C:3 | C:3 |
    G7:3 | G7:3 | C:3 | C:3 | C:3 | G7:3 | C:3 | C:3""")

# Ode to Joy (1824), 4/4.
ODE_TO_JOY = parse_melody("""
    E4 E4 F4 G4 | G4 F4 E4 D4 | C4 C4 D4 E4 | E4:1.5 D4:.5 D4:2 |
    E4 E4 F4 G4 | G4 F4 E4 D4 | C4 C4 D4 E4 | D4:1.5 C4:.5 C4:2 |
    D4 D4 E4 C4 | D4 E4:.5 F4:.5 E4 C4 | D4 E4:.5 F4:.5 E4 D4 | C4 D4 G3:2 |
    E4 E4 F4 G4 | G4 F4 E4 D4 | C4 C4 D4 E4 | D4:1.5 C4:.5 C4:2""")
ODE_TO_JOY_CHORDS = parse_chords("""
    C:4 | G:4 | C:4 | G:4 | C:4 | G:4 | C:4 | G:2 C:2 |
    G:2 C:2 | G:2 C:2 | G:2 C:2 | C:2 G:2 | C:4 | G:4 | C:4 | G:2 C:2""")

# A rocking cradle tune of our own, 3/4.
CRADLE_LOOP = parse_melody("""
    E5:2 G5:1 | E5:2 D5:1 | C5:2 D5:1 | D5:3 | E5:2 G5:1 | A5:2 G5:1 | E5:1 D5:1 C5:1 | D5:3 |
    C5:2 A4:1 | G4:2 E5:1 | D5:1 C5:1 A4:1 | G4:3 | E5:2 G5:1 | E5:2 D5:1 | C5:1 D5:1 E5:1 | C5:3""")
CRADLE_LOOP_CHORDS = parse_chords("""
    C:3 | Am:3 | F:3 | G:3 | C:3 | Am:3 | F:3 | G:3 | F:3 | C:3 | F:3 | G:3 | C:3 | Am:3 | F:2 G:1 | C:3""")


# ---------------------------------------------------------------------------------------------------------------
# Arrangements: each returns a finished Mix.

def arrange_passes(melody, chords, bpm, passes, transpose=0, beat_unit=1.0):
    """Plays the tune `passes` times; each pass is (melody instrument, octave, accompaniment kind)."""
    spb = 60.0 / bpm * beat_unit
    length = total_beats(melody)
    assert abs(length - total_beats(chords)) < 1e-9, "melody and chords differ in length"
    mix = Mix(length * spb * len(passes))
    for index, (instrument, octave, accompaniment) in enumerate(passes):
        start = index * length * spb
        if instrument is not None:
            play_melody(mix, instrument, melody, start, spb, 0.5, transpose + 12 * octave)
        play_bass(mix, chords, start, spb, 0.22, transpose)
        if "pad" in accompaniment:
            play_pad(mix, chords, start, spb, 0.3, transpose + 12)
        if "harp" in accompaniment:
            play_arpeggio(mix, HARP, chords, start, spb, 0.16, 1.0, transpose + 12)
        if "box" in accompaniment:
            play_arpeggio(mix, MUSIC_BOX, chords, start, spb, 0.12, 1.0, transpose + 24)
    return mix


def arrange_round(melody, chords, bpm, voices_per_pass, lag_beats, transpose=0, beat_unit=1.0):
    """A round: voice k enters k * lag_beats later; the circular buffer keeps the round going across the loop."""
    spb = 60.0 / bpm * beat_unit
    length = total_beats(melody)
    passes = len(voices_per_pass)
    mix = Mix(length * spb * passes)
    for index, voices in enumerate(voices_per_pass):
        start = index * length * spb
        for k, (instrument, octave, gain) in enumerate(voices):
            play_melody(mix, instrument, melody, start + k * lag_beats * spb, spb, gain, transpose + 12 * octave)
        play_pad(mix, chords, start, spb, 0.28, transpose + 12)
        play_bass(mix, chords, start, spb, 0.18, transpose)
    return mix


def baby_sleep_music():
    return arrange_round(FRERE_JACQUES, FRERE_JACQUES_CHORDS, 58,
                         [[(HARP, 1, 0.5)],
                          [(HARP, 1, 0.45), (CELESTA, 1, 0.3)],
                          [(HARP, 1, 0.4), (CELESTA, 1, 0.28), (MUSIC_BOX, 2, 0.2)]],
                         lag_beats=8, transpose=-2)


def twinkle():
    return arrange_passes(TWINKLE, TWINKLE_CHORDS, 72,
                          [(MUSIC_BOX, 1, "pad"), (CELESTA, 1, "pad harp")])


def wiegenlied():
    return arrange_passes(WIEGENLIED, WIEGENLIED_CHORDS, 80,
                          [(CELESTA, 1, "pad"), (HARP, 0, "pad box"), (MUSIC_BOX, 1, "pad")], transpose=-2)


def greensleeves():
    return arrange_passes(GREENSLEEVES, GREENSLEEVES_CHORDS, 150,
                          [(HARP, 0, "pad"), (CELESTA, 0, "pad harp")], beat_unit=1.0)


def row_your_boat():
    return arrange_round(ROW_YOUR_BOAT, ROW_YOUR_BOAT_CHORDS, 130,
                         [[(CELESTA, 1, 0.5)],
                          [(CELESTA, 1, 0.45), (MUSIC_BOX, 1, 0.3)],
                          [(CELESTA, 1, 0.4), (MUSIC_BOX, 1, 0.28), (HARP, 0, 0.3)],
                          [(CELESTA, 1, 0.4), (MUSIC_BOX, 1, 0.28), (HARP, 0, 0.3)]],
                         lag_beats=12, transpose=2)


def canon():
    spb = 60.0 / 56
    cycle = total_beats(CANON_CHORDS)
    layers = [(), ("halves",), ("quarters",), ("halves", "quarters"), ("halves", "quarters", "box"), ("halves",)]
    mix = Mix(cycle * spb * len(layers))
    for index, layer in enumerate(layers):
        start = index * cycle * spb
        play_bass(mix, CANON_CHORDS, start, spb, 0.22, 0)
        play_pad(mix, CANON_CHORDS, start, spb, 0.3, 12)
        if "halves" in layer:
            play_melody(mix, HARP, CANON_HALVES, start, spb, 0.45, -12, legato=1.0)
        if "quarters" in layer:
            play_melody(mix, CELESTA, CANON_QUARTERS, start, spb, 0.32, 12)
        if "box" in layer:
            play_melody(mix, MUSIC_BOX, CANON_HALVES, start, spb, 0.25, 12)
    return mix


def au_clair_de_la_lune():
    return arrange_passes(AU_CLAIR, AU_CLAIR_CHORDS, 76,
                          [(CELESTA, 1, "pad"), (HARP, 0, "pad box")])


def music_box_fireplace():
    mix = arrange_passes(SILENT_NIGHT, SILENT_NIGHT_CHORDS, 84,
                         [(MUSIC_BOX, 1, "pad"), (MUSIC_BOX, 1, "pad harp")], transpose=-3)
    # A low, warm rustle under the music box, like a fire in the next room.
    bed = soft_noise(mix.length, seed=11, brightness=0.02)
    mix.add(bed, 0.0, 0.05)
    return mix


def baby_music_box():
    return arrange_passes(ODE_TO_JOY, ODE_TO_JOY_CHORDS, 76,
                          [(MUSIC_BOX, 1, "pad"), (MUSIC_BOX, 1, "pad box")], transpose=2)


def cradle_loop():
    return arrange_passes(CRADLE_LOOP, CRADLE_LOOP_CHORDS, 70,
                          [(CELESTA, 0, "pad harp"), (MUSIC_BOX, 0, "pad harp"), (HARP, 0, "pad")], transpose=-3)


# ---------------------------------------------------------------------------------------------------------------
# White noise: pink-tinted and low-passed, so it is a smooth hush rather than a hiss.

def soft_noise(length, seed, brightness=0.3):
    """`length` samples of loopable noise: the last second is cross-faded (equal power) into the first."""
    fade = RATE
    rng = random.Random(seed)
    b0 = b1 = b2 = low = 0.0
    raw = array.array("d", bytes(8 * (length + fade)))
    for i in range(length + fade):
        white = rng.uniform(-1.0, 1.0)
        # Economy pink filter, then a one-pole low pass.
        b0 = 0.99765 * b0 + white * 0.0990460
        b1 = 0.96300 * b1 + white * 0.2965164
        b2 = 0.57000 * b2 + white * 1.0526913
        pink = b0 + b1 + b2 + white * 0.1848
        low += brightness * (pink - low)
        raw[i] = low
    out = raw[:length]
    for i in range(fade):
        angle = 0.5 * math.pi * i / fade
        out[i] = raw[length + i] * math.cos(angle) + raw[i] * math.sin(angle)
    return out


# ---------------------------------------------------------------------------------------------------------------
# Alert tone: two short rising chimes, clear over a nursery's background noise without being harsh.

def alert_tone():
    length = int(0.62 * RATE)
    out = array.array("d", bytes(8 * length))
    for start, pitch in ((0.0, 880.0), (0.26, 1318.5)):
        first = int(start * RATE)
        for i in range(int(0.34 * RATE)):
            if first + i >= length:
                break
            t = i / RATE
            envelope = min(1.0, t / 0.006) * math.exp(-t * 11.0)
            out[first + i] += envelope * (math.sin(2 * math.pi * pitch * t) + 0.3 * math.sin(4 * math.pi * pitch * t))
    return out


# ---------------------------------------------------------------------------------------------------------------
# Output

def level(samples):
    rms = math.sqrt(sum(map(operator.mul, samples, samples)) / len(samples))
    peak = max(map(abs, samples))
    return rms, peak


def faded_ends(samples, seconds=0.02):
    """Short fades at both ends: a player that pauses for a moment when it loops then dips instead of clicking."""
    count = int(seconds * RATE)
    out = array.array("d", samples)
    for i in range(count):
        gain = 0.5 - 0.5 * math.cos(math.pi * i / count)
        out[i] *= gain
        out[len(out) - 1 - i] *= gain
    return out


def normalised(samples):
    rms, peak = level(samples)
    gain = min(10 ** (TARGET_RMS_DBFS / 20) / rms, 10 ** (PEAK_CEILING_DBFS / 20) / peak)
    return array.array("h", (int(round(s * gain * 32767)) for s in samples)), 20 * math.log10(rms * gain)


def write_wav(path, pcm):
    with wave.open(path, "wb") as file:
        file.setnchannels(1)
        file.setsampwidth(2)
        file.setframerate(RATE)
        file.writeframes(pcm.tobytes())


def encode_mp3(wav_path, mp3_path):
    subprocess.run(["gst-launch-1.0", "-q", "filesrc", "location=" + wav_path, "!", "wavparse", "!",
                    "audioconvert", "!", "lamemp3enc", "target=bitrate", "cbr=true", "bitrate=%d" % MP3_KBPS,
                    "mono=true", "encoding-engine-quality=high", "!", "xingmux", "!", "filesink",
                    "location=" + mp3_path],
                   check=True)


LULLABIES = [
    ("lullaby_baby_sleep_music.mp3", baby_sleep_music),
    ("lullaby_twinkle_twinkle.mp3", twinkle),
    ("lullaby_orvane.mp3", wiegenlied),
    ("lullaby_little_princess.mp3", greensleeves),
    ("lullaby_cute_lullaby.mp3", row_your_boat),
    ("lullaby_free_instrumental.mp3", canon),
    ("lullaby_au_clair_de_la_lune.mp3", au_clair_de_la_lune),
    ("lullaby_music_box_fireplace.mp3", music_box_fireplace),
    ("lullaby_baby_music_box.mp3", baby_music_box),
    ("lullaby_baby_lullaby_loop.mp3", cradle_loop),
]
WHITE_NOISE_SECONDS = 30


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "src", "assets", "audio")
    only = set(sys.argv[2:])
    os.makedirs(out_dir, exist_ok=True)
    if shutil.which("gst-launch-1.0") is None:
        sys.exit("gst-launch-1.0 is needed to encode the lullabies")

    if not only or "white_noise.wav" in only:
        pcm, rms_db = normalised(faded_ends(soft_noise(WHITE_NOISE_SECONDS * RATE, seed=7)))
        write_wav(os.path.join(out_dir, "white_noise.wav"), pcm)
        print("white_noise.wav: %d s, %.1f dBFS RMS" % (WHITE_NOISE_SECONDS, rms_db))

    if not only or "alert_tone.wav" in only:
        pcm, rms_db = normalised(faded_ends(alert_tone(), seconds=0.004))
        write_wav(os.path.join(out_dir, "alert_tone.wav"), pcm)
        print("alert_tone.wav: %.2f s, %.1f dBFS RMS" % (len(pcm) / RATE, rms_db))

    with tempfile.TemporaryDirectory() as scratch:
        for name, make in LULLABIES:
            if only and name not in only:
                continue
            mix = make()
            mix.echo([(0.113, 0.22), (0.197, 0.16), (0.331, 0.11), (0.487, 0.07)])
            pcm, rms_db = normalised(faded_ends(mix.buffer))
            wav_path = os.path.join(scratch, name + ".wav")
            write_wav(wav_path, pcm)
            encode_mp3(wav_path, os.path.join(out_dir, name))
            print("%s: %.1f s, %.1f dBFS RMS" % (name, mix.length / RATE, rms_db))


if __name__ == "__main__":
    main()
