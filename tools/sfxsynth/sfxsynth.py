#!/usr/bin/env python3
"""Synthesises one sound effect from its description into a RIFF WAVE file.

    sfxsynth.py DESCRIPTION OUTPUT

A description is text, one statement a line, "#" starting a comment:

    rate 22050              samples a second (default 22050)
    length 0.6              seconds of the whole sound
    level 0.9               peak of the result, 0..1 (default 0.9)
    tone  KEY VALUE ...     a voice of sine partials
    noise KEY VALUE ...     a voice of filtered white noise

Keys of both voices: start (seconds, default 0), length (seconds, default to the end), attack
(seconds, default 0.005), decay (seconds for the level to fall to 1/e; 0 holds it), gain
(default 1).
A tone adds: freq (Hz), to (Hz the pitch glides to over the voice), partials (ratio:amplitude
pairs separated by commas, default 1:1), vibrato (Hz) and depth (fraction of the pitch).
Noise adds: lowpass and highpass (Hz, one-pole filters) and seed (default 1).

The voices are mixed, scaled to the level and written as 16-bit mono PCM; the same description
always gives the same bytes.
"""
import math
import random
import struct
import sys
import wave

TONE_KEYS = {"start", "length", "attack", "decay", "gain", "freq", "to", "partials", "vibrato",
             "depth"}
NOISE_KEYS = {"start", "length", "attack", "decay", "gain", "lowpass", "highpass", "seed"}
# The last milliseconds fade to silence so that the sound never ends on a click.
TAIL_SECONDS = 0.01


class DescriptionError(Exception):
    pass


def parse(text):
    sound = {"rate": 22050, "length": None, "level": 0.9, "voices": []}
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].split()
        if not line:
            continue
        word, rest = line[0], line[1:]
        where = "line %d" % number
        if word in ("rate", "length", "level"):
            if len(rest) != 1:
                raise DescriptionError("%s: %s takes one value" % (where, word))
            sound[word] = float(rest[0]) if word != "rate" else int(rest[0])
        elif word in ("tone", "noise"):
            if len(rest) % 2 != 0:
                raise DescriptionError("%s: keys and values must pair" % where)
            keys = TONE_KEYS if word == "tone" else NOISE_KEYS
            voice = {"kind": word}
            for key, value in zip(rest[0::2], rest[1::2]):
                if key not in keys:
                    raise DescriptionError("%s: unknown key %s" % (where, key))
                voice[key] = value if key == "partials" else float(value)
            if word == "tone" and "freq" not in voice:
                raise DescriptionError("%s: a tone needs freq" % where)
            sound["voices"].append(voice)
        else:
            raise DescriptionError("%s: unknown statement %s" % (where, word))
    if sound["length"] is None or sound["length"] <= 0:
        raise DescriptionError("the sound needs a positive length")
    if not 8000 <= sound["rate"] <= 48000:
        raise DescriptionError("rate out of range")
    return sound


def envelope(voice, t, span):
    attack = voice.get("attack", 0.005)
    decay = voice.get("decay", 0.0)
    level = min(1.0, t / attack) if attack > 0 else 1.0
    if decay > 0:
        level *= math.exp(-t / decay)
    # Every voice ends softly inside its own span.
    left = span - t
    if left < TAIL_SECONDS:
        level *= max(0.0, left / TAIL_SECONDS)
    return level


def partials(voice):
    pairs = []
    for item in voice.get("partials", "1:1").split(","):
        ratio, amplitude = item.split(":")
        pairs.append((float(ratio), float(amplitude)))
    return pairs


def render_tone(voice, out, rate, first, count):
    start_freq = voice["freq"]
    end_freq = voice.get("to", start_freq)
    vibrato = voice.get("vibrato", 0.0)
    depth = voice.get("depth", 0.0)
    gain = voice.get("gain", 1.0)
    pairs = partials(voice)
    span = count / rate
    phases = [0.0] * len(pairs)
    for i in range(count):
        t = i / rate
        # Exponential glide: equal steps in pitch, as the ear hears them.
        freq = start_freq * (end_freq / start_freq) ** (t / span)
        if vibrato > 0:
            freq *= 1.0 + depth * math.sin(2 * math.pi * vibrato * t)
        value = 0.0
        for n, (ratio, amplitude) in enumerate(pairs):
            phases[n] += 2 * math.pi * freq * ratio / rate
            value += amplitude * math.sin(phases[n])
        out[first + i] += gain * envelope(voice, t, span) * value


def render_noise(voice, out, rate, first, count):
    generator = random.Random(int(voice.get("seed", 1)))
    gain = voice.get("gain", 1.0)
    lowpass = voice.get("lowpass", 0.0)
    highpass = voice.get("highpass", 0.0)
    low_k = 1.0 - math.exp(-2 * math.pi * lowpass / rate) if lowpass > 0 else 1.0
    high_k = 1.0 - math.exp(-2 * math.pi * highpass / rate) if highpass > 0 else 0.0
    low = 0.0
    slow = 0.0
    span = count / rate
    for i in range(count):
        t = i / rate
        low += low_k * (generator.uniform(-1.0, 1.0) - low)
        slow += high_k * (low - slow)
        out[first + i] += gain * envelope(voice, t, span) * (low - slow)


def render(sound):
    rate = sound["rate"]
    total = int(round(sound["length"] * rate))
    out = [0.0] * total
    for voice in sound["voices"]:
        first = int(round(voice.get("start", 0.0) * rate))
        if first >= total:
            continue
        length = voice.get("length")
        count = total - first if length is None else min(total - first, int(round(length * rate)))
        if voice["kind"] == "tone":
            render_tone(voice, out, rate, first, count)
        else:
            render_noise(voice, out, rate, first, count)
    peak = max((abs(v) for v in out), default=0.0)
    scale = sound["level"] * 32767 / peak if peak > 0 else 0.0
    return rate, [int(round(v * scale)) for v in out]


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: sfxsynth.py DESCRIPTION OUTPUT\n")
        return 2
    try:
        with open(argv[1], encoding="utf-8") as source:
            sound = parse(source.read())
    except (OSError, ValueError, DescriptionError) as error:
        sys.stderr.write("%s: %s\n" % (argv[1], error))
        return 1
    rate, samples = render(sound)
    with wave.open(argv[2], "wb") as target:
        target.setnchannels(1)
        target.setsampwidth(2)
        target.setframerate(rate)
        target.writeframes(struct.pack("<%dh" % len(samples), *samples))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
