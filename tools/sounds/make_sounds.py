#!/usr/bin/env python3
"""Synthesises the game's greybox sound set into assets/audio/*.wav.

Every sound is built from a few oscillators, noise and filters, with a fixed
random seed per sound, so running this again writes the same bytes. Output is
44100 Hz, 16-bit PCM wav: mono for one-shots and voices (they are placed in 3D),
stereo for the level beds and the music, whose left and right are made from
different noise so they open up around the listener. Loops (names ending in
_loop) are cross-faded so their end runs into their start without a click.

Loudness is evened out across the game here rather than by hand: each sound is
scaled to the RMS level of its kind (footsteps sit under voices, beds under
everything, stingers above), measured over the part that sounds, then held under
its peak ceiling. The files stay wav. Vorbis would take the set from 22 MB to
about a tenth, and ffmpeg's libvorbis with its bit-exact flags gives the same
bytes from one run to the next on one machine; but it does not promise them
across libvorbis versions or processors (it codes in floating point), so a
rebuild on another machine could not be checked against the committed files.

    python3 tools/sounds/make_sounds.py [--out DIR] [--only NAME ...] [--jobs N]
    python3 tools/sounds/make_sounds.py --check   # rebuild into a temp folder, compare
"""

import argparse
import filecmp
import multiprocessing
import math
import os
import random
import shutil
import struct
import sys
import tempfile
import wave

RATE = 44100
TAU = 2.0 * math.pi


# --- building blocks ---------------------------------------------------------

def n_samples(seconds):
    return int(round(seconds * RATE))


def silence(seconds):
    return [0.0] * n_samples(seconds)


def mix(*tracks):
    length = max(len(t) for t in tracks)
    out = [0.0] * length
    for t in tracks:
        for i, v in enumerate(t):
            out[i] += v
    return out


def place(track, at_seconds, length_seconds=None):
    """The track delayed by at_seconds (padded to length_seconds if given)."""
    out = [0.0] * n_samples(at_seconds) + list(track)
    if length_seconds is not None:
        want = n_samples(length_seconds)
        out = (out + [0.0] * max(0, want - len(out)))[:want]
    return out


def gain(track, g):
    return [v * g for v in track]


def multiply(track, env):
    return [v * e for v, e in zip(track, env)]


def noise(rng, seconds):
    return [rng.uniform(-1.0, 1.0) for _ in range(n_samples(seconds))]


def osc(seconds, freq, shape="sine", phase=0.0):
    """An oscillator; freq is a number or a function of time in seconds."""
    out = []
    p = phase
    fn = freq if callable(freq) else (lambda t, f=freq: f)
    for i in range(n_samples(seconds)):
        t = i / RATE
        x = p - math.floor(p)
        if shape == "sine":
            v = math.sin(TAU * x)
        elif shape == "saw":
            v = 2.0 * x - 1.0
        elif shape == "square":
            v = 1.0 if x < 0.5 else -1.0
        elif shape == "triangle":
            v = 4.0 * abs(x - 0.5) - 1.0
        else:
            raise ValueError(shape)
        out.append(v)
        p += fn(t) / RATE
    return out


def exp_env(seconds, decay, attack=0.002):
    """A fast attack then an exponential fall with time constant `decay`."""
    out = []
    for i in range(n_samples(seconds)):
        t = i / RATE
        a = min(1.0, t / attack) if attack > 0 else 1.0
        out.append(a * math.exp(-t / decay))
    return out


def adsr(seconds, attack, decay, sustain, release):
    out = []
    total = seconds
    for i in range(n_samples(seconds)):
        t = i / RATE
        if t < attack:
            v = t / attack
        elif t < attack + decay:
            v = 1.0 - (1.0 - sustain) * (t - attack) / decay
        else:
            v = sustain
        left = total - t
        if left < release:
            v *= max(0.0, left / release)
        out.append(v)
    return out


def svf(track, cutoff, q=0.707, mode="low"):
    """A state-variable filter (stable at any cutoff); cutoff may be a function of time."""
    fn = cutoff if callable(cutoff) else (lambda t, c=cutoff: c)
    k = 1.0 / q
    ic1 = ic2 = 0.0
    out = []
    for i, v0 in enumerate(track):
        fc = min(max(fn(i / RATE), 10.0), RATE * 0.45)
        g = math.tan(math.pi * fc / RATE)
        a1 = 1.0 / (1.0 + g * (g + k))
        a2 = g * a1
        a3 = g * a2
        v3 = v0 - ic2
        v1 = a1 * ic1 + a2 * v3
        v2 = ic2 + a2 * ic1 + a3 * v3
        ic1 = 2.0 * v1 - ic1
        ic2 = 2.0 * v2 - ic2
        if mode == "low":
            out.append(v2)
        elif mode == "band":
            out.append(v1)
        elif mode == "high":
            out.append(v0 - k * v1 - v2)
        else:
            raise ValueError(mode)
    return out


def ring(seconds, partials, decay):
    """Inharmonic partials (freq, level) decaying together: metal and bells."""
    tracks = []
    for j, (f, level) in enumerate(partials):
        d = decay / (1.0 + 0.35 * j)
        tracks.append(multiply(gain(osc(seconds, f, phase=0.13 * j), level), exp_env(seconds, d)))
    return mix(*tracks)


def click(rng, seconds=0.012, cutoff=4000):
    return multiply(svf(noise(rng, seconds), cutoff, 0.9, "high"), exp_env(seconds, seconds / 4, 0.0005))


def thump(seconds, f_start, f_end, decay):
    sweep = lambda t: f_end + (f_start - f_end) * math.exp(-t / (decay * 0.5))
    return multiply(osc(seconds, sweep), exp_env(seconds, decay, 0.001))


def soft_clip(track, drive=1.0):
    return [math.tanh(v * drive) for v in track]


def normalise(track, peak):
    top = max((abs(v) for v in track), default=0.0)
    if top <= 0:
        return track
    return [v * peak / top for v in track]


def fade_edges(track, fade_in=0.001, fade_out=0.01):
    out = list(track)
    a, b = n_samples(fade_in), n_samples(fade_out)
    for i in range(min(a, len(out))):
        out[i] *= i / a
    for i in range(min(b, len(out))):
        out[len(out) - 1 - i] *= i / b
    return out


