// ParticleFX: the game's particle effects. Each one creates an engine particle system, places
// it in the parent's coordinates, adds it at the z-order and forgets it; one-shot systems
// remove themselves when their last particle has died.
//
// Sections: effects from particle definition files; effects configured in code.
#pragma once

#include <string>

#include "engine/base/Types.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Node.h"

class ParticleFX {
  public:
    ParticleFX() = delete;

    // Reads the definition files of the effects a game shows (the catch, the medals, the
    // tally's burst) ahead, so the frame an effect starts in does not parse its file.
    static void preloadGameEffects();

    // --- Definition-file effects --------------------------------------------------------------
    // Loads the file, adds the system to the parent at the z-order, places it at the point and,
    // with applyScale, scales it by the square factor. The file decides everything else.
    static engine::ParticleSystem* addPlistParticleSystemToDelegate(const std::string& plistFile,
                                                                    engine::Point point,
                                                                    engine::Node* parent,
                                                                    int zOrder, bool applyScale);

    static engine::ParticleSystem* glitterParticles(engine::Point point, engine::Node* parent,
                                                    int zOrder, bool applyScale);
    static engine::ParticleSystem* uiElementStars(engine::Point point, engine::Node* parent,
                                                  int zOrder, bool applyScale);
    static engine::ParticleSystem* bombExplosion(engine::Point point, engine::Node* parent,
                                                 int zOrder, bool applyScale);
    static engine::ParticleSystem* fingerOfDoom(engine::Point point, engine::Node* parent,
                                                int zOrder, bool applyScale);
    static engine::ParticleSystem* timerSparks(engine::Point point, engine::Node* parent,
                                               int zOrder, bool applyScale);
    static engine::ParticleSystem* energyModified(engine::Point point, engine::Node* parent,
                                                  int zOrder, bool applyScale);
    static engine::ParticleSystem* currencyExplosion(engine::Point point, engine::Node* parent,
                                                     int zOrder, bool applyScale);
    static engine::ParticleSystem* blueTorch(engine::Point point, engine::Node* parent, int zOrder,
                                             bool applyScale);
    static engine::ParticleSystem* smokeCloud(engine::Point point, engine::Node* parent, int zOrder,
                                              bool applyScale);
    static engine::ParticleSystem* blueStarsUI(engine::Point point, engine::Node* parent,
                                               int zOrder, bool applyScale);
    static engine::ParticleSystem* fingerCaught(engine::Point point, engine::Node* parent,
                                                int zOrder, bool applyScale);
    static engine::ParticleSystem* newMedalPresentation(engine::Point point, engine::Node* parent,
                                                        int zOrder, bool applyScale);
    static engine::ParticleSystem* blackExplosion(engine::Point point, engine::Node* parent,
                                                  int zOrder, bool applyScale);

    // --- Code-configured effects --------------------------------------------------------------
    // burstOfStars and emitUIStars take a colour and ignore it: their stars are white.
    static void burstOfStars(const std::string& textureFile, engine::Point point,
                             engine::Color3B color, int particleCount, engine::Node* parent,
                             int zOrder);
    static void fireExplosion(engine::Point point, engine::Color3B color, engine::Node* parent,
                              int particleCount, int zOrder);
    static void flair(const std::string& textureFile, engine::Point point, engine::Color3B color,
                      engine::Node* parent, int particleCount, int zOrder);
    static void emitUIStars(engine::Point point, engine::Color3B color, engine::Node* parent,
                            int zOrder);
    // Burns until removed.
    static void torch(engine::Point point, engine::Node* parent, int zOrder);
    // The galaxies keep the preset's own position: the point is not applied.
    static engine::ParticleSystem* galaxy(engine::Point point, engine::Node* parent, int zOrder);
    static void fireGalaxy(engine::Point point, engine::Node* parent, int zOrder);
};
