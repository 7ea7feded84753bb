#!/usr/bin/env python3
"""Synthesises the game's greybox sound set into assets/audio/*.wav.

Every sound is built from a few oscillators, noise and filters, with a fixed
random seed per sound, so running this again writes the same bytes. Output is
mono, 22050 Hz, 16-bit. Loops (names ending in _loop) are cross-faded so their
end runs into their start without a click.

    python3 tools/sounds/make_sounds.py [--out DIR] [--only NAME ...]
"""

import argparse
import math
import os
import random
import struct
import wave

RATE = 22050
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


# name -> (make(rng), peak level)
SOUNDS = {}
for v in range(1, 5):
    SOUNDS[f"footstep_concrete_{v}"] = (lambda rng, v=v: footstep_concrete(rng, v), 0.6)
for v in range(1, 3):
    SOUNDS[f"footstep_metal_{v}"] = (lambda rng, v=v: footstep_metal(rng, v), 0.55)
    SOUNDS[f"footstep_wood_{v}"] = (lambda rng, v=v: footstep_wood(rng, v), 0.6)
    SOUNDS[f"footstep_grass_{v}"] = (lambda rng, v=v: footstep_grass(rng, v), 0.45)
SOUNDS.update({
    "jump": (jump, 0.5),
    "land": (land, 0.8),
    "hand_fire": (hand_fire, 0.85),
    "cable_reel": (cable_reel, 0.6),
    "grab_clank": (grab_clank, 0.8),
    "release": (release, 0.6),
    "electric_hum_loop": (electric_hum_loop, 0.45),
    "power_zap": (power_zap, 0.8),
    "scanner_beep": (scanner_beep, 0.5),
    "boost_whoosh": (boost_whoosh, 0.7),
    "flare_shot": (flare_shot, 0.85),
    "empty_click": (empty_click, 0.6),
    "reload": (reload, 0.7),
    "door_open": (door_open, 0.7),
    "door_close": (door_close, 0.85),
    "keypad_beep": (keypad_beep, 0.45),
    "keypad_error": (keypad_error, 0.5),
    "pickup_chime": (pickup_chime, 0.6),
    "monster_growl": (monster_growl, 0.85),
    "monster_scream": (monster_scream, 0.95),
    "heartbeat": (heartbeat, 0.85),
    "gunshot": (gunshot, 0.95),
    "hurt_grunt": (hurt_grunt, 0.75),
    "ui_click": (ui_click, 0.5),
    "ui_hover": (ui_hover, 0.3),
    "menu_music_loop": (menu_music_loop, 0.5),
    "ambient_wind_loop": (ambient_wind_loop, 0.4),
    "room_tone_loop": (room_tone_loop, 0.3),
})


def seed_of(name):
    # A stable seed per sound (str hashes change between runs).
    s = 20240611
    for ch in name:
        s = (s * 131 + ord(ch)) % 2147483647
    return s


def write_wav(path, track):
    frames = bytearray()
    for v in track:
        frames += struct.pack("<h", max(-32767, min(32767, int(round(v * 32767)))))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


def render(name):
    make, peak = SOUNDS[name]
    track = make(random.Random(seed_of(name)))
    track = normalise(track, peak)
    if not name.endswith("_loop"):
        track = fade_edges(track)
    return track


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "assets", "audio"))
    parser.add_argument("--only", nargs="*", help="names of the sounds to make (default: all)")
    args = parser.parse_args()
    names = args.only or list(SOUNDS)
    unknown = [n for n in names if n not in SOUNDS]
    if unknown:
        parser.error("unknown sounds: " + ", ".join(unknown))
    os.makedirs(args.out, exist_ok=True)
    total = 0
    for name in names:
        path = os.path.join(args.out, name + ".wav")
        track = render(name)
        write_wav(path, track)
        total += os.path.getsize(path)
        print(f"{name}.wav  {len(track) / RATE:.2f} s")
    print(f"{len(names)} sounds, {total / 1024:.0f} KiB")


if __name__ == "__main__":
    main()
