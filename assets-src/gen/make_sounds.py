"""Makes every sound under assets/sounds/ from recipes: noise, tones and notes shaped by sox,
cat voices from a small formant synthesiser (Python, fixed seeds) finished by sox, MP3 by lame.

Usage: python3 make_sounds.py ASSETS_DIR WORK_DIR
Everything is repeatable: sox runs with -R (fixed seeds) and -D (no dither), lame writes no
replay-gain or ID3 data, and the synthesiser draws from seeded generators.
"""
import array
import math
import os
import random
import shutil
import subprocess
import sys
import wave

import master

SR = 22050          # effects: mono, 16 bit
MUSIC_SR = 44100    # the music track before MP3 encoding
WORK = "."


def sox(*args):
    subprocess.run(["sox", "-R", "-D", "-V1", *map(str, args)], check=True)


def tmp(name):
    return os.path.join(WORK, name)


def wav_out(path):
    return ["-r", SR, "-c", 1, "-b", 16, path]


# --- Formant voice ----------------------------------------------------------------------------

def curve(points, t):
    """Piecewise-linear value of [(time, value), ...] at time t."""
    if t <= points[0][0]:
        return points[0][1]
    for (t0, v0), (t1, v1) in zip(points, points[1:]):
        if t <= t1:
            return v0 + (v1 - v0) * (t - t0) / (t1 - t0)
    return points[-1][1]


def resonance(f, centre, width):
    x = (f - centre) / width
    return 1.0 / (1.0 + x * x)


