"""Writes the particle definition files (XML property lists of emitter settings).

Usage: python3 make_particles.py ASSETS_DIR
The engine emits maxParticles / particleLifespan particles a second, so a burst is a large
maxParticles with a short duration. Angles in degrees (90 = up), sizes in pixels, colours 0..1.
Blend factors are GL numbers: 770 source alpha, 771 one minus source alpha, 1 one.
"""
import base64
import gzip
import os
import plistlib
import sys

ALPHA, ONE_MINUS_ALPHA, ONE = 770, 771, 1

DEFAULTS = {
    "maxParticles": 50, "duration": -1.0, "emitterType": 0,
    "angle": 90.0, "angleVariance": 0.0, "speed": 0.0, "speedVariance": 0.0,
    "gravityx": 0.0, "gravityy": 0.0, "radialAcceleration": 0.0, "radialAccelVariance": 0.0,
    "tangentialAcceleration": 0.0, "tangentialAccelVariance": 0.0,
    "particleLifespan": 1.0, "particleLifespanVariance": 0.0,
    "startParticleSize": 20.0, "startParticleSizeVariance": 0.0,
    "finishParticleSize": 5.0, "finishParticleSizeVariance": 0.0,
    "rotationStart": 0.0, "rotationStartVariance": 0.0,
    "rotationEnd": 0.0, "rotationEndVariance": 0.0,
    "sourcePositionx": 0.0, "sourcePositiony": 0.0,
    "sourcePositionVariancex": 0.0, "sourcePositionVariancey": 0.0,
    "maxRadius": 0.0, "maxRadiusVariance": 0.0, "minRadius": 0.0, "minRadiusVariance": 0.0,
    "rotatePerSecond": 0.0, "rotatePerSecondVariance": 0.0,
    "blendFuncSource": ALPHA, "blendFuncDestination": ONE,
}


def colour(prefix, r, g, b, a):
    return {f"{prefix}Red": r, f"{prefix}Green": g, f"{prefix}Blue": b, f"{prefix}Alpha": a}


def system(texture, start, start_var, finish, finish_var, **settings):
    out = dict(DEFAULTS)
    out.update(colour("startColor", *start))
    out.update(colour("startColorVariance", *start_var))
    out.update(colour("finishColor", *finish))
    out.update(colour("finishColorVariance", *finish_var))
    out.update(settings)
    out["textureFileName"] = texture
    for k, v in out.items():
        if isinstance(v, int) and k not in ("maxParticles", "emitterType", "blendFuncSource",
                                            "blendFuncDestination"):
            out[k] = float(v)
    return out


NONE = (0, 0, 0, 0)

