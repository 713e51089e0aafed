#!/usr/bin/env python3
"""Composes a looping piece of music from a score description and renders it to mp3.

    musicgen.py SCORE SOUNDFONT OUTPUT.mp3 [MIDI]

The piece is written as a General MIDI file (kept at MIDI when given), rendered by fluidsynth with
the sound font, its reverberating tail folded back onto its beginning so that the end runs into
the start without a gap, and encoded by lame. The same score always gives the same bytes.

A score is text, one statement a line, "#" starting a comment:

    tempo 80                    quarter notes a minute
    seed 7                      the melody's random choices
    chords Am F C G             one chord a bar: a root (C, C#, Db ... B), then "m" for minor,
                                "7" for a seventh, "m7" for both
    form A A B A                passes over the chords, each with melody A or B
    melody PROGRAM VOLUME LOW HIGH   instrument, loudness 1..127 and range (MIDI notes)
    arpeggio PROGRAM VOLUME     broken chords in eighths
    pad PROGRAM VOLUME          held chords
    bass PROGRAM VOLUME         roots on the first and third beat
    drums VOLUME                a light pattern on the percussion channel
"""
import array
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

TICKS = 480  # per quarter note
BEATS = 4  # per bar
NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
MAJOR_SCALE = [0, 2, 4, 5, 7, 9, 11]
MINOR_SCALE = [0, 2, 3, 5, 7, 8, 10]
# The melody's rhythms of one bar, in eighths (a zero rests for an eighth).
RHYTHMS = [[2, 2, 2, 2], [3, 1, 2, 2], [2, 1, 1, 4], [4, 2, 2], [1, 1, 2, 2, 2], [6, 2], [2, 2, 4],
           [3, 1, 4]]
TAIL_SECONDS = 4
SAMPLE_RATE = 44100
PEAK = 29000


class ScoreError(Exception):
    pass


def parse_chord(text):
    root = text[0]
    if root not in NOTE_NAMES:
        raise ScoreError("bad chord %s" % text)
    pitch = NOTE_NAMES[root]
    rest = text[1:]
    if rest.startswith("#"):
        pitch, rest = pitch + 1, rest[1:]
    elif rest.startswith("b"):
        pitch, rest = pitch - 1, rest[1:]
    minor = rest.startswith("m")
    if minor:
        rest = rest[1:]
    seventh = rest == "7"
    if rest not in ("", "7"):
        raise ScoreError("bad chord %s" % text)
    tones = [0, 3 if minor else 4, 7] + ([10] if seventh else [])
    return {"root": pitch % 12, "tones": tones, "minor": minor}


def parse(text):
    score = {"tempo": 90, "seed": 1, "chords": [], "form": ["A"], "parts": {}}
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].split()
        if not line:
            continue
        word, rest = line[0], line[1:]
        try:
            if word in ("tempo", "seed"):
                score[word] = int(rest[0])
            elif word == "chords":
                score["chords"] = [parse_chord(c) for c in rest]
            elif word == "form":
                score["form"] = rest
            elif word in ("melody", "arpeggio", "pad", "bass", "drums"):
                score["parts"][word] = [int(v) for v in rest]
            else:
                raise ScoreError("unknown statement %s" % word)
        except (IndexError, ValueError) as error:
            raise ScoreError("line %d: %s" % (number, error))
    if not score["chords"] or not 30 <= score["tempo"] <= 240:
        raise ScoreError("a score needs chords and a tempo of 30 to 240")
    return score


class Track:
    """Note events on absolute ticks, written as one MIDI track."""

    def __init__(self):
        self.events = []  # (tick, order, bytes): note offs sort before note ons at a tick

    def note(self, channel, pitch, start, length, velocity):
        pitch = max(0, min(127, pitch))
        self.events.append((start, 1, bytes([0x90 | channel, pitch, velocity])))
        self.events.append((start + length, 0, bytes([0x80 | channel, pitch, 0])))

    def program(self, channel, program):
        self.events.append((0, 0, bytes([0xC0 | channel, program])))

    def volume(self, channel, value):
        self.events.append((0, 0, bytes([0xB0 | channel, 7, value])))


