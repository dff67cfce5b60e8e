"""Mastering of the finished sounds: loudness, peak limiting and true-peak checks.

The game plays every effect at full volume and the music at full volume on the title and at
0.12 during play; the mixer adds them up and clamps what goes over full scale. So the levels
are set here, not left to each recipe:

- the music is loud enough at 0.12 to be heard under the effects, and its peaks leave the
  effects room at 1.0 on the title;
- any four effects at once (a catch, scratch and screech starting together, counts as one)
  over the lowered music add up to less than full scale: late levels have up to ten cats, and
  their leap sounds overlap.

That leaves the effects quieter than the title music (about 6 dB): the music needs its level to
be heard at 0.12, and effects as loud as it would clip as soon as three of them meet.

Levels are in dBFS of a 16-bit mono WAV: loudness as RMS (of 1 s windows for the music, of the
loudest 0.4 s for an effect), peaks as true peaks (the file upsampled four times), since the
mixer resamples effects and overshoots between the samples a limiter sees.
Pure Python and sox; the same input gives the same bytes.
"""
import array
import itertools
import math
import os
import re
import struct
import subprocess
import wave

# Median of 1 s windows, aimed 0.7 dB above what comes out: the limiter and the MP3 encoder
# each take a little. The MP3 comes out at about -14.8, so at 0.12 (-18.6 dB) -33.4 in play.
MUSIC_LOUDNESS = -14.1
MUSIC_PEAK = -1.5        # the title plays it at full volume, alone
EFFECT_LOUDNESS = -20.5  # loudest 0.4 s; 13 dB over the music in play
# A leap sound, or the whole catch: four of them and the music fit with 1 dB to spare, which
# ten cats leaping together need (they came within 0.2 dB of full scale at -13).
EFFECT_PEAK = -14.0
# Sounds that play over nothing but the lowered music (the first touch's yowl) may be louder.
LONE_EFFECT_LOUDNESS = -12.0
LONE_EFFECT_PEAK = -1.5
MP3_MARGIN = 1.0         # the encoder moves peaks by up to about this much
# Limiter look-ahead and release, seconds. Effects are mostly noise, whose peaks are everywhere:
# only a limiter as quick as a rounded clip keeps their body loud. The music's is slower so
# its notes do not distort.
EFFECT_LIMITER = (0.0005, 0.002)
MUSIC_LIMITER = (0.0015, 0.08)


def lin(d):
    return 10 ** (d / 20)


def read(path):
    with wave.open(path, "rb") as w:
        assert w.getnchannels() == 1 and w.getsampwidth() == 2, path
        rate = w.getframerate()
        data = array.array("h", w.readframes(w.getnframes()))
    return rate, [s / 32768 for s in data]


def write(path, rate, samples, clamp=True):
    if not clamp:  # for sox to read back unchanged: float samples
        data = array.array("f", samples)
        with open(path, "wb") as f:
            f.write(_float_wav_header(rate, len(data)) + data.tobytes())
        return
    data = array.array("h", (max(-32767, min(32767, round(s * 32768))) for s in samples))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data.tobytes())


def _float_wav_header(rate, count):
    size = count * 4
    fmt = struct.pack("<HHIIHH", 3, 1, rate, rate * 4, 4, 32)
    return (b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + size) + b"WAVE" + b"fmt "
            + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", size))


def window_rms(samples, rate, seconds, hop):
    """RMS in dBFS of every window of the given length, stepping by hop seconds."""
    n = max(1, int(seconds * rate))
    step = max(1, int(hop * rate))
    squares = [0.0]
    for s in samples:
        squares.append(squares[-1] + s * s)
    if len(samples) <= n:
        return [10 * math.log10(max(squares[-1] / n, 1e-24))]
    return [10 * math.log10(max((squares[i + n] - squares[i]) / n, 1e-24))
            for i in range(0, len(samples) - n + 1, step)]


def effect_loudness(samples, rate):
    return max(window_rms(samples, rate, 0.4, 0.01))


