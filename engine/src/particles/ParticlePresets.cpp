// The standard particle presets: explosion, sun, fireworks, fire and galaxy. Each starts at
// the window centre (fire near the bottom) and draws the built-in soft particle.
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/SceneHost.h"
#include "particles/sdl/ParticleTexture.h"

namespace engine {

namespace {

// Builds ready-made particle effects on top of ParticleSystem. Each create call passes a pool size
// to createPreset, which allocates the object, runs its initWithTotalParticles and either hands it
// to the autorelease pool or deletes it and returns null. Every preset's init follows the same
// order: the base init sets the pool size, applyLook writes the shared settings from a PresetLook,
// and anything the preset does differently is set after that, because applyLook would overwrite an
// earlier position or emission rate.
template <class Preset>
Preset* createPreset(int numberOfParticles) {
    auto* preset = new Preset();
    if (preset->initWithTotalParticles(numberOfParticles)) {
        preset->autorelease();
        return preset;
    }
    delete preset;
    return nullptr;
}

// The size is read when a preset is initialised, and the result is stored as a plain position. A
// 480 x 320 window gives (240, 160).
Point windowCentre() {
    Size win = SceneHost::get().getWinSize();
    return Point(win.width * 0.5f, win.height * 0.5f);
}

// Emitting the whole pool over one particle life keeps the system full.
float steadyRate(const ParticleSystem& system) {
    // Needs the pool size and the life to be set already. 200 particles living 4 seconds give 50
    // per second, so births replace deaths just as the pool fills. A life of zero gives rate 0,
    // which update() treats as no emission.
    return system.getLife() > 0.f ? float(system.getTotalParticles()) / system.getLife() : 0.f;
}

// What the gravity presets differ in; the rest of their set-up is shared.
struct PresetLook {
    // The presets fill this struct with designated initialisers, which must follow the declaration
    // order, so moving a field here means moving it in each preset too. Each Var field is the
    // largest deviation either way from the value before it.
    float duration;
    Point gravity;
    float speed, speedVar;
    float angle, angleVar;
    float life, lifeVar;
    float startSize, startSizeVar;
    Color4F startColor, startColorVar;
    Color4F endColor, endColorVar;
    bool additive;
};

// A gravity emitter at the window centre, particles keeping their size, the soft texture,
// emitting at the steady rate; a preset adjusts what it does differently afterwards.
void applyLook(ParticleSystem& system, const PresetLook& look) {
    system.setDuration(look.duration);
    system.setEmitterMode(ParticleSystem::Mode::GRAVITY);
    system.setGravity(look.gravity);
    system.setSpeed(look.speed);
    system.setSpeedVar(look.speedVar);
    system.setAngle(look.angle);
    system.setAngleVar(look.angleVar);
    // A preset that starts elsewhere has to set its position after applyLook.
    system.setPosition(windowCentre());
    system.setLife(look.life);
    system.setLifeVar(look.lifeVar);
    system.setStartSize(look.startSize);
    system.setStartSizeVar(look.startSizeVar);
    // This marker value makes addParticle skip the size change, so the random start size lasts for
    // the particle's whole life.
    system.setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    system.setStartColor(look.startColor);
    system.setStartColorVar(look.startColorVar);
    system.setEndColor(look.endColor);
    system.setEndColorVar(look.endColorVar);
    // Must stay below setLife, since the rate is worked out from the life just stored.
    system.setEmissionRate(steadyRate(system));
    // The picture comes from the texture cache, and setTexture takes its own reference to it. The
    // result can be null if the picture could not be made.
    system.setTexture(softParticleTexture());
    system.setBlendAdditive(look.additive);
}

// Serves as a zero variance. kBlack would not do for that, as its alpha of 1 would make the
// opacity vary.
constexpr Color4F kClear(0.f, 0.f, 0.f, 0.f);
// An end colour for additive presets: black adds no light, so a particle fades out although its
// alpha stays at 1.
constexpr Color4F kBlack(0.f, 0.f, 0.f, 1.f);

}  // namespace

// --- Explosion: one short burst in every direction, slow to fade ---------------------------

ParticleExplosion* ParticleExplosion::create() {
    return createWithTotalParticles(700);
}
ParticleExplosion* ParticleExplosion::createWithTotalParticles(int n) {
    return createPreset<ParticleExplosion>(n);
}
bool ParticleExplosion::initWithTotalParticles(int n) {
    // The base init has to run first, because it stores the pool size that both emission rates
    // below are computed from.
    if (!ParticleSystem::initWithTotalParticles(n)) {
        return false;
    }
    // An angle of 90 give or take 360 covers the full circle. With 700 particles applyLook sets
    // 700 / 5 = 140 per second, which would release only about 14 in the 0.1 second burst; the
    // rate set afterwards is 700 / 0.1 = 7000. Lives run from 3 to 7 seconds, so the cloud thins
    // out gradually.
    applyLook(*this, {.duration = 0.1f,
                      .gravity = Point::ZERO,
                      .speed = 70.f,
                      .speedVar = 40.f,
                      .angle = 90.f,
                      .angleVar = 360.f,
                      .life = 5.f,
                      .lifeVar = 2.f,
                      .startSize = 15.f,
                      .startSizeVar = 10.f,
                      .startColor = Color4F(0.7f, 0.1f, 0.2f, 1.f),
                      .startColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.f),
                      .endColor = Color4F(0.5f, 0.5f, 0.5f, 0.f),
                      .endColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.f),
                      .additive = false});
    // The whole pool goes out within the burst.
    setEmissionRate(float(getTotalParticles()) / getDuration());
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
    // The ball holds together because particles hardly travel: at most 25 units a second for 1.5
    // seconds, or 37.5 units, which is close to their own size of 20 to 40. The default pool gives
    // 350 births a second.
    applyLook(*this, {.duration = DURATION_INFINITY,
                      .gravity = Point::ZERO,
                      .speed = 20.f,
                      .speedVar = 5.f,
                      .angle = 90.f,
                      .angleVar = 360.f,
                      .life = 1.f,
                      .lifeVar = 0.5f,
                      .startSize = 30.f,
                      .startSizeVar = 10.f,
                      .startColor = Color4F(0.75f, 0.25f, 0.12f, 1.f),
                      .startColorVar = kClear,
                      .endColor = kBlack,
                      .endColorVar = kClear,
                      .additive = true});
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
    // Directions stay between 70 and 110 degrees, a narrow upward cone. A particle thrown straight
    // up at 180 against a pull of 90 peaks after 2 seconds, 180 units up, and then falls for the
    // rest of its 3.5 seconds. Channel values that the variance pushes outside 0 to 1 are clamped
    // at birth.
    applyLook(*this, {.duration = DURATION_INFINITY,
                      .gravity = Point(0.f, -90.f),
                      .speed = 180.f,
                      .speedVar = 50.f,
                      .angle = 90.f,
                      .angleVar = 20.f,
                      .life = 3.5f,
                      .lifeVar = 1.f,
                      .startSize = 8.f,
                      .startSizeVar = 2.f,
                      .startColor = Color4F(0.5f, 0.5f, 0.5f, 1.f),
                      .startColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.1f),
                      .endColor = Color4F(0.1f, 0.1f, 0.1f, 0.2f),
                      .endColorVar = Color4F(0.1f, 0.1f, 0.1f, 0.2f),
                      .additive = false});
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
    // Without gravity the flames rise at a constant speed, about 60 x 3 = 180 units in an average
    // life, leaning at most 10 degrees to either side.
    applyLook(*this, {.duration = DURATION_INFINITY,
                      .gravity = Point::ZERO,
                      .speed = 60.f,
                      .speedVar = 20.f,
                      .angle = 90.f,
                      .angleVar = 10.f,
                      .life = 3.f,
                      .lifeVar = 0.25f,
                      .startSize = 54.f,
                      .startSizeVar = 10.f,
                      .startColor = Color4F(0.76f, 0.25f, 0.12f, 1.f),
                      .startColorVar = kClear,
                      .endColor = kBlack,
                      .endColorVar = kClear,
                      .additive = true});
    // Replaces the centred position from applyLook, keeping the horizontal centre and fixing the
    // height at 60.
    setPosition(Point(windowCentre().x, 60.f));
    // Births are spread up to 40 units sideways and 20 up or down, which makes the base wide
    // instead of a single point.
    setPosVar(Point(40.f, 20.f));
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
    // Particles leave in all directions at 50 to 70 units a second; the two accelerations set
    // below bend these straight paths into spirals.
    applyLook(*this, {.duration = DURATION_INFINITY,
                      .gravity = Point::ZERO,
                      .speed = 60.f,
                      .speedVar = 10.f,
                      .angle = 90.f,
                      .angleVar = 360.f,
                      .life = 4.f,
                      .lifeVar = 1.f,
                      .startSize = 37.f,
                      .startSizeVar = 10.f,
                      .startColor = Color4F(0.12f, 0.25f, 0.76f, 1.f),
                      .startColorVar = kClear,
                      .endColor = kBlack,
                      .endColorVar = kClear,
                      .additive = true});
    // Negative values pull towards the emission point, positive ones push away from it.
    setRadialAccel(-80.f);
    setRadialAccelVar(0.f);
    // Acts at right angles to the pull, and a positive value turns particles anticlockwise with y
    // pointing up. Both accelerations are used in gravity mode only, which applyLook has selected.
    setTangentialAccel(80.f);
    setTangentialAccelVar(0.f);
    return true;
}

}  // namespace engine