def voice(path, dur, pitch, f1, f2, amp, vibrato=(5.5, 0.015), breath=0.04, rough=None,
          seed=1):
    """A cat-like voice: harmonics of a moving pitch weighted by two moving formants.

    pitch, f1, f2, amp: curves [(t, value)]. rough: (rate Hz, depth) amplitude flutter for
    growls and rolled sounds. Writes a mono 16-bit WAV at SR.
    """
    rng = random.Random(seed)
    n = int(dur * SR)
    out = array.array("h")
    theta = 0.0
    block = 32
    samples = []
    jitter = 0.0
    for start in range(0, n, block):
        t = (start + block / 2) / SR
        jitter = jitter * 0.9 + rng.uniform(-1, 1) * 0.1
        vib = 1 + vibrato[1] * math.sin(2 * math.pi * vibrato[0] * t) + 0.006 * jitter
        f0 = curve(pitch, t) * vib
        F1, F2 = curve(f1, t), curve(f2, t)
        a = curve(amp, t)
        if rough:
            a *= 1 - rough[1] * (0.5 + 0.5 * math.sin(2 * math.pi * rough[0] * t))
        K = max(1, int(0.45 * SR / f0))
        weights = [(k ** -0.7) * (resonance(k * f0, F1, 140 + F1 * 0.12)
                                  + 0.75 * resonance(k * f0, F2, 180 + F2 * 0.08)
                                  + 0.12 * resonance(k * f0, 3300, 500)) for k in range(1, K + 1)]
        step = 2 * math.pi * f0 / SR
        for i in range(start, min(start + block, n)):
            theta += step
            s = 0.0
            for k, w in enumerate(weights, 1):
                s += w * math.sin(k * theta)
            s += breath * 0.6 * rng.gauss(0, 1)
            samples.append(a * s)
        if theta > 2 * math.pi * 1000:
            theta %= 2 * math.pi
    peak = max(1e-9, max(abs(s) for s in samples))
    out.extend(int(max(-32767, min(32767, s / peak * 30000))) for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(out.tobytes())


def finish(src, dst, *effects, gain=-1.5):
    """Final polish shared by the effects: clean the low end, normalise, write mono 22 kHz."""
    sox(src, *wav_out(dst), "highpass", 120, *effects, "gain", "-n", gain)


# --- Cat voices -------------------------------------------------------------------------------

def make_happy_meow(dst):
    voice(tmp("happy.wav"), 0.55,
          pitch=[(0, 620), (0.12, 820), (0.3, 980), (0.55, 860)],
          f1=[(0, 320), (0.1, 500), (0.35, 650), (0.55, 420)],
          f2=[(0, 1900), (0.15, 2300), (0.4, 1700), (0.55, 1200)],
          amp=[(0, 0), (0.05, 0.8), (0.3, 1), (0.45, 0.7), (0.55, 0)], seed=11)
    finish(tmp("happy.wav"), dst, "fade", "q", 0.02, 0.55, 0.1)


def make_yowl(dst):
    voice(tmp("yowl.wav"), 1.9,
          pitch=[(0, 360), (0.35, 470), (0.9, 720), (1.3, 690), (1.9, 430)],
          f1=[(0, 300), (0.3, 620), (0.8, 900), (1.4, 650), (1.9, 380)],
          f2=[(0, 900), (0.3, 1500), (0.8, 1350), (1.4, 1000), (1.9, 720)],
          amp=[(0, 0), (0.18, 0.7), (0.8, 1), (1.5, 0.85), (1.9, 0)],
          vibrato=(6.2, 0.035), breath=0.05, seed=12)
    finish(tmp("yowl.wav"), tmp("yowl_f.wav"), "reverb", 18, 50, 40, "fade", "q", 0.05, 1.9, 0.3)
    return tmp("yowl_f.wav")


def make_attack(dst, seed, pitch, dur, rough, breath):
    voice(tmp(f"attack{seed}.wav"), dur, pitch=pitch,
          f1=[(0, 500), (dur * 0.3, 950), (dur, 600)],
          f2=[(0, 1700), (dur * 0.3, 1500), (dur, 1100)],
          amp=[(0, 0), (0.03, 1), (dur * 0.6, 0.9), (dur, 0)],
          vibrato=(9, 0.03), breath=breath, rough=rough, seed=seed)
    finish(tmp(f"attack{seed}.wav"), dst, "overdrive", 6, "fade", "q", 0.01, dur, dur * 0.35)


# --- Noises -----------------------------------------------------------------------------------

HISSES = [
    # duration, highpass, lowpass, attack, flutter (Hz, %), growl pitch, spit
    (0.55, 2500, 9000, 0.03, None, None, False),
    (0.70, 3000, 10000, 0.08, (22, 40), None, False),
    (0.45, 2000, 8000, 0.01, None, 120, True),
    (0.90, 3500, 10500, 0.15, None, None, False),
    (0.50, 1800, 7000, 0.02, (35, 60), 95, False),
    (0.42, 4000, 10500, 0.005, None, None, True),
    (0.80, 2200, 9000, 0.05, (14, 30), 140, False),
    (0.60, 2800, 9500, 0.02, (48, 25), None, True),
    (0.75, 1500, 6000, 0.10, (28, 50), 80, True),
]


def make_hiss(dst, k, spec):
    dur, hp, lp, attack, flutter, growl, spit = spec
    parts = []
    noise = tmp(f"hiss{k}_n.wav")
    effects = ["highpass", hp, "lowpass", lp]
    if flutter:
        effects += ["tremolo", flutter[0], flutter[1]]
    sox("-n", *wav_out(noise), "synth", dur, "pinknoise" if k % 2 else "whitenoise",
        *effects, "fade", "q", attack, dur, dur * 0.45, "gain", "-n", -3)
    parts.append(noise)
    if growl:
        g = tmp(f"hiss{k}_g.wav")
        sox("-n", *wav_out(g), "synth", dur, "sawtooth", growl, "tremolo", 30, 90,
            "lowpass", 900, "fade", "q", 0.03, dur, dur * 0.5, "gain", "-n", -12)
        parts.append(g)
    if spit:
        s = tmp(f"hiss{k}_s.wav")
        sox("-n", *wav_out(s), "synth", 0.06, "whitenoise", "highpass", 1200, "fade", "q",
            0.002, 0.06, 0.04, "gain", "-n", -1, "pad", 0, dur - 0.06)
        parts.append(s)
    mixed = tmp(f"hiss{k}_m.wav")
    if len(parts) > 1:
        sox("-m", *parts, *wav_out(mixed))
    else:
        shutil.copyfile(parts[0], mixed)
    finish(mixed, dst)


def make_whoosh_meow(dst):
    sox("-n", *wav_out(tmp("whoosh.wav")), "synth", 0.5, "pinknoise", "bandpass", 1100, "0.7q",
        "phaser", 0.8, 0.74, 3, 0.4, 0.5, "-t", "fade", "q", 0.18, 0.5, 0.3, "gain", "-n", -4)
    voice(tmp("chirp.wav"), 0.22, pitch=[(0, 700), (0.1, 1000), (0.22, 900)],
          f1=[(0, 450), (0.22, 700)], f2=[(0, 2100), (0.22, 1600)],
          amp=[(0, 0), (0.03, 1), (0.15, 0.8), (0.22, 0)], seed=21)
    sox(tmp("chirp.wav"), *wav_out(tmp("chirp_p.wav")), "gain", "-n", -6, "pad", 0.06, 0.22)
    sox("-m", tmp("whoosh.wav"), tmp("chirp_p.wav"), *wav_out(tmp("fly_m.wav")))
    finish(tmp("fly_m.wav"), dst)


def make_scratch(dst):
    strokes = []
    for i, (dur, centre) in enumerate(((0.13, 3400), (0.11, 4200), (0.15, 3000))):
        s = tmp(f"scr{i}.wav")
        sox("-n", *wav_out(s), "synth", dur, "whitenoise", "bandpass", centre, "1.4q",
            "tremolo", 70 + i * 15, 85, "fade", "q", 0.008, dur, dur * 0.5, "gain", "-n", -2,
            "pad", 0, 0.05)
        strokes.append(s)
    sox(*strokes, *wav_out(tmp("scratch.wav")))
    finish(tmp("scratch.wav"), dst, "reverb", 10, 50, 20)


def make_purr(dst):
    breaths = []
    for i, (dur, lp) in enumerate(((1.15, 360), (1.25, 300))):
        b = tmp(f"purr{i}.wav")
        sox("-n", *wav_out(b), "synth", dur, "brownnoise", "lowpass", lp, "lowpass", lp,
            "tremolo", 25.5, 95, "fade", "q", 0.3, dur, 0.4, "gain", "-n", -3 - i * 2)
        breaths.append(b)
    sox(*breaths, *wav_out(tmp("purr.wav")))
    finish(tmp("purr.wav"), dst, "bass", 6, gain=-2)


def make_jump(dst):
    sox("-n", *wav_out(tmp("jump.wav")), "synth", 0.28, "sine", "260:1150", "triangle",
        "520:2300", "remix", "1v0.8,2v0.2", "tremolo", 18, 20, "fade", "q", 0.005, 0.28, 0.14)
    finish(tmp("jump.wav"), dst)


def make_bad(dst):
    parts = []
    for i, (dur, f) in enumerate(((0.16, 330), (0.3, 220))):
        p = tmp(f"bad{i}.wav")
        sox("-n", *wav_out(p), "synth", dur, "square", f, "lowpass", 2200, "fade", "q", 0.005,
            dur, 0.06, "pad", 0, 0.03)
        parts.append(p)
    sox(*parts, *wav_out(tmp("bad.wav")))
    finish(tmp("bad.wav"), dst, gain=-4)


def make_chime(dst):
    notes = []
    for i, f in enumerate((1318.5, 1661.2, 1975.5, 2637.0)):
        p = tmp(f"chime{i}.wav")
        sox("-n", *wav_out(p), "synth", 0.42, "sine", f, "sine", f * 2.01, "remix", "1v0.8,2v0.2",
            "fade", "q", 0.003, 0.42, 0.38, "pad", i * 0.065, 0.2 - i * 0.065)
        notes.append(p)
    sox("-m", *notes, *wav_out(tmp("chime.wav")))
    finish(tmp("chime.wav"), dst, "reverb", 20, 50, 50, gain=-3)


def make_squeak(dst):
    voice(tmp("squeak.wav"), 0.2, pitch=[(0, 1300), (0.07, 2500), (0.2, 1700)],
          f1=[(0, 1800), (0.2, 2200)], f2=[(0, 3000), (0.2, 3400)],
          amp=[(0, 0), (0.02, 1), (0.14, 0.8), (0.2, 0)], vibrato=(30, 0.03), breath=0.01,
          seed=31)
    finish(tmp("squeak.wav"), dst, "fade", "q", 0.005, 0.2, 0.05, gain=-3)


# --- Music ------------------------------------------------------------------------------------

BPM = 100
BEAT = 60 / BPM           # 0.6 s: 26460 samples at 44.1 kHz, so every step is whole samples
EIGHTH = BEAT / 2
BARS = 16                 # 16 bars of 4/4 = 38.4 s

NOTE = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def freq(name):
    """'C#4' -> Hz (A4 = 440)."""
    letter, rest = name[0], name[1:]
    shift = 0
    while rest and rest[0] in "#b":
        shift += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2 ** ((NOTE[letter] + shift + 12 * (octave - 4)) / 12)


CHORDS = [  # one chord a bar: root for the bass, notes for the arpeggio
    ("C2", ["C4", "E4", "G4", "E4"]), ("A1", ["A3", "C4", "E4", "C4"]),
    ("F1", ["F3", "A3", "C4", "A3"]), ("G1", ["G3", "B3", "D4", "B3"]),
    ("C2", ["C4", "E4", "G4", "E4"]), ("E1", ["G#3", "B3", "E4", "B3"]),
    ("A1", ["A3", "C4", "E4", "C4"]), ("G1", ["G3", "B3", "D4", "F4"]),
    ("F1", ["F3", "A3", "C4", "A3"]), ("G1", ["G3", "B3", "D4", "B3"]),
    ("E1", ["E3", "G#3", "B3", "G#3"]), ("A1", ["A3", "C4", "E4", "C4"]),
    ("D2", ["F3", "A3", "D4", "A3"]), ("G1", ["G3", "B3", "D4", "B3"]),
    ("C2", ["C4", "E4", "G4", "C5"]), ("G1", ["G3", "B3", "D4", "G4"]),
]

# The tune in eighths: a note name, "-" to hold the previous note, "." for a rest.
TUNE = """
E5 . G5 . E5 D5 C5 . | A4 . C5 . E5 . D5 . | C5 . A4 . F4 . A4 C5 | D5 . B4 . G4 . . . |
E5 . G5 . C6 . B5 A5 | G#5 . E5 . B4 . E5 . | A5 . E5 . C5 . A4 . | B4 . D5 . F5 . G5 . |
A5 . F5 . C5 . F5 A5 | G5 . D5 . B4 . D5 G5 | G#5 . E5 . B4 . E5 G#5 | A5 . . E5 C5 . A4 . |
F5 . A5 . F5 . D5 . | G5 . F5 . D5 . B4 . | C5 . E5 . G5 . E5 . | D5 . . . . . . . |
"""


def note_file(path, length, synth_args, fade_out, gain):
    sox("-n", "-r", MUSIC_SR, "-c", 1, "-b", 16, path, "synth", f"{length:.6f}", *synth_args,
        "fade", "q", 0.004, f"{length:.6f}", f"{fade_out:.6f}", "gain", gain)


def voice_track(name, events, synth_for, fade_for, gain):
    """events: [(length in seconds, pitch or None)] laid end to end into one file."""
    files = []
    silence = {}
    for i, (length, pitch) in enumerate(events):
        path = tmp(f"{name}_{i:03d}.wav")
        if pitch is None:
            key = f"{length:.6f}"
            if key not in silence:
                silence[key] = path
                sox("-n", "-r", MUSIC_SR, "-c", 1, "-b", 16, path, "trim", 0, key)
            files.append(silence[key])
            continue
        note_file(path, length, synth_for(pitch), fade_for(length), gain)
        files.append(path)
    out = tmp(f"{name}.wav")
    sox(*files, out)
    return out


def parse_tune():
    steps = [s for s in TUNE.replace("|", " ").split()]
    assert len(steps) == BARS * 8, len(steps)
    events = []
    for s in steps:
        if s == "-":
            length, pitch = events[-1]
            events[-1] = (length + EIGHTH, pitch)
        elif s == ".":
            events.append((EIGHTH, None))
        else:
            events.append((EIGHTH, s))
    return events


def make_music(dst):
    bass, arp, tick, kick = [], [], [], []
    for root, notes in CHORDS:
        bass += [(BEAT, root), (BEAT, None), (BEAT, transpose(root, 7)), (BEAT, None)]
        arp += [(EIGHTH, n_) for n_ in notes + notes]
        # Short hits: 0.05 s and 0.15 s are whole samples too (2205 and 6615).
        tick += [(EIGHTH, None), (0.05, "hat"), (EIGHTH - 0.05, None)] * 4
        kick += [(0.15, "kick"), (2 * BEAT - 0.15, None)] * 2
    tracks = [
        voice_track("bass", bass, lambda p: ["pluck", f"{freq(p):.3f}"],
                    lambda L: L * 0.7, -4),
        voice_track("arp", arp, lambda p: ["sine", f"{freq(p):.3f}", "sine", f"{freq(p) * 2:.3f}",
                                           "remix", "1v0.7,2v0.15"], lambda L: L * 0.85, -11),
        voice_track("lead", parse_tune(), lambda p: ["pluck", f"{freq(p):.3f}"],
                    lambda L: L * 0.8, -6),
        voice_track("hat", tick, lambda p: ["whitenoise", "highpass", 6000],
                    lambda L: L * 0.9, -20),
        voice_track("kick", kick, lambda p: ["sine", "120:45"], lambda L: L * 0.8, -6),
    ]
    loop = tmp("loop.wav")
    sox("-m", *tracks, loop, "lowpass", 7000, "gain", -3)
    # Seamless boundary: play the loop three times through a small room, keep the middle one,
    # so the reverb tail at the start is the one the end of the loop leaves behind.
    sox(loop, loop, loop, tmp("loop3.wav"), "reverb", 30, 50, 60, "trim",
        f"{BARS * 4 * BEAT:.6f}", f"{BARS * 4 * BEAT:.6f}")
    sox(tmp("loop3.wav"), "-r", MUSIC_SR, "-c", 1, "-b", 16, tmp("music.wav"), "gain", "-n", -2)
    return tmp("music.wav")


def transpose(name, semis):
    f = freq(name) * 2 ** (semis / 12)
    # Back to a name only for freq(): keep it as a frequency string understood by freq_of.
    return f"{f:.3f}Hz"


_freq = freq


def freq(name):  # noqa: F811 - accepts note names and plain "123.4Hz" frequencies
    if name.endswith("Hz"):
        return float(name[:-2])
    return _freq(name)


# --- Encoders ---------------------------------------------------------------------------------

def mp3(src, dst, kbps):
    subprocess.run(["lame", "--silent", "--noreplaygain", "-m", "m", "-q", "2", "-b", str(kbps),
                    src, dst], check=True)


def m4a(src, dst):
    if shutil.which("ffmpeg") is None:
        return False
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", src,
                    "-map_metadata", "-1", "-fflags", "+bitexact", "-flags:a", "+bitexact",
                    "-c:a", "aac", "-b:a", "64k", "-movflags", "+faststart", dst], check=True)
    return True