def music_loudness(samples, rate):
    levels = sorted(window_rms(samples, rate, 1.0, 0.25))
    return levels[len(levels) // 2]


def true_peak(path):
    """Peak in dBFS of the file upsampled four times (sox's resampler)."""
    rate = int(subprocess.run(["soxi", "-r", path], check=True, capture_output=True,
                              text=True).stdout)
    out = subprocess.run(["sox", "-R", "-D", "-V1", path, "-n", "rate", "-v", str(rate * 4),
                          "stats"], check=True, capture_output=True, text=True).stderr
    return float(re.search(r"Pk lev dB\s+(-?[0-9.]+|-inf)", out).group(1))


def upsampled(samples, rate, factor, work):
    """The samples at factor times the rate, through sox's resampler (its delay compensated)."""
    src, dst = os.path.join(work, "master_in.wav"), os.path.join(work, "master_up.wav")
    write(src, rate, samples, clamp=False)
    subprocess.run(["sox", "-R", "-D", "-V1", src, "-b", "32", "-e", "floating-point", dst,
                    "rate", "-v", str(rate * factor)], check=True)
    with open(dst, "rb") as f:
        data = f.read()
    # A float WAV: the samples are the last 4 bytes per frame of the data chunk.
    at = data.index(b"data") + 8
    values = array.array("f", data[at:at + (len(data) - at) // 4 * 4])
    return list(values)


def needed_gain(samples, rate, ceiling, work):
    """Per sample, the gain that keeps the signal and its peaks between the samples (the file
    upsampled four times) under ceiling."""
    factor = 4 if rate < 44100 else 1
    if factor == 1:
        tops = [abs(v) for v in samples]
    else:
        fine = [abs(v) for v in upsampled(samples, rate, factor, work)]
        fine += [0.0] * (len(samples) * factor + factor - len(fine))
        # Around sample i: the upsampled values from i*factor - factor/2 to i*factor + factor/2.
        fine = [0.0] * (factor // 2) + fine
        tops = [max(fine[i:i + factor + 1]) for i in range(0, len(samples) * factor, factor)]
    return [ceiling / t if t > ceiling else 1.0 for t in tops]


def sliding_min(values, reach):
    """min(values[i - reach : i + reach + 1]) for every i (van Herk / Gil-Werman blocks)."""
    n = len(values)
    width = 2 * reach + 1
    padded = [1.0] * reach + values + [1.0] * (reach + width)
    prefix, suffix = [], []
    for b in range(0, len(padded), width):
        block = padded[b:b + width]
        prefix += itertools.accumulate(block, min)
        suffix += reversed(list(itertools.accumulate(reversed(block), min)))
    return list(map(min, suffix[:n], prefix[width - 1:width - 1 + n]))


def gain_envelope(need, rate, lookahead, release):
    """A smooth gain at or below need everywhere: held over the look-ahead, averaged over half of
    it (so it is already down when a peak arrives), then let back up over release."""
    n = len(need)
    half = max(1, int(lookahead * rate / 2))
    held = sliding_min(need, 2 * half)
    # Box average over [i - half, i + half] stays at or below need[i].
    sums = [0.0] + list(itertools.accumulate([held[0]] * half + held + [held[-1]] * (half + 1)))
    width = 2 * half + 1
    smooth = [(sums[i + width] - sums[i]) / width for i in range(n)]
    alpha = 1 - math.exp(-1 / (release * rate))
    g = 1.0
    out = [1.0] * n
    for i, limit in enumerate(smooth):
        g += (1 - g) * alpha
        if g > limit:
            g = limit
        out[i] = g
    return out


def mix(tracks):
    return list(tracks[0]) if len(tracks) == 1 else [sum(v) for v in zip(*tracks)]


def master_tracks(tracks, rate, loudness_of, loudness, peak, timing, work):
    """Gain, then limit every track by one envelope computed from their sum, until the sum is at
    the loudness with its true peak under peak (or as loud as that peak allows)."""
    length = max(len(t) for t in tracks)
    tracks = [t + [0.0] * (length - len(t)) for t in tracks]
    probe = os.path.join(work, "master_probe.wav")
    for _ in range(10):
        mixed = mix(tracks)
        gain = lin(loudness - loudness_of(mixed, rate))
        tracks = [[s * gain for s in t] for t in tracks]
        mixed = mix(tracks)
        env = gain_envelope(needed_gain(mixed, rate, lin(peak), work), rate, *timing)
        tracks = [[s * e for s, e in zip(t, env)] for t in tracks]
        mixed = [s * e for s, e in zip(mixed, env)]
        if abs(loudness_of(mixed, rate) - loudness) < 0.1:
            break
    # What the limiter left over the peak (rounding, the resampler) goes by a plain gain.
    write(probe, rate, mix(tracks))
    over = true_peak(probe) - peak
    if over > 0:
        tracks = [[s * lin(-over) for s in t] for t in tracks]
    return tracks


def master_files(paths, loudness, peak, loudness_of=effect_loudness, margin=0.0,
                 timing=EFFECT_LIMITER, work="."):
    """Masters WAV files in place as one sound (files that always start together), each first
    brought to the same loudness so none of them is lost under the others."""
    rates, tracks = zip(*(read(p) for p in paths))
    assert len(set(rates)) == 1, paths
    rate = rates[0]
    gains = [lin(loudness - loudness_of(t, rate)) for t in tracks]
    tracks = [[s * g for s in t] for t, g in zip(tracks, gains)]
    tracks = master_tracks(tracks, rate, loudness_of, loudness, peak - margin, timing, work)
    for path, track in zip(paths, tracks):
        write(path, rate, track)


def master_effect(path, work, loudness=EFFECT_LOUDNESS, peak=EFFECT_PEAK, margin=0.0):
    master_files([path], loudness, peak, margin=margin, work=work)


def master_music(path, work):
    master_files([path], MUSIC_LOUDNESS, MUSIC_PEAK, loudness_of=music_loudness,
                 margin=MP3_MARGIN, timing=MUSIC_LIMITER, work=work)
