// ParticleFX: definition-file effects and the few effects configured in code.
//
// Sections: definition-file effects; code-configured effects.
#include "ParticleFX.h"

#include "ScaleManager.h"
#include "engine/render/Texture2D.h"

using engine::Color4F;
using engine::Node;
using engine::ParticleSystem;
using engine::Point;

// --- Definition-file effects -----------------------------------------------------------------

ParticleSystem* ParticleFX::addPlistParticleSystemToDelegate(const std::string& plistFile,
                                                             Point point, Node* parent, int zOrder,
                                                             bool applyScale) {
    // A null result from create goes straight back to the caller, before anything is placed or
    // scaled, so every definition-file effect below can return null and its result must be tested
    // before use.
    ParticleSystem* system = ParticleSystem::create(plistFile);
    if (!system) {
        return nullptr;
    }
    // Without a parent the system is still positioned, scaled on request and returned; only the
    // attachment is skipped.
    if (parent) {
        parent->addChild(system, zOrder);
    }
    system->setPosition(point);
    if (applyScale) {
        ScaleManager::getInstance()->applyUniversalScale(system, true, 1.f, true, true);
    }
    return system;
}

// Each use defines one member function with the same four parameters that passes its file name to
// the loader above. The name must also be declared in the class, or the definition does not
// compile.
#define PARTICLE_FX_FROM_FILE(name, file)                                                      \
    ParticleSystem* ParticleFX::name(Point point, Node* parent, int zOrder, bool applyScale) { \
        return addPlistParticleSystemToDelegate(file, point, parent, zOrder, applyScale);      \
    }

// The function name and the file name are independent, so only this table ties them together:
// currencyExplosion, for one, reads teal_explosion.plist.
PARTICLE_FX_FROM_FILE(glitterParticles, "particles_sparks.plist")
PARTICLE_FX_FROM_FILE(uiElementStars, "particle_ui_stars.plist")
PARTICLE_FX_FROM_FILE(bombExplosion, "bomb_boost.plist")
PARTICLE_FX_FROM_FILE(fingerOfDoom, "finger_of_doom.plist")
PARTICLE_FX_FROM_FILE(timerSparks, "timer_sparks.plist")
PARTICLE_FX_FROM_FILE(energyModified, "energy_modified.plist")
PARTICLE_FX_FROM_FILE(currencyExplosion, "teal_explosion.plist")
PARTICLE_FX_FROM_FILE(blueTorch, "blue_torch.plist")
PARTICLE_FX_FROM_FILE(smokeCloud, "smoke_cloud.plist")
PARTICLE_FX_FROM_FILE(blueStarsUI, "blue_stars_ui.plist")
PARTICLE_FX_FROM_FILE(fingerCaught, "FingerCaught3.plist")
PARTICLE_FX_FROM_FILE(newMedalPresentation, "NewMedal.plist")
PARTICLE_FX_FROM_FILE(blackExplosion, "blackExplosion.plist")

#undef PARTICLE_FX_FROM_FILE

void ParticleFX::preloadGameEffects() {
    // These names must match the strings in the table above letter for letter, or the file read
    // ahead is not the one the effect asks for. They belong to fingerCaught, newMedalPresentation
    // and currencyExplosion; the other ten effects are not read ahead.
    for (const char* file : {"FingerCaught3.plist", "NewMedal.plist", "teal_explosion.plist"}) {
        ParticleSystem::preloadFile(file);
    }
}

// --- Code-configured effects -----------------------------------------------------------------

namespace {

// One column of the settings of a short burst.
struct BurstSettings {
    // Callers fill this struct by position, so the field order is part of the contract: swapping
    // two of the floats would still compile and quietly change every burst.
    float life;
    float lifeVar;
    float speed;
    float speedVar;
    float emissionRate;
    float duration;
    int totalParticles;
    Color4F startColor;
    Color4F startColorVar;
    Color4F endColor;
    Color4F endColorVar;
};

// Channels run from 0 to 1 here, unlike the byte channels of Color3B. White at both ends with zero
// variance keeps the stars untinted for their whole life.
constexpr Color4F kWhite{1.f, 1.f, 1.f, 1.f};
constexpr Color4F kNoVariance{0.f, 0.f, 0.f, 0.f};

// A missing texture file is reported by the texture cache; the preset's own texture stays.
void useTextureFile(ParticleSystem* system, const std::string& textureFile) {
    if (engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(textureFile)) {
        system->setTexture(texture);
    }
}

// Overwrites life, speed, emission, duration, count and colours. Everything else, such as angle
// and particle size, stays as the preset's create left it.
void applyBurst(ParticleSystem* system, const BurstSettings& s) {
    system->setLife(s.life);
    system->setLifeVar(s.lifeVar);
    system->setSpeed(s.speed);
    system->setSpeedVar(s.speedVar);
    system->setEmissionRate(s.emissionRate);
    system->setDuration(s.duration);
    // For the presets made with a plain create, as in burstOfStars and emitUIStars, this is the
    // only place where the count is given.
    system->setTotalParticles(s.totalParticles);
    system->setStartColor(s.startColor);
    system->setStartColorVar(s.startColorVar);
    system->setEndColor(s.endColor);
    system->setEndColorVar(s.endColorVar);
    // The burst functions return nothing, so no caller holds a pointer with which to remove the
    // system later; it has to leave its parent by itself.
    system->setAutoRemoveOnFinish(true);
}

void placeAndAdd(ParticleSystem* system, Point point, Node* parent, int zOrder) {
    system->setPosition(point);
    if (parent) {
        parent->addChild(system, zOrder);
    }
}

}  // namespace