def install(src, dst):
    with open(src, "rb") as f:
        data = f.read()
    if os.path.exists(dst):
        with open(dst, "rb") as f:
            if f.read() == data:
                return
    with open(dst, "wb") as f:
        f.write(data)


def main(assets, work):
    global WORK
    WORK = work
    out = os.path.join(assets, "sounds")
    os.makedirs(out, exist_ok=True)
    os.makedirs(work, exist_ok=True)

    def wav(name, maker, *args):
        maker(tmp(name), *args)
        master.master_effect(tmp(name), work)
        install(tmp(name), os.path.join(out, name))

    def to_mp3(name, wav_path, kbps=48):
        mp3(wav_path, tmp(name), kbps)
        install(tmp(name), os.path.join(out, name))

    wav("cat_attack1.wav", make_attack, 41, [(0, 720), (0.12, 1080), (0.45, 640)], 0.45,
        (38, 0.3), 0.12)
    wav("cat_attack2.wav", make_attack, 42, [(0, 480), (0.18, 900), (0.5, 700)], 0.5,
        (27, 0.6), 0.08)
    wav("cat_fly1.wav", make_whoosh_meow)
    for k, spec in enumerate(HISSES, 1):
        wav(f"cat_hiss{k}.wav", make_hiss, k, spec)
    wav("Jump2.wav", make_jump)
    wav("bad_sound.wav", make_bad)
    wav("sfx_basicMatchGems4.wav", make_chime)
    wav("sfx_Squeak_04.wav", make_squeak)

    # The first touch's yowl plays over nothing but the lowered music.
    yowl = make_yowl(tmp("yowl_src.wav"))
    master.master_effect(yowl, work, loudness=master.LONE_EFFECT_LOUDNESS,
                         peak=master.LONE_EFFECT_PEAK, margin=master.MP3_MARGIN)
    to_mp3("cat_long_yowl.mp3", yowl)
    # A catch plays the scratch and the screech at once: mastered as one sound.
    make_scratch(tmp("scratch_f.wav"))
    make_attack(tmp("screech.wav"), 43, [(0, 900), (0.15, 1300), (0.6, 780)], 0.6, (34, 0.4), 0.2)
    master.master_files([tmp("scratch_f.wav"), tmp("screech.wav")], master.EFFECT_LOUDNESS,
                        master.EFFECT_PEAK, margin=master.MP3_MARGIN, work=work)
    # At 96 kbit/s the encoder's error, which the catch's two noises add up, stays small.
    to_mp3("cat_scratch2.mp3", tmp("scratch_f.wav"), 96)
    to_mp3("cat_attack2.mp3", tmp("screech.wav"), 96)
    make_purr(tmp("purr_f.wav"))
    master.master_effect(tmp("purr_f.wav"), work, margin=master.MP3_MARGIN)
    to_mp3("cat_purring.mp3", tmp("purr_f.wav"), 32)
    music = make_music(tmp("music_src.wav"))
    master.master_music(music, work)
    to_mp3("game_music2.mp3", music, 64)

    make_happy_meow(tmp("happy_f.wav"))
    master.master_effect(tmp("happy_f.wav"), work, margin=master.MP3_MARGIN)
    if m4a(tmp("happy_f.wav"), tmp("cat_happy_mewo.m4a")):
        install(tmp("cat_happy_mewo.m4a"), os.path.join(out, "cat_happy_mewo.m4a"))
    else:
        print("make_sounds: no ffmpeg, cat_happy_mewo.m4a left out", file=sys.stderr)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