def make_loop(track, loop_seconds, fade_seconds):
    """Cross-fades the stretch past loop_seconds into the start (track must be longer by fade_seconds)."""
    n, f = n_samples(loop_seconds), n_samples(fade_seconds)
    out = list(track[:n])
    for i in range(f):
        w = i / f
        out[i] = track[i] * math.sqrt(w) + track[n + i] * math.sqrt(1.0 - w)
    return out


# --- the sounds --------------------------------------------------------------

def footstep_concrete(rng, variant):
    length = 0.22
    body = svf(noise(rng, length), 900 + 250 * variant + rng.uniform(-80, 80), 1.1, "band")
    grit = svf(noise(rng, length), 3500 + 300 * variant, 0.8, "high")
    hit = thump(length, 140 + 10 * variant, 70, 0.03)
    env = exp_env(length, 0.035 + 0.004 * variant, 0.002)
    return mix(multiply(mix(gain(body, 1.0), gain(grit, 0.25)), env), gain(hit, 0.6))


def footstep_metal(rng, variant):
    length = 0.5
    base = 480 + 60 * variant
    clang = ring(length, [(base, 0.5), (base * 2.76, 0.35), (base * 5.4, 0.25), (base * 8.93, 0.12)], 0.12)
    hit = multiply(svf(noise(rng, length), 2500, 0.7, "band"), exp_env(length, 0.02))
    return mix(gain(clang, 0.8), hit, gain(thump(length, 160, 80, 0.03), 0.5))


def footstep_wood(rng, variant):
    length = 0.3
    knock = ring(length, [(210 + 30 * variant, 0.6), (470 + 40 * variant, 0.4), (910, 0.15)], 0.05)
    grain = multiply(svf(noise(rng, length), 700, 2.0, "band"), exp_env(length, 0.04))
    return mix(knock, gain(grain, 0.6), gain(thump(length, 120, 60, 0.04), 0.5))


def footstep_grass(rng, variant):
    length = 0.3
    crunch = svf(noise(rng, length), 2800 + 400 * variant, 0.6, "high")
    # Blades snapping: a few tiny bursts inside the step.
    crackle = [1.0 if rng.random() < 0.05 else 0.25 for _ in crunch]
    env = adsr(length, 0.02, 0.08, 0.3, 0.15)
    return multiply(multiply(crunch, crackle), env)


def jump(rng):
    length = 0.3
    whoosh = svf(noise(rng, length), lambda t: 600 + 3000 * t / 0.3, 1.5, "band")
    cloth = svf(noise(rng, length), 1500, 0.7, "band")
    return mix(multiply(whoosh, adsr(length, 0.05, 0.1, 0.4, 0.15)), multiply(gain(cloth, 0.4), exp_env(length, 0.04)))


def land(rng):
    length = 0.4
    boom = thump(length, 110, 45, 0.09)
    dust = multiply(svf(noise(rng, length), 900, 0.8, "low"), exp_env(length, 0.06))
    return mix(gain(boom, 1.0), gain(dust, 0.8))


def hand_fire(rng):
    length = 0.45
    latch = click(rng, 0.015, 3000)
    thunk = thump(length, 180, 55, 0.07)
    spring = multiply(ring(length, [(1320, 0.3), (2150, 0.2), (3050, 0.1)], 0.08), exp_env(length, 0.1))
    air = multiply(svf(noise(rng, length), lambda t: 3000 - 2000 * t / 0.45, 1.0, "band"), exp_env(length, 0.08))
    return mix(gain(latch, 0.9), gain(thunk, 1.0), gain(spring, 0.5), gain(air, 0.4))


def cable_reel(rng):
    length = 0.9
    motor = svf(osc(length, lambda t: 150 + 120 * t, "saw"), 1400, 1.2, "low")
    # Ratchet teeth: short clicks at a rate that rises with the reel's speed.
    ratchet = [0.0] * n_samples(length)
    t = 0.0
    while t < length - 0.02:
        for i, v in enumerate(click(rng, 0.008, 2500)):
            j = n_samples(t) + i
            if j < len(ratchet):
                ratchet[j] += v
        t += 1.0 / (28 + 20 * t / length)
    env = adsr(length, 0.05, 0.1, 0.8, 0.15)
    return multiply(mix(gain(motor, 0.6), gain(ratchet, 0.7)), env)


def grab_clank(rng):
    length = 0.5
    clank = ring(length, [(620, 0.5), (1480, 0.4), (2630, 0.3), (3900, 0.15)], 0.1)
    hit = click(rng, 0.02, 1800)
    return mix(clank, gain(hit, 1.2), gain(thump(length, 200, 90, 0.03), 0.4))


def release(rng):
    length = 0.3
    unlatch = click(rng, 0.01, 3500)
    chirp = multiply(osc(length, lambda t: 1400 - 1800 * t, "triangle"), exp_env(length, 0.05))
    return mix(gain(unlatch, 0.8), gain(chirp, 0.3))


def electric_hum_loop(rng):
    loop, fade = 2.0, 0.25
    length = loop + fade
    # Whole cycles of every partial fit in the loop, so the tone itself is seamless.
    tones = mix(gain(osc(length, 60), 0.5), gain(osc(length, 120), 0.35), gain(osc(length, 180, "square"), 0.08),
                gain(osc(length, 240), 0.15), gain(osc(length, 300, "saw"), 0.05))
    crackle = svf([v if rng.random() < 0.004 else 0.0 for v in noise(rng, length)], 3000, 0.7, "high")
    wobble = osc(length, 0.5)
    body = [v * (0.85 + 0.15 * w) for v, w in zip(tones, wobble)]
    return make_loop(mix(body, gain(crackle, 2.0)), loop, fade)