void ParticleFX::burstOfStars(const std::string& textureFile, Point point,
                              engine::Color3B /*color*/, int particleCount, Node* parent,
                              int zOrder) {
    ParticleSystem* system = engine::ParticleExplosion::create();
    if (!system) {
        return;
    }
    useTextureFile(system, textureFile);
    // Life and speed have no variance, so every star lives 0.37 and travels at 100, which keeps
    // the ring of the burst even.
    applyBurst(system, {0.37f, 0.f, 100.f, 0.f, 10000.f, 0.5f, particleCount, kWhite, kNoVariance,
                        kWhite, kNoVariance});
    placeAndAdd(system, point, parent, zOrder);
}

void ParticleFX::fireExplosion(Point point, engine::Color3B color, Node* parent, int particleCount,
                               int zOrder) {
    ParticleSystem* system = engine::ParticleSun::createWithTotalParticles(particleCount);
    if (!system) {
        return;
    }
    // A variance spreads values to both sides: speed 150 with 30 gives about 120 to 180, life 0.6
    // with 0.2 about 0.4 to 0.8. The particles end in opaque black.
    applyBurst(system, {0.6f, 0.2f, 150.f, 30.f, 2000.f, 0.3f, particleCount, Color4F(color),
                        Color4F(100.f, 0.5f, 0.2f, 0.1f), Color4F(0.f, 0.f, 0.f, 1.f),
                        Color4F(10.f, 0.f, 0.f, 1.f)});
    placeAndAdd(system, point, parent, zOrder);
}

void ParticleFX::flair(const std::string& textureFile, Point point, engine::Color3B color,
                       Node* parent, int particleCount, int zOrder) {
    ParticleSystem* system = engine::ParticleFireworks::createWithTotalParticles(particleCount);
    if (!system) {
        return;
    }
    useTextureFile(system, textureFile);
    // The timing and speed are those of fireExplosion, but the caller's colour is also the end
    // colour, so the particles do not darken as they age.
    applyBurst(system,
               {0.6f, 0.2f, 150.f, 30.f, 2000.f, 0.3f, particleCount, Color4F(color),
                Color4F(100.f, 0.f, 0.f, 0.f), Color4F(color), Color4F(10.f, 0.f, 0.f, 0.f)});
    system->setScale(1.f);
    placeAndAdd(system, point, parent, zOrder);
}

void ParticleFX::emitUIStars(Point point, engine::Color3B /*color*/, Node* parent, int zOrder) {
    ParticleSystem* system = engine::ParticleExplosion::create();
    if (!system) {
        return;
    }
    useTextureFile(system, "starParticle.png");
    // Ten stars per second for 10 seconds make about 100, far below the limit of 1000, so the rate
    // governs this effect and not the count. With a life of 2 seconds about 20 are alive at once,
    // and the last dies near second 12.
    applyBurst(system,
               {2.f, 0.f, 100.f, 0.f, 10.f, 10.f, 1000, kWhite, kNoVariance, kWhite, kNoVariance});
    placeAndAdd(system, point, parent, zOrder);
}

void ParticleFX::torch(Point point, Node* parent, int zOrder) {
    ParticleSystem* system = engine::ParticleFire::create();
    if (!system) {
        return;
    }
    // The torch bypasses applyBurst: it never finishes, so removal on finish would not help it,
    // and its colours and speed remain those of the fire preset.
    system->setDuration(ParticleSystem::DURATION_INFINITY);
    system->setPosVar(Point(5.f, 5.f));
    system->setAngleVar(5.f);
    system->setStartSize(25.f);
    system->setLife(1.5f);
    placeAndAdd(system, point, parent, zOrder);
}

ParticleSystem* ParticleFX::galaxy(Point /*point*/, Node* parent, int zOrder) {
    ParticleSystem* system = engine::ParticleGalaxy::create();
    // The caller gets the system even when there is no parent, and null when create failed.
    if (system && parent) {
        parent->addChild(system, zOrder);
    }
    return system;
}

void ParticleFX::fireGalaxy(Point /*point*/, Node* parent, int zOrder) {
    ParticleSystem* system = engine::ParticleGalaxy::create();
    if (!system) {
        return;
    }
    // Only the start colour changes, to opaque red; the end colour and the variances stay with the
    // preset.
    system->setStartColor(Color4F(1.f, 0.f, 0.f, 1.f));
    if (parent) {
        parent->addChild(system, zOrder);
    }
}
