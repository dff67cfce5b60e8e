// ParticleSystem: emission, simulation and drawing of gravity and radius emitters. Settings
// come from code (presets) or particle files (ParticleFile.cpp).
//
// Sections: helpers; creation; emission; simulation; drawing; settings.
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/base/PortableMath.h"
#include "engine/base/Random.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace engine {

// --- Helpers --------------------------------------------------------------------------------

namespace {

// Runs a particle emitter as a scene node. Once onEnter has scheduled it, each update() turns
// elapsed time into new particles, moves and ages the living ones, and schedules the node's
// removal when emission is over and the last particle is gone. addParticle makes the random
// choices at birth and stores start values with rates per second, so the simulation only adds rate
// times dt. Positions in particles_ are offsets from the emission point; draw() combines them with
// the node's transform according to positionType_, which must match what addParticle stored in
// start.
constexpr float kPi = 3.14159265358979f;

float radians(float degrees) {
    return degrees * kPi / 180.f;
}

// The engine's own generator: the game's lrand48 sequence stays untouched.
float randomMinus1To1() {
    return Random::engineGenerator().nextMinus1To1();
}

// varied(5, 2) lies between 3 and 7. A random number is drawn even when the variance is zero, so
// setting a variance to zero does not shift the sequence for later values.
float varied(float value, float variance) {
    return value + variance * randomMinus1To1();
}

float clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}

// The braces evaluate from left to right, so the random draws happen in the order r, g, b, a.
Color4F variedColor(const Color4F& base, const Color4F& variance) {
    return {clamp01(varied(base.r, variance.r)), clamp01(varied(base.g, variance.g)),
            clamp01(varied(base.b, variance.b)), clamp01(varied(base.a, variance.a))};
}

// The linear part of a transform (scale and rotation) applied to a vector.
Point applyLinear(const AffineTransform& t, const Point& v) {
    return {t.a * v.x + t.c * v.y, t.b * v.x + t.d * v.y};
}

// The clamp matters because colours drift unclamped during simulation: 1.01 would become 258 and
// wrap round to 2, turning a bright channel dark. Halves round up, so 0.5 gives 128.
uint8_t toByte(float unit) {
    return uint8_t(std::lround(clamp01(unit) * 255.f));
}

}  // namespace

// --- Creation -------------------------------------------------------------------------------

