// Particle systems: gravity and radius emitters configured in code or from particle
// property-list files (every standard emitter key; texture by file name or embedded
// gzip+base64 PNG data). Particles draw from the engine's own random generator, never lrand48.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class PlistValue;
class Texture2D;

class ParticleSystem : public Node {
  public:
    enum class Mode { GRAVITY = 0, RADIUS = 1 };
    enum class PositionType { FREE, RELATIVE, GROUPED };
    static constexpr float DURATION_INFINITY = -1.f;
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.f;
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1.f;
    // No system holds more particles than this (files asking for more are rejected).
    static constexpr int MAX_TOTAL_PARTICLES = 10000;

    // Missing or invalid file: one line on standard error and an empty system that removes
    // itself (never a crash).
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithTotalParticles(int numberOfParticles);
    bool initWithFile(const std::string& plistFile);
    // Reads and keeps a particle file's settings now, so that a system made from it later
    // costs its frame no parsing. Problems are reported when a system is made from it.
    static void preloadFile(const std::string& plistFile);
    virtual bool initWithTotalParticles(int numberOfParticles);
    ~ParticleSystem() override;

    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& transform) override;
    void describe(NodeDescription& out) const override;
    void onEnter() override;

    void stopSystem();
    bool isActive() const { return active_; }
    int getParticleCount() const;

    // Settings (names as in particle files).
    void setTotalParticles(int n);
    int getTotalParticles() const { return totalParticles_; }
    void setDuration(float d) { duration_ = d; }
    float getDuration() const { return duration_; }
    void setEmitterMode(Mode m) { mode_ = m; }
    Mode getEmitterMode() const { return mode_; }
    void setPositionType(PositionType t) { positionType_ = t; }
    void setPosVar(const Point& v) { posVar_ = v; }
    const Point& getPosVar() const { return posVar_; }
    void setLife(float v) { life_ = v; }
    float getLife() const { return life_; }
    void setLifeVar(float v) { lifeVar_ = v; }
    float getLifeVar() const { return lifeVar_; }
    void setAngle(float v) { angle_ = v; }
    float getAngle() const { return angle_; }
    void setAngleVar(float v) { angleVar_ = v; }
    float getAngleVar() const { return angleVar_; }
    void setStartSize(float v) { startSize_ = v; }
    float getStartSize() const { return startSize_; }
    void setStartSizeVar(float v) { startSizeVar_ = v; }
    void setEndSize(float v) { endSize_ = v; }
    float getEndSize() const { return endSize_; }
    void setEndSizeVar(float v) { endSizeVar_ = v; }
    void setStartSpin(float v) { startSpin_ = v; }
    void setStartSpinVar(float v) { startSpinVar_ = v; }
    void setEndSpin(float v) { endSpin_ = v; }
    void setEndSpinVar(float v) { endSpinVar_ = v; }
    void setStartColor(const Color4F& c) { startColor_ = c; }
    const Color4F& getStartColor() const { return startColor_; }
    void setStartColorVar(const Color4F& c) { startColorVar_ = c; }
    const Color4F& getStartColorVar() const { return startColorVar_; }
    void setEndColor(const Color4F& c) { endColor_ = c; }
    const Color4F& getEndColor() const { return endColor_; }
    void setEndColorVar(const Color4F& c) { endColorVar_ = c; }
    const Color4F& getEndColorVar() const { return endColorVar_; }
    void setEmissionRate(float v) { emissionRate_ = v; }
    float getEmissionRate() const { return emissionRate_; }
    // Gravity mode.
    void setGravity(const Point& g) { gravity_ = g; }
    const Point& getGravity() const { return gravity_; }
    void setSpeed(float v) { speed_ = v; }
    float getSpeed() const { return speed_; }
    void setSpeedVar(float v) { speedVar_ = v; }
    float getSpeedVar() const { return speedVar_; }
    void setRadialAccel(float v) { radialAccel_ = v; }
    void setRadialAccelVar(float v) { radialAccelVar_ = v; }
    void setTangentialAccel(float v) { tangentialAccel_ = v; }
    void setTangentialAccelVar(float v) { tangentialAccelVar_ = v; }
    // Radius mode.
    void setStartRadius(float v) { startRadius_ = v; }
    void setStartRadiusVar(float v) { startRadiusVar_ = v; }
    void setEndRadius(float v) { endRadius_ = v; }
    void setEndRadiusVar(float v) { endRadiusVar_ = v; }
    void setRotatePerSecond(float v) { rotatePerSecond_ = v; }
    void setRotatePerSecondVar(float v) { rotatePerSecondVar_ = v; }

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    void setBlendFunc(const BlendFunc& b) { blend_ = b; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    void setBlendAdditive(bool additive);
    // Removed from the parent (with clean-up) once finished and its last particle has died.
    void setAutoRemoveOnFinish(bool remove) { autoRemoveOnFinish_ = remove; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    const std::string& getSourceFile() const { return sourceFile_; }

  protected:
    ParticleSystem() = default;
    void addParticle();
    void updateParticles(float dt);
    // One-shot timer: leaves the parent once finished (never from inside the particle walk).
    void removeWhenFinished(float dt);
    // Puts the system into the finished, empty state a bad file leaves it in.
    void becomeEmpty();
    // Reads the emitter settings of a particle file; false (with one line on standard error)
    // when a value is missing, malformed or out of range.
    bool applyFileSettings(const PlistValue& settings, const std::string& resolvedPath);
    // texturePath: the picture file found last time for this particle file, tried first and
    // updated.
    void loadFileTexture(const PlistValue& settings, const std::string& resolvedPath,
                         std::string& texturePath);

    struct Particle {
        Point position, start, direction;
        Color4F color, deltaColor;
        float size = 0.f, deltaSize = 0.f, rotation = 0.f, deltaRotation = 0.f;
        float timeToLive = 0.f;
        float radialAccel = 0.f, tangentialAccel = 0.f;
        float angle = 0.f, degreesPerSecond = 0.f, radius = 0.f, deltaRadius = 0.f;
    };
    std::vector<Particle> particles_;
    int totalParticles_ = 0;
    float duration_ = DURATION_INFINITY;
    float elapsed_ = 0.f;
    float emitCounter_ = 0.f;
    bool active_ = true;
    Mode mode_ = Mode::GRAVITY;
    PositionType positionType_ = PositionType::FREE;
    Point sourcePosition_;
    Point posVar_;
    float life_ = 1.f, lifeVar_ = 0.f;
    float angle_ = 90.f, angleVar_ = 0.f;
    float startSize_ = 10.f, startSizeVar_ = 0.f, endSize_ = START_SIZE_EQUAL_TO_END_SIZE,
          endSizeVar_ = 0.f;
    float startSpin_ = 0.f, startSpinVar_ = 0.f, endSpin_ = 0.f, endSpinVar_ = 0.f;
    Color4F startColor_, startColorVar_{0, 0, 0, 0}, endColor_, endColorVar_{0, 0, 0, 0};
    float emissionRate_ = 0.f;
    Point gravity_;
    float speed_ = 0.f, speedVar_ = 0.f, radialAccel_ = 0.f, radialAccelVar_ = 0.f,
          tangentialAccel_ = 0.f, tangentialAccelVar_ = 0.f;
    float startRadius_ = 0.f, startRadiusVar_ = 0.f, endRadius_ = 0.f, endRadiusVar_ = 0.f,
          rotatePerSecond_ = 0.f, rotatePerSecondVar_ = 0.f;
    Texture2D* texture_ = nullptr;  // retained
    BlendFunc blend_;
    bool autoRemoveOnFinish_ = false;
    bool removalScheduled_ = false;
    std::string sourceFile_;
};

// The standard presets; each draws the engine's built-in soft round particle.
class ParticleExplosion : public ParticleSystem {
  public:
    static ParticleExplosion* create();
    static ParticleExplosion* createWithTotalParticles(int n);
    bool initWithTotalParticles(int n) override;
};
class ParticleSun : public ParticleSystem {
  public:
    static ParticleSun* create();
    static ParticleSun* createWithTotalParticles(int n);
    bool initWithTotalParticles(int n) override;
};
class ParticleFireworks : public ParticleSystem {
  public:
    static ParticleFireworks* create();
    static ParticleFireworks* createWithTotalParticles(int n);
    bool initWithTotalParticles(int n) override;
};
class ParticleFire : public ParticleSystem {
  public:
    static ParticleFire* create();
    static ParticleFire* createWithTotalParticles(int n);
    bool initWithTotalParticles(int n) override;
};
class ParticleGalaxy : public ParticleSystem {
  public:
    static ParticleGalaxy* create();
    static ParticleGalaxy* createWithTotalParticles(int n);
    bool initWithTotalParticles(int n) override;
};

}  // namespace engine