def varlen(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def write_midi(track, tempo, end_tick):
    body = bytearray()
    body += varlen(0) + b"\xFF\x51\x03" + struct.pack(">I", 60000000 // tempo)[1:]
    now = 0
    for tick, _, data in sorted(track.events, key=lambda e: (e[0], e[1])):
        body += varlen(tick - now) + data
        now = tick
    body += varlen(end_tick - now) + b"\xFF\x2F\x00"
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS)
    return header + b"MTrk" + struct.pack(">I", len(body)) + bytes(body)


def scale_of(chord):
    steps = MINOR_SCALE if chord["minor"] else MAJOR_SCALE
    return [(chord["root"] + s) % 12 for s in steps]


def nearest(pitch, classes, low, high):
    """The note of one of the pitch classes closest to pitch, inside low..high."""
    best = None
    for candidate in range(low, high + 1):
        if candidate % 12 in classes and (best is None or abs(candidate - pitch) < abs(best - pitch)):
            best = candidate
    return best if best is not None else pitch


def compose_melody(chords, rng, low, high):
    """One melody over the chords: chord tones on the beats, steps of the scale between them,
    the rhythm of each four-bar phrase taken up again by the next."""
    notes = []  # (bar, eighth, length in eighths, pitch)
    pitch = (low + high) // 2
    phrase_rhythms = [rng.choice(RHYTHMS) for _ in range(4)]
    for bar, chord in enumerate(chords):
        rhythm = phrase_rhythms[bar % 4] if rng.random() < 0.75 else rng.choice(RHYTHMS)
        chord_classes = [(chord["root"] + t) % 12 for t in chord["tones"]]
        scale = scale_of(chord)
        eighth = 0
        for length in rhythm:
            on_beat = eighth % 2 == 0
            target = pitch + rng.choice([-4, -2, -1, 1, 2, 3, 5]) if rng.random() < 0.85 else pitch
            pitch = nearest(target, chord_classes if on_beat else scale, low, high)
            notes.append((bar, eighth, length, pitch))
            eighth += length
    # The last note of the pass rests on the root of its chord.
    last_bar, last_eighth, last_length, last_pitch = notes[-1]
    notes[-1] = (last_bar, last_eighth, last_length, nearest(last_pitch, [chords[-1]["root"]], low, high))
    return notes


def compose(score):
    rng = random.Random(score["seed"])
    chords = score["chords"]
    parts = score["parts"]
    melodies = {}
    track = Track()
    channels = {"melody": 0, "arpeggio": 1, "pad": 2, "bass": 3}
    for name, channel in channels.items():
        if name in parts:
            track.program(channel, parts[name][0])
            track.volume(channel, parts[name][1])
    if "drums" in parts:
        track.volume(9, parts["drums"][0])
    bar_ticks = BEATS * TICKS
    eighth = TICKS // 2
    bar = 0
    for section in score["form"]:
        if "melody" in parts and section not in melodies:
            melodies[section] = compose_melody(chords, rng, parts["melody"][2], parts["melody"][3])
        for index, chord in enumerate(chords):
            start = bar * bar_ticks
            root = chord["root"]
            tones = [48 + root + t for t in chord["tones"]]
            if "pad" in parts:
                for tone in tones:
                    track.note(2, tone + 12, start, bar_ticks - 10, 52)
            if "arpeggio" in parts:
                pattern = tones + [tones[0] + 12] + tones[1:][::-1]
                for step in range(8):
                    track.note(1, pattern[step % len(pattern)] + 12, start + step * eighth,
                               eighth, 70 if step % 2 == 0 else 58)
            if "bass" in parts:
                track.note(3, 36 + root, start, 2 * TICKS - 20, 90)
                track.note(3, 36 + root + (7 if index % 2 else 0), start + 2 * TICKS,
                           2 * TICKS - 20, 80)
            if "drums" in parts:
                for beat in range(BEATS):
                    at = start + beat * TICKS
                    track.note(9, 36 if beat % 2 == 0 else 37, at, TICKS // 4, 80)
                    track.note(9, 70, at, TICKS // 8, 55)
                    track.note(9, 70, at + eighth, TICKS // 8, 40)
            bar += 1
        if "melody" in parts:
            first_bar = bar - len(chords)
            for note_bar, note_eighth, length, pitch in melodies[section]:
                at = (first_bar + note_bar) * bar_ticks + note_eighth * eighth
                track.note(0, pitch, at, length * eighth - 20, 88)
    loop_ticks = bar * bar_ticks
    loop_seconds = loop_ticks / TICKS * 60.0 / score["tempo"]
    tail_ticks = int(TAIL_SECONDS * score["tempo"] / 60.0 * TICKS)
    return write_midi(track, score["tempo"], loop_ticks + tail_ticks), loop_seconds


def fold_tail(wav_in, wav_out, loop_seconds):
    """Cuts the rendering at the loop's length and adds what sounded after it onto the start."""
    with wave.open(wav_in, "rb") as source:
        channels = source.getnchannels()
        rate = source.getframerate()
        if source.getsampwidth() != 2:
            raise ScoreError("the renderer gave no 16-bit samples")
        samples = array.array("h", source.readframes(source.getnframes()))
    if sys.byteorder != "little":
        samples.byteswap()
    loop = int(round(loop_seconds * rate)) * channels
    if len(samples) < loop:
        samples.extend([0] * (loop - len(samples)))
    tail = samples[loop:]
    body = array.array("i", samples[:loop])
    for i, value in enumerate(tail[: len(body)]):
        body[i] += value
    # The loudest moment at the same level in every piece, whatever the instruments.
    peak = max(max(body), -min(body), 1)
    body = array.array("h", (value * PEAK // peak for value in body))
    if sys.byteorder != "little":
        body.byteswap()
    with wave.open(wav_out, "wb") as target:
        target.setnchannels(channels)
        target.setsampwidth(2)
        target.setframerate(rate)
        target.writeframes(body.tobytes())


def main(argv):
    if len(argv) not in (4, 5):
        sys.stderr.write("usage: musicgen.py SCORE SOUNDFONT OUTPUT.mp3 [MIDI]\n")
        return 2
    try:
        with open(argv[1], encoding="utf-8") as source:
            score = parse(source.read())
        midi, loop_seconds = compose(score)
    except (OSError, ScoreError) as error:
        sys.stderr.write("%s: %s\n" % (argv[1], error))
        return 1
    with tempfile.TemporaryDirectory() as work:
        midi_path = argv[4] if len(argv) == 5 else os.path.join(work, "piece.mid")
        with open(midi_path, "wb") as out:
            out.write(midi)
        rendered = os.path.join(work, "rendered.wav")
        looped = os.path.join(work, "looped.wav")
        subprocess.run(["fluidsynth", "-q", "-n", "-i", "-C", "0", "-g", "0.4",
                        "-r", str(SAMPLE_RATE), "-O", "s16", "-T", "wav", "-F", rendered,
                        argv[2], midi_path], check=True, stdin=subprocess.DEVNULL)
        fold_tail(rendered, looped, loop_seconds)
        subprocess.run(["lame", "--quiet", "--noreplaygain", "-b", "128", "-m", "j", looped,
                        argv[3]], check=True, stdin=subprocess.DEVNULL)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