ParticleSystem* ParticleSystem::createWithTotalParticles(int numberOfParticles) {
    auto* system = new ParticleSystem();
    if (system->initWithTotalParticles(numberOfParticles)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

// A bad file still yields a node: an empty system that leaves its parent by itself.
ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* system = new ParticleSystem();
    // The result is deliberately not tested, as the node is returned either way.
    system->initWithFile(plistFile);
    system->autorelease();
    return system;
}

// Resets the run state and empties the pool, but leaves settings such as life, speed and texture
// as they are.
bool ParticleSystem::initWithTotalParticles(int numberOfParticles) {
    if (!Node::init()) {
        return false;
    }
    setTotalParticles(numberOfParticles);
    particles_.clear();
    active_ = true;
    elapsed_ = 0.f;
    emitCounter_ = 0.f;
    removalScheduled_ = false;
    positionType_ = PositionType::FREE;
    blend_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    return true;
}

// Meets every condition that update() checks before removal, so the node goes away on its first
// update after entering the scene, unless a removal is already scheduled.
void ParticleSystem::becomeEmpty() {
    totalParticles_ = 0;
    particles_.clear();
    emissionRate_ = 0.f;
    active_ = false;
    autoRemoveOnFinish_ = true;
}

// Gives back the reference taken in setTexture.
ParticleSystem::~ParticleSystem() {
    if (texture_) {
        texture_->release();
    }
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// --- Emission -------------------------------------------------------------------------------

void ParticleSystem::stopSystem() {
    // Only emission ends here; living particles keep moving and fading until their time runs out.
    active_ = false;
    // An endless system has a negative duration, so its elapsed time becomes 0 and not a negative
    // number.
    elapsed_ = std::max(duration_, 0.f);
    emitCounter_ = 0.f;
}

int ParticleSystem::getParticleCount() const {
    return int(particles_.size());
}

// Does not check the pool limit itself; update() does so before each call.
void ParticleSystem::addParticle() {
    Particle p;
    p.timeToLive = std::max(0.f, varied(life_, lifeVar_));
    // Turns a total change into a rate: alpha going from 1 to 0 over 4 seconds gives -0.25 per
    // second. A particle with no life gets zero rates, avoiding a division by zero, and is dropped
    // by the next updateParticles.
    const float perSecond = p.timeToLive > 0.f ? 1.f / p.timeToLive : 0.f;

    p.position = Point(varied(sourcePosition_.x, posVar_.x), varied(sourcePosition_.y, posVar_.y));

    Color4F start = variedColor(startColor_, startColorVar_);
    Color4F end = variedColor(endColor_, endColorVar_);
    p.color = start;
    p.deltaColor = {(end.r - start.r) * perSecond, (end.g - start.g) * perSecond,
                    (end.b - start.b) * perSecond, (end.a - start.a) * perSecond};

    float startSize = std::max(0.f, varied(startSize_, startSizeVar_));
    p.size = startSize;
    if (endSize_ != START_SIZE_EQUAL_TO_END_SIZE) {
        float endSize = std::max(0.f, varied(endSize_, endSizeVar_));
        p.deltaSize = (endSize - startSize) * perSecond;
    }

    float startSpin = varied(startSpin_, startSpinVar_);
    float endSpin = varied(endSpin_, endSpinVar_);
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * perSecond;

    // FREE records the node's world position at birth, so moving the node leaves old particles
    // behind. RELATIVE records its position within the parent, so particles follow the parent but
    // not the node's own moves. GROUPED stores nothing, because draw() uses the node's current
    // transform.
    switch (positionType_) {
        case PositionType::FREE:
            p.start = convertToWorldSpace(Point::ZERO);
            break;
        case PositionType::RELATIVE:
            p.start = position_;
            break;
        case PositionType::GROUPED:
            break;
    }

    // One random angle with two uses: the heading in gravity mode, the starting place on the
    // circle in radius mode.
    float direction = radians(varied(angle_, angleVar_));
    if (mode_ == Mode::GRAVITY) {
        float speed = varied(speed_, speedVar_);
        p.direction = Point(math::cos(direction), math::sin(direction)) * speed;
        p.radialAccel = varied(radialAccel_, radialAccelVar_);
        p.tangentialAccel = varied(tangentialAccel_, tangentialAccelVar_);
    } else {
        float startRadius = varied(startRadius_, startRadiusVar_);
        float endRadius = endRadius_ == START_RADIUS_EQUAL_TO_END_RADIUS
                              ? startRadius
                              : varied(endRadius_, endRadiusVar_);
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) * perSecond;
        p.angle = direction;
        // Holds radians per second despite its name, since updateParticles adds it to an angle in
        // radians.
        p.degreesPerSecond = radians(varied(rotatePerSecond_, rotatePerSecondVar_));
    }
    particles_.push_back(p);
}

// --- Simulation -----------------------------------------------------------------------------

void ParticleSystem::update(float dt) {
    // A NaN would stick in every position, an infinite step would leave emitCounter_ infinite, and
    // a negative one would lengthen lives.
    if (!std::isfinite(dt) || dt < 0.f) {
        dt = 0.f;
    }
    if (active_ && emissionRate_ > 0.f) {
        const float interval = 1.f / emissionRate_;
        // Time is saved up only while there is room, so a pool that was full for a while does not
        // release a burst when places come free.
        if (getParticleCount() < totalParticles_) {
            emitCounter_ += dt;
        }
        // The remainder carries over to the next frame. At 50 per second the interval is 0.02, so
        // a step of 0.05 makes two particles and keeps 0.01.
        while (getParticleCount() < totalParticles_ && emitCounter_ > interval) {
            addParticle();
            emitCounter_ -= interval;
        }
        // Counted after emission, so a burst shorter than one frame still gets its particles out
        // before the duration check stops it.
        elapsed_ += dt;
        // A negative duration (DURATION_INFINITY) emits until the system is removed.
        if (duration_ >= 0.f && duration_ < elapsed_) {
            stopSystem();
        }
    }
    updateParticles(dt);

    // The flag keeps later updates from scheduling the removal again before the callback has run.
    if (!active_ && particles_.empty() && autoRemoveOnFinish_ && !removalScheduled_) {
        removalScheduled_ = true;
        scheduleOnce(&ParticleSystem::removeWhenFinished, 0.f);
    }
}

// Dead particles are swapped with the last one and dropped, so the walk stays in bounds; a
// swapped-in particle is updated at the same index before the walk moves on.
void ParticleSystem::updateParticles(float dt) {
    std::size_t i = 0;
    while (i < particles_.size()) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.f) {
            // If p is already the last particle, the copy changes nothing and pop_back drops it. p
            // must not be used after the pop, hence the continue. Particle order, and with it
            // drawing order, is not kept.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (mode_ == Mode::GRAVITY) {
            // The unit vector from the emission point to the particle. At (3, 4) it is (0.6, 0.8),
            // and the tangent is (-0.8, 0.6), a quarter turn anticlockwise.
            Point radial = p.position.getNormalized();
            Point tangential = Point(-radial.y, radial.x) * p.tangentialAccel;
            Point acceleration = radial * p.radialAccel + tangential + gravity_;
            // Here direction is a velocity. It changes before the position does, so this frame's
            // acceleration already affects this frame's move.
            p.direction += acceleration * dt;
            p.position += p.direction * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // Worked out afresh from angle and radius, which overwrites the spread given at birth.
            // The minus signs put the particle opposite its angle: angle 0 with radius 10 is at
            // (-10, 0).
            p.position = Point(-math::cos(p.angle) * p.radius, -math::sin(p.angle) * p.radius);
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
}

// The system stays alive until the end of the frame (the pool holds it), so the scheduler
// that called us never sees it deleted.
void ParticleSystem::removeWhenFinished(float) {
    retain();
    autorelease();
    removeFromParentAndCleanup(true);
}

// --- Drawing --------------------------------------------------------------------------------

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& transform) {
    if (particles_.empty() || displayedOpacity_ == 0) {
        return;
    }
    // Where a particle's offset from its emission point is measured.
    AffineTransform parentWorld;
    AffineTransform relativeLinear;
    // These transforms are the same for all particles, so they are computed once before the loop,
    // and only for the mode that uses them.
    if (positionType_ == PositionType::RELATIVE) {
        parentWorld = parent_ ? parent_->getNodeToWorldTransform() : AffineTransform::IDENTITY;
        relativeLinear = getNodeToParentTransform();
    }
    const float tintR = displayedColor_.r / 255.f;
    const float tintG = displayedColor_.g / 255.f;
    const float tintB = displayedColor_.b / 255.f;
    const float tintA = displayedOpacity_ / 255.f;

    for (const Particle& p : particles_) {
        Point centre;
        switch (positionType_) {
            case PositionType::FREE:
                // The start point is already in world space, so only rotation and scale are
                // applied to the offset; translation would count the node's position twice.
                centre = p.start + applyLinear(transform, p.position);
                break;
            case PositionType::RELATIVE:
                centre = parentWorld.apply(p.start + applyLinear(relativeLinear, p.position));
                break;
            case PositionType::GROUPED:
                centre = transform.apply(p.position);
                break;
        }
        float half = p.size * 0.5f;
        // Rotation is clockwise in degrees; y points up.
        Point right(half, 0.f);
        Point up(0.f, half);
        if (p.rotation != 0.f) {
            // Negated because positive angles turn anticlockwise when y points up. At 90 degrees
            // the right edge vector becomes (0, -half), a clockwise quarter turn.
            float r = -radians(p.rotation);
            float c = math::cos(r);
            float s = math::sin(r);
            right = Point(half * c, half * s);
            up = Point(-half * s, half * c);
        }
        Point r = applyLinear(transform, right);
        Point u = applyLinear(transform, up);
        // Corners run bottom left, bottom right, top left, top right. Texture v is 1 at the
        // bottom, so the picture's first row ends up on top.
        QuadVertex corners[4] = {
            {centre - r - u, Point(0.f, 1.f)},
            {centre + r - u, Point(1.f, 1.f)},
            {centre - r + u, Point(0.f, 0.f)},
            {centre + r + u, Point(1.f, 0.f)},
        };
        Color4B color(toByte(p.color.r * tintR), toByte(p.color.g * tintG),
                      toByte(p.color.b * tintB), toByte(p.color.a * tintA));
        renderer.drawQuad(texture_, corners, color, blend_);
    }
}

void ParticleSystem::describe(NodeDescription& out) const {
    Node::describe(out);
    out.type = "ParticleSystem";
    out.image = sourceFile_;
}

// --- Settings -------------------------------------------------------------------------------

void ParticleSystem::setTotalParticles(int n) {
    // A request outside the range is brought to the nearest limit, without an error. Lowering the
    // limit below the number of living particles drops those at the end of the list at once.
    totalParticles_ = std::clamp(n, 0, MAX_TOTAL_PARTICLES);
    if (getParticleCount() > totalParticles_) {
        particles_.resize(std::size_t(totalParticles_));
    }
}

// Takes a reference of its own; null just clears the texture. The new texture is retained before
// the old one is released, so the old one's release cannot take the new one with it.
void ParticleSystem::setTexture(Texture2D* texture) {
    if (texture == texture_) {
        return;
    }
    if (texture) {
        texture->retain();
    }
    if (texture_) {
        texture_->release();
    }
    texture_ = texture;
}

void ParticleSystem::setBlendAdditive(bool additive) {
    blend_ = additive ? BlendFunc::ADDITIVE : BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

}  // namespace engine