def power_zap(rng):
    length = 0.6
    sweep = osc(length, lambda t: 2200 * math.exp(-t * 5) + 120, "saw")
    sparks = [v if rng.random() < 0.3 else 0.0 for v in noise(rng, length)]
    chop = [1.0 if (i // 90) % 3 else 0.3 for i in range(n_samples(length))]
    body = mix(gain(sweep, 0.6), gain(svf(sparks, 2500, 0.7, "high"), 0.8))
    return soft_clip(multiply(multiply(body, chop), exp_env(length, 0.18, 0.003)), 1.8)


def scanner_beep(rng):
    beep = lambda f: multiply(osc(0.1, f), adsr(0.1, 0.005, 0.02, 0.8, 0.03))
    return mix(place(beep(1250), 0.0), place(beep(1870), 0.13), silence(0.3))


def boost_whoosh(rng):
    length = 0.7
    rush = svf(noise(rng, length), lambda t: 300 + 5000 * (t / 0.7) ** 2, 2.0, "band")
    rise = osc(length, lambda t: 200 + 900 * t / 0.7, "triangle")
    env = adsr(length, 0.1, 0.3, 0.6, 0.25)
    return multiply(mix(rush, gain(rise, 0.25)), env)


def flare_shot(rng):
    length = 1.0
    pop = multiply(svf(noise(rng, length), 1200, 0.8, "low"), exp_env(length, 0.02, 0.001))
    hiss = multiply(svf(noise(rng, length), 4000, 0.7, "high"), adsr(length, 0.03, 0.2, 0.4, 0.6))
    return mix(gain(pop, 1.2), gain(hiss, 0.35), gain(thump(length, 150, 70, 0.04), 0.6))


def empty_click(rng):
    return mix(click(rng, 0.015, 2500), place(gain(click(rng, 0.01, 4000), 0.5), 0.03), silence(0.08))


def reload(rng):
    slide = multiply(svf(noise(rng, 0.15), 1800, 1.5, "band"), adsr(0.15, 0.02, 0.05, 0.6, 0.05))
    return mix(place(click(rng, 0.02, 2000), 0.0), place(gain(slide, 0.5), 0.05),
               place(gain(ring(0.15, [(900, 0.4), (2100, 0.3)], 0.03), 0.7), 0.32),
               place(click(rng, 0.025, 1500), 0.32), silence(0.55))


def door_open(rng):
    length = 1.3
    # A creak is stick-slip: a train of tiny pulses at a wavering rate, coloured by the wood.
    pulses = [0.0] * n_samples(length)
    t = 0.05
    while t < length - 0.1:
        j = n_samples(t)
        if j < len(pulses):
            pulses[j] = 1.0
        rate = 70 + 50 * math.sin(TAU * 0.8 * t) + 25 * math.sin(TAU * 2.3 * t) + rng.uniform(-8, 8)
        t += 1.0 / max(30.0, rate)
    wood = mix(svf(pulses, 650, 6.0, "band"), gain(svf(pulses, 1500, 5.0, "band"), 0.5))
    env = adsr(length, 0.1, 0.3, 0.8, 0.3)
    return multiply(wood, env)


def door_close(rng):
    length = 0.7
    slam = mix(thump(length, 95, 45, 0.1), gain(multiply(svf(noise(rng, length), 500, 0.8, "low"), exp_env(length, 0.05)), 0.7))
    latch = place(mix(click(rng, 0.02, 2500), gain(ring(0.2, [(1800, 0.3), (3300, 0.2)], 0.03), 0.6)), 0.06)
    return mix(slam, gain(latch, 0.6))


def keypad_beep(rng):
    tone = mix(osc(0.12, 1000, "square"), gain(osc(0.12, 2000), 0.3))
    return multiply(svf(tone, 3000, 0.7, "low"), adsr(0.12, 0.003, 0.02, 0.8, 0.02))


def keypad_error(rng):
    buzz = lambda: multiply(svf(osc(0.18, 175, "square"), 1500, 0.7, "low"), adsr(0.18, 0.005, 0.02, 0.9, 0.02))
    return mix(place(buzz(), 0.0), place(buzz(), 0.24), silence(0.45))


def pickup_chime(rng):
    bell = lambda f: ring(0.6, [(f, 0.6), (f * 2.0, 0.25), (f * 3.01, 0.1)], 0.2)
    return mix(place(bell(1046.5), 0.0, 0.8), place(bell(1318.5), 0.08, 0.8), place(bell(1568.0), 0.16, 0.8))


def monster_growl(rng):
    length = 1.7
    pitch = lambda t: 58 + 14 * math.sin(TAU * 0.7 * t) + 6 * math.sin(TAU * 3.1 * t)
    voice = osc(length, pitch, "saw")
    # Roughness: a fast irregular tremolo, like a throat rattling.
    rattle = []
    level, target = 1.0, 1.0
    for i in range(n_samples(length)):
        if i % 300 == 0:
            target = rng.uniform(0.3, 1.0)
        level += (target - level) * 0.01
        rattle.append(level)
    throat = mix(svf(voice, 420, 3.0, "band"), gain(svf(voice, 900, 4.0, "band"), 0.5))
    breath = gain(svf(noise(rng, length), 700, 1.0, "band"), 0.3)
    env = adsr(length, 0.25, 0.3, 0.8, 0.5)
    return soft_clip(multiply(multiply(mix(throat, breath), rattle), env), 2.5)


def monster_scream(rng):
    length = 1.5
    voices = []
    for ratio in (1.0, 1.06, 1.41, 1.5):
        rise = lambda t, r=ratio: r * (380 + 700 * (1 - math.exp(-t * 6))) * (1 + 0.02 * math.sin(TAU * 7 * t))
        voices.append(gain(osc(length, rise, "saw"), 0.4))
    screech = svf(noise(rng, length), lambda t: 2000 + 1500 * math.sin(TAU * 3 * t), 4.0, "band")
    hit = thump(length, 120, 40, 0.15)
    body = mix(svf(mix(*voices), 3500, 0.8, "low"), gain(screech, 0.7))
    env = adsr(length, 0.01, 0.2, 0.7, 0.6)
    return soft_clip(mix(multiply(body, env), gain(hit, 1.0)), 2.0)


def heartbeat(rng):
    beat = lambda f, g: gain(mix(thump(0.25, f * 1.6, f, 0.06), gain(multiply(svf(noise(rng, 0.25), 200, 0.8, "low"), exp_env(0.25, 0.03)), 0.6)), g)
    return mix(place(beat(50, 1.0), 0.0), place(beat(45, 0.7), 0.28), silence(1.0))


def gunshot(rng):
    length = 0.8
    crack = multiply(noise(rng, length), exp_env(length, 0.012, 0.0005))
    body = multiply(svf(noise(rng, length), lambda t: 3000 * math.exp(-t * 8) + 300, 0.7, "low"), exp_env(length, 0.12))
    boom = thump(length, 120, 40, 0.1)
    return soft_clip(mix(gain(crack, 1.2), body, gain(boom, 0.9)), 2.0)


def hurt_grunt(rng):
    length = 0.4
    voice = osc(length, lambda t: 140 - 50 * t / 0.4 + 3 * math.sin(TAU * 25 * t), "saw")
    vowel = mix(svf(voice, 600, 6.0, "band"), gain(svf(voice, 1000, 6.0, "band"), 0.6), gain(svf(voice, 2400, 8.0, "band"), 0.2))
    breath = gain(svf(noise(rng, length), 1200, 1.0, "band"), 0.15)
    return soft_clip(multiply(mix(vowel, breath), adsr(length, 0.02, 0.1, 0.6, 0.2)), 2.0)


def ui_click(rng):
    return mix(multiply(osc(0.04, 1800, "triangle"), exp_env(0.04, 0.006, 0.0005)), gain(click(rng, 0.006, 5000), 0.3))


def ui_hover(rng):
    return multiply(osc(0.06, 2400), adsr(0.06, 0.005, 0.02, 0.4, 0.03))


def menu_music_loop(rng):
    loop, fade = 8.0, 1.0
    length = loop + fade
    # Frequencies on a 1/8 Hz grid and LFOs with periods that divide 8 s keep the tones seamless.
    chord = [(55.0, 0.5, "sine"), (82.375, 0.3, "sine"), (110.0, 0.25, "triangle"), (130.75, 0.15, "sine"),
             (164.75, 0.08, "triangle"), (220.0, 0.05, "sine")]
    parts = []
    for j, (f, level, shape) in enumerate(chord):
        tone = osc(length, f, shape, phase=0.1 * j)
        swell = osc(length, 0.125 * (1 + j % 3), phase=0.25 * j)
        parts.append([v * level * (0.7 + 0.3 * s) for v, s in zip(tone, swell)])
    pad = mix(*parts)
    dark = svf(osc(length, 27.5, "saw"), 180, 0.8, "low")
    wash = svf(noise(rng, length), lambda t: 500 + 300 * math.sin(TAU * t / 4.0), 3.0, "band")
    shimmer = multiply(osc(length, 880.0), [0.02 * (0.5 + 0.5 * math.sin(TAU * 0.25 * i / RATE)) for i in range(n_samples(length))])
    return make_loop(mix(pad, gain(dark, 0.3), gain(wash, 0.15), shimmer), loop, fade)


def ambient_wind_loop(rng):
    loop, fade = 6.0, 1.0
    length = loop + fade
    gust = lambda t: 0.5 + 0.3 * math.sin(TAU * t / 6.0) + 0.2 * math.sin(TAU * t / 2.0 + 1.0)
    howl = svf(noise(rng, length), lambda t: 350 + 500 * gust(t), 5.0, "band")
    rumble = svf(noise(rng, length), 120, 0.7, "low")
    air = svf(noise(rng, length), 2500, 0.7, "high")
    body = [h * (0.4 + 0.6 * gust(i / RATE)) for i, h in enumerate(howl)]
    return make_loop(mix(body, gain(rumble, 0.8), gain(air, 0.05)), loop, fade)


def room_tone_loop(rng):
    loop, fade = 4.0, 0.5
    length = loop + fade
    hum = mix(gain(osc(length, 50), 0.05), gain(osc(length, 100), 0.02))
    air = svf(svf(noise(rng, length), 300, 0.7, "low"), 40, 0.7, "high")
    return make_loop(mix(gain(air, 1.0), hum), loop, fade)


def rattle_of(rng, length, depth, step=600):
    """A slow random tremolo between 1 - depth and 1: a throat that rattles."""
    out = []
    level, target = 1.0, 1.0
    for i in range(n_samples(length)):
        if i % step == 0:
            target = 1.0 - rng.uniform(0.0, depth)
        level += (target - level) * 0.005
        out.append(level)
    return out


def pan(track, position):
    """Constant-power pan of a mono track; position -1 (left) .. 1 (right)."""
    a = (position + 1.0) * math.pi / 4.0
    return gain(track, math.cos(a)), gain(track, math.sin(a))


def stereo_mix(*pairs):
    return mix(*[p[0] for p in pairs]), mix(*[p[1] for p in pairs])


# --- monster voices -----------------------------------------------------------
# Each kind has its own throat: a pitch, a waveform, the resonances that make its
# vowel, how much it rattles and breathes, and a few oddities (chitter, a music-box
# shimmer, a machine's ring modulation). The five calls are the same gestures on
# every throat, so a kind sounds like itself whether idle or dying.

class Throat:
    def __init__(self, base, shape, formants, rough, breath, breath_f, drive,
                 chitter=0.0, shimmer=0.0, ring_mod=0.0):
        self.base, self.shape, self.formants = base, shape, formants
        self.rough, self.breath, self.breath_f, self.drive = rough, breath, breath_f, drive
        self.chitter, self.shimmer, self.ring_mod = chitter, shimmer, ring_mod


THROATS = {
    # many-legged, clicking and hissing
    "spindra": Throat(210, "saw", [(1800, 5.0, 1.0), (3200, 6.0, 0.5)], 0.5, 0.9, 4500, 2.0, chitter=0.8),
    # low and wet, close to the floor
    "crawler": Throat(68, "saw", [(320, 4.0, 1.0), (780, 5.0, 0.6)], 0.8, 0.4, 500, 2.5),
    # mostly breath: a whisper that follows you
    "stalker": Throat(105, "triangle", [(700, 6.0, 0.7), (1900, 8.0, 0.4)], 0.3, 1.4, 1400, 1.6),
    # a huge chest
    "brute": Throat(42, "saw", [(230, 3.0, 1.0), (560, 4.0, 0.7), (1100, 6.0, 0.2)], 0.7, 0.35, 300, 3.5),
    # a sleeper's groan, slow and hollow
    "sleeper": Throat(88, "triangle", [(420, 7.0, 1.0), (950, 8.0, 0.4)], 0.4, 0.5, 800, 1.8),
    # a child's voice gone wrong, with a music box under it
    "doll": Throat(330, "triangle", [(900, 8.0, 1.0), (2600, 9.0, 0.5)], 0.2, 0.25, 3000, 1.5, shimmer=0.5),
    # thin and shrieking, out of breath
    "runner": Throat(175, "saw", [(1100, 5.0, 1.0), (2800, 6.0, 0.6)], 0.6, 0.8, 2200, 2.6),
    # half machine: square throat, ring-modulated
    "machine": Throat(58, "square", [(400, 4.0, 1.0), (1300, 6.0, 0.5)], 0.3, 0.3, 900, 2.2, ring_mod=0.7),
    # the chasers: a snarl
    "chaser": Throat(98, "saw", [(520, 4.0, 1.0), (1400, 5.0, 0.6)], 0.6, 0.6, 1000, 2.8),
}

VOICE_CALLS = ("idle_loop", "alert", "attack", "hurt", "death")


def creature(rng, throat, length, pitch, env, drive_scale=1.0):
    voice = osc(length, lambda t: throat.base * pitch(t), throat.shape)
    if throat.ring_mod > 0:
        carrier = osc(length, lambda t: throat.base * 1.5 * pitch(t))
        voice = [v * (1.0 - throat.ring_mod + throat.ring_mod * c) for v, c in zip(voice, carrier)]
    vowel = mix(*[gain(svf(voice, f, q, "band"), level) for f, q, level in throat.formants])
    breath = gain(svf(noise(rng, length), throat.breath_f, 1.0, "band"), throat.breath)
    parts = [multiply(mix(vowel, breath), rattle_of(rng, length, throat.rough))]
    if throat.chitter > 0:
        ticks, t = [], rng.uniform(0.0, 0.03)
        while t < length - 0.02:
            ticks.append(place(click(rng, 0.01, 3000), t, length))
            t += rng.uniform(0.025, 0.07)
        parts.append(gain(mix(*ticks), throat.chitter))
    if throat.shimmer > 0:
        box = osc(length, lambda t: throat.base * 4.0 * pitch(t))
        parts.append(gain(multiply(box, osc(length, 6.0)), 0.15 * throat.shimmer))
    return soft_clip(multiply(mix(*parts), env), throat.drive * drive_scale)


def voice_call(rng, kind, call):
    th = THROATS[kind]
    if call == "idle_loop":
        # Two slow breaths in 4 s, looped.
        loop, fade = 4.0, 0.5
        length = loop + fade
        swell = [0.35 + 0.65 * max(0.0, math.sin(TAU * 0.5 * i / RATE)) ** 2 for i in range(n_samples(length))]
        body = creature(rng, th, length, lambda t: 0.8 + 0.05 * math.sin(TAU * 0.5 * t), swell, 0.6)
        return make_loop(body, loop, fade)
    if call == "alert":
        length = 0.9
        return creature(rng, th, length, lambda t: 1.0 + 0.7 * (1.0 - math.exp(-t * 8.0)),
                        adsr(length, 0.02, 0.2, 0.8, 0.35), 1.1)
    if call == "attack":
        length = 0.75
        hit = thump(length, 140, 45, 0.08)
        roar = creature(rng, th, length, lambda t: 1.35 - 0.35 * t / length, adsr(length, 0.005, 0.15, 0.9, 0.3), 1.5)
        return mix(roar, gain(hit, 0.5))
    if call == "hurt":
        length = 0.45
        return creature(rng, th, length, lambda t: 1.9 - 0.9 * t / length, adsr(length, 0.005, 0.08, 0.6, 0.25), 1.2)
    if call == "death":
        length = 2.2
        fall = lambda t: 1.4 * math.exp(-t * 0.9) + 0.3
        tail = [math.exp(-max(0.0, i / RATE - 0.3) * 1.6) for i in range(n_samples(length))]
        return creature(rng, th, length, fall, multiply(adsr(length, 0.01, 0.2, 0.9, 0.6), tail), 1.3)
    raise ValueError(call)


def monster_step(rng, heavy, variant):
    if heavy:
        length = 0.5
        boom = thump(length, 90 + 8 * variant, 35, 0.09)
        debris = multiply(svf(noise(rng, length), 1400 + 200 * variant, 0.8, "band"), exp_env(length, 0.05))
        return mix(gain(boom, 1.0), gain(debris, 0.35))
    length = 0.18
    ticks = [place(click(rng, 0.008, 3500 + 400 * variant), d, length) for d in (0.0, 0.03, 0.055, 0.09)]
    return mix(*ticks)


# --- hands, lift, door, keypad -----------------------------------------------------

def hand_miss(rng):
    # The hand flies past, hits nothing it can hold, and clatters off the far wall.
    length = 0.9
    whoosh = multiply(svf(noise(rng, length), lambda t: 500 + 2500 * math.exp(-t * 5.0), 1.5, "band"),
                      adsr(length, 0.02, 0.2, 0.3, 0.4))
    clatter = place(ring(0.5, [(740, 0.5), (1210, 0.35), (1980, 0.2), (2630, 0.1)], 0.07), 0.32, length)
    bounce = place(ring(0.3, [(820, 0.3), (1400, 0.2)], 0.04), 0.47, length)
    return mix(gain(whoosh, 0.6), clatter, gain(bounce, 0.6))


def rope_strain(rng):
    # Stick-slip creak of a cable under load: a quickening train of resonant ticks.
    length = 1.2
    ticks, t = [], 0.0
    while t < length - 0.05:
        ticks.append(place(gain(svf(click(rng, 0.012, 600), 380 + rng.uniform(-30, 30), 12.0, "band"),
                                rng.uniform(0.6, 1.0)), t, length))
        t += 0.045 - 0.02 * t / length + rng.uniform(0.0, 0.01)
    groan = multiply(svf(osc(length, lambda t: 95 + 20 * t, "saw"), 300, 6.0, "band"), adsr(length, 0.2, 0.3, 0.6, 0.3))
    return mix(mix(*ticks), gain(groan, 0.4))


def lift_start(rng):
    length = 1.4
    clunk = thump(length, 110, 50, 0.07)
    motor = multiply(svf(osc(length, lambda t: 40 + 35 * min(1.0, t / 1.0), "saw"), 400, 1.2, "low"),
                     adsr(length, 0.5, 0.2, 0.8, 0.1))
    return mix(gain(clunk, 1.0), gain(motor, 0.6), gain(click(rng, 0.02, 2000), 0.5))


def lift_motor_loop(rng):
    loop, fade = 4.0, 0.5
    length = loop + fade
    motor = svf(osc(length, 75.0, "saw"), 350, 1.2, "low")
    whine = gain(osc(length, 600.0), 0.04)
    rattle = svf(noise(rng, length), 1800, 2.0, "band")
    shake = [0.6 + 0.4 * math.sin(TAU * 2.0 * i / RATE) ** 2 for i in range(n_samples(length))]
    return make_loop(mix(gain(motor, 0.6), whine, multiply(gain(rattle, 0.25), shake)), loop, fade)


def lift_stop(rng):
    length = 1.6
    clunk = thump(length, 95, 40, 0.1)
    ding = place(ring(1.2, [(880, 0.4), (1760, 0.15), (2650, 0.05)], 0.4), 0.35, length)
    return mix(gain(clunk, 1.0), gain(click(rng, 0.03, 1500), 0.6), gain(ding, 0.5))


def door_locked(rng):
    length = 0.5
    hits = [place(ring(0.12, [(310, 0.5), (640, 0.3), (1330, 0.1)], 0.03), d, length) for d in (0.0, 0.11, 0.2)]
    return mix(*hits, gain(multiply(noise(rng, length), exp_env(length, 0.04)), 0.1))


def keypad_accept(rng):
    tone = lambda f, at: place(multiply(osc(0.12, f, "triangle"), adsr(0.12, 0.005, 0.03, 0.6, 0.05)), at, 0.4)
    return mix(tone(1318.5, 0.0), tone(1760.0, 0.12), gain(place(click(rng, 0.03, 900), 0.26, 0.4), 0.6))


def heartbeat_fast(rng):
    beat = lambda f, g: gain(mix(thump(0.2, f * 1.6, f, 0.05), gain(multiply(svf(noise(rng, 0.2), 200, 0.8, "low"), exp_env(0.2, 0.025)), 0.6)), g)
    return mix(place(beat(52, 1.0), 0.0), place(beat(47, 0.75), 0.2), silence(0.55))


# --- stingers and music --------------------------------------------------------------

def stinger(rng, variant):
    """The sudden hit under a scare: nothing before it, everything at once."""
    length = 2.4
    slam = mix(thump(length, 160, 32, 0.25), gain(multiply(noise(rng, length), exp_env(length, 0.03, 0.0005)), 0.8))
    if variant == 1:  # a cluster of screeching strings
        cluster = [gain(osc(length, lambda t, r=r: r * (520 + 60 * t) * (1 + 0.01 * math.sin(TAU * 9 * t)), "saw"), 0.25)
                   for r in (1.0, 1.059, 1.122, 1.414)]
        top = svf(mix(*cluster), 4000, 0.8, "low")
    elif variant == 2:  # metal crashing and a shriek rising out of it
        top = mix(ring(length, [(233, 0.5), (587, 0.4), (1217, 0.3), (2311, 0.2), (3797, 0.1)], 0.6),
                  gain(osc(length, lambda t: 900 + 900 * min(1.0, t * 2), "saw"), 0.2))
    else:  # a roar pitched down under a burst of noise
        top = mix(svf(osc(length, lambda t: 70 - 20 * t / length, "saw"), 600, 2.0, "band"),
                  svf(noise(rng, length), lambda t: 3000 * math.exp(-t * 2) + 400, 1.5, "band"))
    env = [math.exp(-max(0.0, i / RATE - 0.15) * 1.4) for i in range(n_samples(length))]
    return soft_clip(mix(gain(slam, 1.2), multiply(top, env)), 2.2)


def music_chase_loop(rng):
    # 120 beats a minute, 16 beats; stereo: a pulse in the middle, a tremolo
    # semitone cluster spread left and right, a noise swell on each bar.
    loop, fade = 8.0, 0.5
    length = loop + fade
    pulse = mix(*[place(thump(0.4, 110, 45, 0.07), b * 0.5, length) for b in range(17)])
    off = mix(*[place(gain(click(rng, 0.015, 5000), 0.4), b * 0.5 + 0.25, length) for b in range(17)])
    trem = [0.55 + 0.45 * math.sin(TAU * 8.0 * i / RATE) for i in range(n_samples(length))]
    low_l = multiply(svf(osc(length, 55.0, "saw"), 500, 1.0, "low"), trem)
    low_r = multiply(svf(osc(length, 58.25, "saw", 0.3), 500, 1.0, "low"), trem)
    hi_l = gain(svf(osc(length, 440.0, "saw"), 2500, 0.8, "low"), 0.12)
    hi_r = gain(svf(osc(length, 466.25, "saw", 0.5), 2500, 0.8, "low"), 0.12)
    bar = [(i / RATE % 2.0) / 2.0 for i in range(n_samples(length))]
    swell_l = multiply(svf(noise(rng, length), 1500, 1.0, "band"), bar)
    swell_r = multiply(svf(noise(rng, length), 1500, 1.0, "band"), bar)
    left = mix(pulse, gain(off, 0.5), gain(low_l, 0.5), hi_l, gain(swell_l, 0.15))
    right = mix(pulse, gain(off, 0.5), gain(low_r, 0.5), hi_r, gain(swell_r, 0.15))
    return make_loop(left, loop, fade), make_loop(right, loop, fade)


# --- level beds ----------------------------------------------------------------------
# A bed is the level's own air: room tone, wind, machinery and something far off,
# 8 s stereo, looped. Rates of everything periodic divide 8 s.

class Bed:
    def __init__(self, tone=1.0, wind=0.0, hum=0.0, hum_f=50.0, thumps=0.0, vent=0.0,
                 far=(), drips=0, far_tone=0.0):
        self.tone, self.wind, self.hum, self.hum_f, self.thumps = tone, wind, hum, hum_f, thumps
        self.vent, self.far, self.drips, self.far_tone = vent, far, drips, far_tone


BEDS = {
    # the facility: tone, a transformer hum, a far pump that beats slowly
    "level": Bed(tone=1.0, hum=0.5, hum_f=50.0, thumps=0.35, far=((1.3, -0.7), (5.6, 0.6))),
    # inside the ducts: rushing air, sheet metal ticking as it cools
    "duct": Bed(tone=0.6, vent=1.0, far=((2.2, 0.8), (3.1, -0.5), (6.7, 0.2))),
    # the yard: wind, distant machinery
    "chasis": Bed(tone=0.4, wind=1.0, hum=0.2, hum_f=60.0, thumps=0.25, far=((4.4, -0.8),)),
    # the daycare: hollow rooms, a far, wrong tune
    "daycare": Bed(tone=0.8, wind=0.3, far=((3.5, 0.4),), far_tone=0.35),
    # the warehouse: big tone, rain on the roof in drips, a fan far off
    "warehouse": Bed(tone=1.0, hum=0.3, hum_f=60.0, drips=14, far=((2.8, 0.9), (7.1, -0.9))),
    # the tutorial floor: tone and strip lights
    "sample": Bed(tone=0.9, hum=0.6, hum_f=100.0),
}


def bed(rng, b):
    loop, fade = 8.0, 1.0
    length = loop + fade
    sides = []
    for side in (-1.0, 1.0):
        parts = [gain(svf(svf(noise(rng, length), 280, 0.7, "low"), 35, 0.7, "high"), b.tone)]
        if b.wind:
            gust = lambda t, s=side: 0.5 + 0.3 * math.sin(TAU * t / 8.0 + s) + 0.2 * math.sin(TAU * t / 2.0 + 1.0)
            howl = svf(noise(rng, length), lambda t, g=gust: 300 + 450 * g(t), 4.0, "band")
            parts.append(gain([h * (0.3 + 0.7 * gust(i / RATE)) for i, h in enumerate(howl)], 0.8 * b.wind))
        if b.vent:
            air = svf(svf(noise(rng, length), 900, 0.8, "low"), 150, 0.7, "high")
            flutter = [0.75 + 0.25 * math.sin(TAU * 4.0 * i / RATE + side) for i in range(n_samples(length))]
            parts.append(gain(multiply(air, flutter), 0.7 * b.vent))
        if b.hum:
            f = b.hum_f
            hum = mix(osc(length, f), gain(osc(length, 2 * f, phase=0.2), 0.5), gain(osc(length, 3 * f, "triangle"), 0.15))
            parts.append(gain(hum, 0.05 * b.hum))
        if b.thumps:
            beats = [place(thump(0.6, 70, 40, 0.12), t, length) for t in (0.0, 2.0, 4.0, 6.0, 8.0)]
            parts.append(gain(svf(mix(*beats), 200, 0.7, "low"), 0.25 * b.thumps))
        sides.append(parts)
    left, right = mix(*sides[0]), mix(*sides[1])
    far_parts = []
    for at, where in b.far:
        clank = svf(ring(1.5, [(180 + 40 * rng.random(), 0.5), (430, 0.3), (1010, 0.15)], 0.5), 900, 0.7, "low")
        far_parts.append(pan(gain(place(clank, at, length), 0.12), where))
    for _ in range(b.drips):
        at = rng.uniform(0.1, loop - 0.2)
        drip = multiply(osc(0.08, lambda t: 1800 - 6000 * t), exp_env(0.08, 0.015))
        far_parts.append(pan(gain(place(drip, at, length), 0.05), rng.uniform(-0.9, 0.9)))
    if b.far_tone:
        notes = [(0.0, 1568.0), (0.5, 1318.5), (1.0, 1396.9), (1.5, 1174.7), (2.5, 1046.5)]
        tune = mix(*[place(ring(0.6, [(f, 0.5), (f * 2.0, 0.1)], 0.25), 4.0 + t, length) for t, f in notes])
        far_parts.append(pan(gain(svf(tune, 2500, 0.7, "low"), 0.05 * b.far_tone), 0.5))
    if far_parts:
        left, right = mix(left, *[p[0] for p in far_parts]), mix(right, *[p[1] for p in far_parts])
    return make_loop(left, loop, fade), make_loop(right, loop, fade)


# --- the table ---------------------------------------------------------------------------
# name -> (make(rng), loudness kind)

# RMS level (dBFS) each kind of sound is brought to; all of them are then held under PEAK.
LOUDNESS = {
    "step": -27.0,
    "ui": -27.0,
    "sfx": -21.0,
    "voice": -20.0,
    "stinger": -14.0,
    "music": -23.0,
    "bed": -30.0,
}
PEAK = 0.95

SOUNDS = {}
for v in range(1, 5):
    SOUNDS[f"footstep_concrete_{v}"] = (lambda rng, v=v: footstep_concrete(rng, v), "step")
for v in range(1, 3):
    SOUNDS[f"footstep_metal_{v}"] = (lambda rng, v=v: footstep_metal(rng, v), "step")
    SOUNDS[f"footstep_wood_{v}"] = (lambda rng, v=v: footstep_wood(rng, v), "step")
    SOUNDS[f"footstep_grass_{v}"] = (lambda rng, v=v: footstep_grass(rng, v), "step")
    SOUNDS[f"monster_step_heavy_{v}"] = (lambda rng, v=v: monster_step(rng, True, v), "step")
    SOUNDS[f"monster_step_skitter_{v}"] = (lambda rng, v=v: monster_step(rng, False, v), "step")
SOUNDS.update({
    "jump": (jump, "step"),
    "land": (land, "step"),
    "hand_fire": (hand_fire, "sfx"),
    "hand_miss": (hand_miss, "sfx"),
    "cable_reel": (cable_reel, "sfx"),
    "rope_strain": (rope_strain, "sfx"),
    "grab_clank": (grab_clank, "sfx"),
    "release": (release, "sfx"),
    "electric_hum_loop": (electric_hum_loop, "bed"),
    "power_zap": (power_zap, "sfx"),
    "scanner_beep": (scanner_beep, "ui"),
    "boost_whoosh": (boost_whoosh, "sfx"),
    "flare_shot": (flare_shot, "sfx"),
    "empty_click": (empty_click, "sfx"),
    "reload": (reload, "sfx"),
    "door_open": (door_open, "sfx"),
    "door_close": (door_close, "sfx"),
    "door_locked": (door_locked, "sfx"),
    "keypad_beep": (keypad_beep, "ui"),
    "keypad_error": (keypad_error, "ui"),
    "keypad_accept": (keypad_accept, "ui"),
    "lift_start": (lift_start, "sfx"),
    "lift_motor_loop": (lift_motor_loop, "sfx"),
    "lift_stop": (lift_stop, "sfx"),
    "pickup_chime": (pickup_chime, "ui"),
    "monster_growl": (monster_growl, "voice"),
    "monster_scream": (monster_scream, "voice"),
    "heartbeat": (heartbeat, "sfx"),
    "heartbeat_fast": (heartbeat_fast, "sfx"),
    "gunshot": (gunshot, "sfx"),
    "hurt_grunt": (hurt_grunt, "voice"),
    "ui_click": (ui_click, "ui"),
    "ui_hover": (ui_hover, "ui"),
    "menu_music_loop": (menu_music_loop, "music"),
    "music_chase_loop": (music_chase_loop, "music"),
    "ambient_wind_loop": (ambient_wind_loop, "bed"),
    "room_tone_loop": (room_tone_loop, "bed"),
})
for v in range(1, 4):
    SOUNDS[f"stinger_{v}"] = (lambda rng, v=v: stinger(rng, v), "stinger")
for level, b in BEDS.items():
    SOUNDS[f"bed_{level}_loop"] = (lambda rng, b=b: bed(rng, b), "bed")
for kind in THROATS:
    for call in VOICE_CALLS:
        SOUNDS[f"monster_{kind}_{call}"] = (lambda rng, k=kind, c=call: voice_call(rng, k, c), "voice")


# Spoken lines were recorded once from the speech synthesiser at 22050 Hz; they are
# kept as they came out under lines/ and brought to the game's rate here.
LINES = {"voice_they_never_left": "they_never_left_22k.wav"}


def upsample_2x(track, taps=16):
    """Doubles the rate: zeros between samples, then a Hann-windowed sinc low-pass at the old Nyquist."""
    kernel = []
    for j in range(-2 * taps + 1, 2 * taps):
        x = j / 2.0
        sinc = 1.0 if j == 0 else math.sin(math.pi * x) / (math.pi * x)
        kernel.append(sinc * (0.5 + 0.5 * math.cos(math.pi * j / (2 * taps))))
    stuffed = [0.0] * (2 * len(track))
    stuffed[::2] = track
    half = len(kernel) // 2
    out = []
    for i in range(len(stuffed)):
        acc = 0.0
        # only the even positions hold samples
        for j in range((i - half) % 2, len(kernel), 2):
            k = i + j - half
            if 0 <= k < len(stuffed):
                acc += stuffed[k] * kernel[j]
        out.append(acc)
    return out


def spoken_line(file):
    def make(rng):
        here = os.path.dirname(os.path.abspath(__file__))
        with wave.open(os.path.join(here, "lines", file), "rb") as w:
            assert w.getframerate() * 2 == RATE and w.getnchannels() == 1 and w.getsampwidth() == 2
            raw = w.readframes(w.getnframes())
        track = [v / 32767.0 for v in struct.unpack(f"<{len(raw) // 2}h", raw)]
        return upsample_2x(track)
    return make


for _name, _file in LINES.items():
    SOUNDS[_name] = (spoken_line(_file), "voice")


def seed_of(name):
    # A stable seed per sound (str hashes change between runs).
    s = 20240611
    for ch in name:
        s = (s * 131 + ord(ch)) % 2147483647
    return s


def channels_of(sound):
    return list(sound) if isinstance(sound, tuple) else [sound]


def loudness_gain(chans, target_db):
    """Gain that brings the sounding part (10 ms windows within 30 dB of the loudest) to target_db RMS."""
    win = n_samples(0.01)
    energies = []
    for c in chans:
        for s in range(0, len(c), win):
            part = c[s:s + win]
            energies.append(sum(v * v for v in part) / max(1, len(part)))
    top = max(energies, default=0.0)
    if top <= 0:
        return 1.0
    loud = [e for e in energies if e >= top * 0.001]
    rms = math.sqrt(sum(loud) / len(loud))
    g = 10.0 ** (target_db / 20.0) / rms
    peak = max(abs(v) for c in chans for v in c)
    return min(g, PEAK / peak)


def render(name):
    make, kind = SOUNDS[name]
    chans = channels_of(make(random.Random(seed_of(name))))
    g = loudness_gain(chans, LOUDNESS[kind])
    chans = [gain(c, g) for c in chans]
    if not name.endswith("_loop"):
        chans = [fade_edges(c) for c in chans]
    return chans


def wav_bytes(chans):
    frames = bytearray()
    for frame in zip(*chans):
        for v in frame:
            frames += struct.pack("<h", max(-32767, min(32767, int(round(v * 32767)))))
    return bytes(frames)


def write_wav(path, chans):
    with wave.open(path, "wb") as w:
        w.setnchannels(len(chans))
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(wav_bytes(chans))


def build(job):
    name, out = job
    chans = render(name)
    write_wav(os.path.join(out, name + ".wav"), chans)
    return name, len(chans), len(chans[0]) / RATE


def build_all(names, out, jobs):
    os.makedirs(out, exist_ok=True)
    work = [(n, out) for n in names]
    if jobs > 1:
        with multiprocessing.Pool(jobs) as pool:
            return pool.map(build, work)
    return [build(w) for w in work]


def check(assets, jobs):
    """Rebuilds every sound into a temp folder and compares it with the committed file."""
    tmp = tempfile.mkdtemp(prefix="sounds-")
    try:
        build_all(list(SOUNDS), tmp, jobs)
        bad = [n for n in SOUNDS
               if not os.path.exists(os.path.join(assets, n + ".wav"))
               or not filecmp.cmp(os.path.join(tmp, n + ".wav"), os.path.join(assets, n + ".wav"), shallow=False)]
    finally:
        shutil.rmtree(tmp)
    for n in bad:
        print(f"{n}.wav differs from a fresh build (run tools/sounds/make_sounds.py)")
    print(f"{len(SOUNDS) - len(bad)} of {len(SOUNDS)} sounds rebuild unchanged")
    return 1 if bad else 0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "assets", "audio"))
    parser.add_argument("--only", nargs="*", help="names of the sounds to make (default: all)")
    parser.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 1))
    parser.add_argument("--check", action="store_true", help="rebuild into a temp folder and compare with --out")
    args = parser.parse_args()
    if args.check:
        return check(args.out, args.jobs)
    names = args.only or list(SOUNDS)
    unknown = [n for n in names if n not in SOUNDS]
    if unknown:
        parser.error("unknown sounds: " + ", ".join(unknown))
    total = 0
    for name, nch, seconds in build_all(names, args.out, args.jobs):
        total += os.path.getsize(os.path.join(args.out, name + ".wav"))
        print(f"{name}.wav  {seconds:.2f} s  {'stereo' if nch == 2 else 'mono'}")
    print(f"{len(names)} sounds, {total / 1024:.0f} KiB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