SYSTEMS = {
    # The finger is caught: a sharp red-white burst that is over in well under a second.
    "FingerCaught3.plist": system(
        "particleSpark.png", (1, 0.32, 0.24, 1), (0, 0.15, 0.1, 0), (1, 0.85, 0.7, 0), NONE,
        maxParticles=240, duration=0.1, angleVariance=180, speed=430, speedVariance=170,
        gravityy=-380, radialAcceleration=-520, particleLifespan=0.42,
        particleLifespanVariance=0.22, startParticleSize=38, startParticleSizeVariance=14,
        finishParticleSize=6, rotationStartVariance=180, rotationEnd=90, rotationEndVariance=90,
        sourcePositionVariancex=6, sourcePositionVariancey=6),
    # A medal arrives: golden stars spiral out from it and fade.
    "NewMedal.plist": system(
        "starParticle.png", (1, 0.84, 0.3, 1), (0, 0.1, 0.1, 0), (1, 0.97, 0.7, 0), NONE,
        maxParticles=90, duration=0.5, emitterType=1, angleVariance=180,
        particleLifespan=0.9, particleLifespanVariance=0.3, startParticleSize=30,
        startParticleSizeVariance=10, finishParticleSize=6, rotationEnd=180,
        rotationEndVariance=90, maxRadius=10, maxRadiusVariance=6, minRadius=95,
        minRadiusVariance=20, rotatePerSecond=140, rotatePerSecondVariance=40),
    # Glitter: a puff of white and gold sparkles that falls away.
    "particles_sparks.plist": system(
        "starParticle.png", (1, 0.95, 0.8, 1), (0, 0.05, 0.2, 0), (1, 0.8, 0.4, 0), NONE,
        maxParticles=120, duration=0.3, angleVariance=70, speed=190, speedVariance=80,
        gravityy=-320, particleLifespan=0.9, particleLifespanVariance=0.3,
        startParticleSize=18, startParticleSizeVariance=8, finishParticleSize=4,
        rotationStartVariance=180, rotationEnd=270),
    # Interface stars: a gentle, endless drift of small stars upwards.
    "particle_ui_stars.plist": system(
        "starParticle.png", (1, 1, 1, 0.9), (0, 0, 0, 0.1), (1, 0.9, 0.6, 0), NONE,
        maxParticles=30, duration=-1, angleVariance=30, speed=40, speedVariance=20,
        particleLifespan=1.6, particleLifespanVariance=0.5, startParticleSize=16,
        startParticleSizeVariance=6, finishParticleSize=4, rotationEnd=180,
        sourcePositionVariancex=60, sourcePositionVariancey=20,
        blendFuncDestination=ONE_MINUS_ALPHA),
    # Bomb: a hot orange blast.
    "bomb_boost.plist": system(
        "particleGlow.png", (1, 0.7, 0.25, 1), (0, 0.15, 0.1, 0), (0.6, 0.1, 0.02, 0), NONE,
        maxParticles=300, duration=0.12, angleVariance=180, speed=520, speedVariance=200,
        radialAcceleration=-700, particleLifespan=0.6, particleLifespanVariance=0.25,
        startParticleSize=70, startParticleSizeVariance=25, finishParticleSize=12),
    # Finger of doom: a dark red whirl pulled into the finger, until removed.
    "finger_of_doom.plist": system(
        "particleGlow.png", (0.9, 0.1, 0.2, 0.9), (0.1, 0.05, 0.1, 0), (0.3, 0, 0.3, 0), NONE,
        maxParticles=80, duration=-1, emitterType=1, angleVariance=180,
        particleLifespan=0.9, particleLifespanVariance=0.2, startParticleSize=26,
        startParticleSizeVariance=8, finishParticleSize=8, maxRadius=90, maxRadiusVariance=20,
        minRadius=4, rotatePerSecond=-220, rotatePerSecondVariance=40),
    # Timer fuse: sparks spitting upwards, until removed.
    "timer_sparks.plist": system(
        "particleSpark.png", (1, 0.85, 0.35, 1), (0, 0.1, 0.1, 0), (1, 0.35, 0.1, 0), NONE,
        maxParticles=60, duration=-1, angleVariance=28, speed=230, speedVariance=70,
        gravityy=-520, particleLifespan=0.5, particleLifespanVariance=0.15,
        startParticleSize=18, startParticleSizeVariance=6, finishParticleSize=3,
        rotationStartVariance=180, rotationEnd=360),
    # Energy changed: a mint ring that opens out.
    "energy_modified.plist": system(
        "particleGlow.png", (0.5, 1, 0.8, 1), (0.1, 0, 0.1, 0), (0.2, 0.8, 1, 0), NONE,
        maxParticles=160, duration=0.2, emitterType=1, angleVariance=180,
        particleLifespan=0.5, particleLifespanVariance=0.1, startParticleSize=24,
        startParticleSizeVariance=6, finishParticleSize=10, maxRadius=8, minRadius=120,
        minRadiusVariance=10, rotatePerSecond=60),
    # Currency: a teal burst.
    "teal_explosion.plist": system(
        "particleGlow.png", (0.3, 0.95, 0.9, 1), (0.1, 0.05, 0.1, 0), (0.1, 0.5, 0.6, 0), NONE,
        maxParticles=200, duration=0.1, angleVariance=180, speed=360, speedVariance=140,
        gravityy=-200, radialAcceleration=-300, particleLifespan=0.6,
        particleLifespanVariance=0.2, startParticleSize=34, startParticleSizeVariance=12,
        finishParticleSize=6),
    # A blue flame that burns until removed.
    "blue_torch.plist": system(
        "particleGlow.png", (0.35, 0.6, 1, 0.9), (0.05, 0.1, 0, 0.1), (0.1, 0.15, 0.8, 0), NONE,
        maxParticles=90, duration=-1, angleVariance=10, speed=90, speedVariance=25,
        particleLifespan=0.8, particleLifespanVariance=0.25, startParticleSize=52,
        startParticleSizeVariance=10, finishParticleSize=12, sourcePositionVariancex=10,
        sourcePositionVariancey=4, tangentialAccelVariance=30),
    # A soft grey puff; its picture is carried inside the file.
    "smoke_cloud.plist": system(
        "particleSmoke.png", (0.82, 0.8, 0.86, 0.8), (0.05, 0.05, 0.05, 0.1),
        (0.6, 0.58, 0.66, 0), NONE,
        maxParticles=60, duration=0.3, angleVariance=180, speed=70, speedVariance=30,
        gravityy=30, particleLifespan=1.4, particleLifespanVariance=0.4,
        startParticleSize=60, startParticleSizeVariance=20, finishParticleSize=150,
        finishParticleSizeVariance=30, rotationStartVariance=180, rotationEnd=90,
        rotationEndVariance=60, sourcePositionVariancex=14, sourcePositionVariancey=14,
        blendFuncDestination=ONE_MINUS_ALPHA),
    # Interface: blue stars twinkling in a slow ring, until removed.
    "blue_stars_ui.plist": system(
        "starParticle.png", (0.5, 0.75, 1, 1), (0.1, 0.1, 0, 0), (0.3, 0.4, 1, 0), NONE,
        maxParticles=40, duration=-1, emitterType=1, angleVariance=180,
        particleLifespan=1.2, particleLifespanVariance=0.4, startParticleSize=20,
        startParticleSizeVariance=8, finishParticleSize=6, maxRadius=70, maxRadiusVariance=10,
        minRadius=50, minRadiusVariance=10, rotatePerSecond=45, rotatePerSecondVariance=15),
    # A dark, smoky blast.
    "blackExplosion.plist": system(
        "particleSmoke.png", (0.12, 0.1, 0.16, 0.95), (0.05, 0.05, 0.08, 0),
        (0.02, 0.02, 0.04, 0), NONE,
        maxParticles=120, duration=0.15, angleVariance=180, speed=240, speedVariance=90,
        radialAcceleration=-260, particleLifespan=0.8, particleLifespanVariance=0.3,
        startParticleSize=60, startParticleSizeVariance=20, finishParticleSize=110,
        rotationStartVariance=180, rotationEnd=120, blendFuncDestination=ONE_MINUS_ALPHA),
}

# The one file that carries its own picture (base64 of the gzip'd PNG).
EMBEDDED = {"smoke_cloud.plist": "particleSmoke.png"}


def main(assets):
    out_dir = os.path.join(assets, "particles")
    tex_dir = os.path.join(out_dir, "textures")
    os.makedirs(out_dir, exist_ok=True)
    for name, settings in SYSTEMS.items():
        settings = dict(settings)
        if name in EMBEDDED:
            with open(os.path.join(tex_dir, EMBEDDED[name]), "rb") as f:
                png = f.read()
            packed = gzip.compress(png, compresslevel=9, mtime=0)
            settings["textureImageData"] = base64.b64encode(packed).decode("ascii")
        data = plistlib.dumps(settings, fmt=plistlib.FMT_XML, sort_keys=True)
        path = os.path.join(out_dir, name)
        if not os.path.exists(path) or open(path, "rb").read() != data:
            with open(path, "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
