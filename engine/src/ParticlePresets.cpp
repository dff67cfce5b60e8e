// The standard particle presets: explosion, sun, fireworks, fire and galaxy. Each starts at
// the window centre (fire near the bottom) and draws the built-in soft particle.
#include "engine/Director.h"
#include "engine/ParticleSystem.h"
#include "sdl/ParticleTexture.h"

namespace engine {

namespace {

// Builds ready-made particle systems. create() supplies a default pool size to
// createWithTotalParticles(), which has createPreset() allocate the object, run its
// initWithTotalParticles() and return it autoreleased, or null when that fails. Each init runs the
// base class first and then sets the look on top. The emission rate is computed from the pool size
// and the life or duration, so it has to be set after them. A caller that wants to keep a preset
// beyond the next pool drain must retain it or hand it to an owner that does.
template <class Preset>
Preset* createPreset(int numberOfParticles) {
    auto* preset = new Preset();
    if (preset->initWithTotalParticles(numberOfParticles)) {
        preset->autorelease();
        return preset;
    }
    // The object has not reached the autorelease pool yet, so it can be deleted directly.
    delete preset;
    return nullptr;
}

// Worked out when the preset is made, so a later change of window size does not move it. A 960 by
// 640 window gives (480, 320).
Point windowCentre() {
    Size win = Director::getInstance()->getWinSize();
    return Point(win.width * 0.5f, win.height * 0.5f);
}

// Emitting the whole pool over one particle life keeps the system full.
float steadyRate(const ParticleSystem& system) {
    // A life of zero gives a rate of zero instead of a division by zero. The fireworks' 1500
    // particles over 3.5 seconds come to about 429 a second, the galaxy's 200 over 4 seconds to
    // 50.
    return system.getLife() > 0.f ? float(system.getTotalParticles()) / system.getLife() : 0.f;
}

}  // namespace

// --- Explosion: one short burst in every direction, slow to fade ---------------------------

ParticleExplosion* ParticleExplosion::create() {
    return createWithTotalParticles(700);
}
ParticleExplosion* ParticleExplosion::createWithTotalParticles(int n) {
    return createPreset<ParticleExplosion>(n);
}
// When the base class refuses, no setting is touched and createPreset() turns the false into a
// null for the caller.
bool ParticleExplosion::initWithTotalParticles(int n) {
    if (!ParticleSystem::initWithTotalParticles(n)) {
        return false;
    }
    // Only the emission is this short; the particles live about 5 seconds, so the effect stays
    // visible long after the last one is born.
    setDuration(0.1f);
    setEmitterMode(Mode::GRAVITY);
    setGravity(Point::ZERO);
    setSpeed(70.f);
    setSpeedVar(40.f);
    setAngle(90.f);
    setAngleVar(360.f);
    setPosition(windowCentre());
    setLife(5.f);
    setLifeVar(2.f);
    setStartSize(15.f);
    setStartSizeVar(10.f);
    setEndSize(START_SIZE_EQUAL_TO_END_SIZE);
    setStartColor(Color4F(0.7f, 0.1f, 0.2f, 1.f));
    setStartColorVar(Color4F(0.5f, 0.5f, 0.5f, 0.f));
    // Alpha ends at 0 with no variation, so the particles vanish by turning transparent, which
    // suits the normal blending chosen below.
    setEndColor(Color4F(0.5f, 0.5f, 0.5f, 0.f));
    setEndColorVar(Color4F(0.5f, 0.5f, 0.5f, 0.f));
    // Spends the whole pool within the burst: 700 particles over 0.1 seconds is 7000 a second.
    // steadyRate() would spread them over the 5-second life, and few would appear before emission
    // stops.
    setEmissionRate(float(getTotalParticles()) / getDuration());
    setTexture(softParticleTexture());
    setBlendAdditive(false);
    return true;
}

// --- Sun: a steady glowing ball ------------------------------------------------------------

ParticleSun* ParticleSun::create() {
    return createWithTotalParticles(350);
}
ParticleSun* ParticleSun::createWithTotalParticles(int n) {
    return createPreset<ParticleSun>(n);
}
bool ParticleSun::initWithTotalParticles(int n) {
    if (!ParticleSystem::initWithTotalParticles(n)) {
        return false;
    }
    setDuration(DURATION_INFINITY);
    setEmitterMode(Mode::GRAVITY);
    setGravity(Point::ZERO);
    setSpeed(20.f);
    setSpeedVar(5.f);
    setAngle(90.f);
    setAngleVar(360.f);
    setPosition(windowCentre());
    setLife(1.f);
    setLifeVar(0.5f);
    setStartSize(30.f);
    setStartSizeVar(10.f);
    setEndSize(START_SIZE_EQUAL_TO_END_SIZE);
    setStartColor(Color4F(0.75f, 0.25f, 0.12f, 1.f));
    setStartColorVar(Color4F(0.f, 0.f, 0.f, 0.f));
    // Alpha stays at 1, so the fade comes from the colour going to black, which adds nothing under
    // additive blending. With normal blending the particles would end as dark blots.
    setEndColor(Color4F(0.f, 0.f, 0.f, 1.f));
    setEndColorVar(Color4F(0.f, 0.f, 0.f, 0.f));
    setEmissionRate(steadyRate(*this));
    setTexture(softParticleTexture());
    setBlendAdditive(true);
    return true;
}

// --- Fireworks: a fountain thrown up and pulled down ---------------------------------------

ParticleFireworks* ParticleFireworks::create() {
    return createWithTotalParticles(1500);
}
ParticleFireworks* ParticleFireworks::createWithTotalParticles(int n) {
    return createPreset<ParticleFireworks>(n);
}
bool ParticleFireworks::initWithTotalParticles(int n) {
    if (!ParticleSystem::initWithTotalParticles(n)) {
        return false;
    }
    setDuration(DURATION_INFINITY);
    setEmitterMode(Mode::GRAVITY);
    // Against a launch speed of 180 this stops a typical particle after 2 seconds, about 180 units
    // up. By the end of its 3.5 seconds it has fallen back to about 79 units above the start.
    setGravity(Point(0.f, -90.f));
    setSpeed(180.f);
    setSpeedVar(50.f);
    setAngle(90.f);
    setAngleVar(20.f);
    setPosition(windowCentre());
    setLife(3.5f);
    setLifeVar(1.f);
    setStartSize(8.f);
    setStartSizeVar(2.f);
    setEndSize(START_SIZE_EQUAL_TO_END_SIZE);
    // A base and a variation of 0.5 in red, green and blue make the particles differ widely in
    // colour.
    setStartColor(Color4F(0.5f, 0.5f, 0.5f, 1.f));
    setStartColorVar(Color4F(0.5f, 0.5f, 0.5f, 0.1f));
    setEndColor(Color4F(0.1f, 0.1f, 0.1f, 0.2f));
    setEndColorVar(Color4F(0.1f, 0.1f, 0.1f, 0.2f));
    setEmissionRate(steadyRate(*this));
    setTexture(softParticleTexture());
    setBlendAdditive(false);
    return true;
}

// --- Fire: flames rising from a wide base --------------------------------------------------

ParticleFire* ParticleFire::create() {
    return createWithTotalParticles(250);
}
ParticleFire* ParticleFire::createWithTotalParticles(int n) {
    return createPreset<ParticleFire>(n);
}
bool ParticleFire::initWithTotalParticles(int n) {
    if (!ParticleSystem::initWithTotalParticles(n)) {
        return false;
    }
    setDuration(DURATION_INFINITY);
    setEmitterMode(Mode::GRAVITY);
    setGravity(Point::ZERO);
    // With no gravity, a typical flame rises 60 units a second for 3 seconds, about 180 units
    // above the base.
    setSpeed(60.f);
    setSpeedVar(20.f);
    setAngle(90.f);
    setAngleVar(10.f);
    // The height is a fixed 60 units, whatever the window's height; only the horizontal position
    // follows the window.
    setPosition(Point(windowCentre().x, 60.f));
    setPosVar(Point(40.f, 20.f));
    setLife(3.f);
    setLifeVar(0.25f);
    setStartSize(54.f);
    setStartSizeVar(10.f);
    setEndSize(START_SIZE_EQUAL_TO_END_SIZE);
    setStartColor(Color4F(0.76f, 0.25f, 0.12f, 1.f));
    setStartColorVar(Color4F(0.f, 0.f, 0.f, 0.f));
    setEndColor(Color4F(0.f, 0.f, 0.f, 1.f));
    setEndColorVar(Color4F(0.f, 0.f, 0.f, 0.f));
    setEmissionRate(steadyRate(*this));
    setTexture(softParticleTexture());
    setBlendAdditive(true);
    return true;
}

// --- Galaxy: particles spiralling in towards the centre ------------------------------------

ParticleGalaxy* ParticleGalaxy::create() {
    return createWithTotalParticles(200);
}
ParticleGalaxy* ParticleGalaxy::createWithTotalParticles(int n) {
    return createPreset<ParticleGalaxy>(n);
}
bool ParticleGalaxy::initWithTotalParticles(int n) {
    if (!ParticleSystem::initWithTotalParticles(n)) {
        return false;
    }
    setDuration(DURATION_INFINITY);
    setEmitterMode(Mode::GRAVITY);
    setGravity(Point::ZERO);
    setSpeed(60.f);
    setSpeedVar(10.f);
    // The negative value pulls particles back towards the emitter while the tangential one pushes
    // them sideways. At 80 each, the combined pull points halfway between inwards and sideways, at
    // about 113, which bends the paths into a spiral.
    setRadialAccel(-80.f);
    setRadialAccelVar(0.f);
    setTangentialAccel(80.f);
    setTangentialAccelVar(0.f);
    setAngle(90.f);
    setAngleVar(360.f);
    setPosition(windowCentre());
    setLife(4.f);
    setLifeVar(1.f);
    setStartSize(37.f);
    setStartSizeVar(10.f);
    setEndSize(START_SIZE_EQUAL_TO_END_SIZE);
    setStartColor(Color4F(0.12f, 0.25f, 0.76f, 1.f));
    setStartColorVar(Color4F(0.f, 0.f, 0.f, 0.f));
    setEndColor(Color4F(0.f, 0.f, 0.f, 1.f));
    setEndColorVar(Color4F(0.f, 0.f, 0.f, 0.f));
    // Uses the base life of 4 seconds and ignores its variation, so the number alive drifts
    // somewhat around the pool size.
    setEmissionRate(steadyRate(*this));
    setTexture(softParticleTexture());
    setBlendAdditive(true);
    return true;
}

}  // namespace engine
