// ParticleFX: the definition-file effects, the settings of the effects configured in code and
// which of them remove themselves.
#include "ParticleFX.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ScaleManager.h"
#include "engine/director/Director.h"
#include "engine/render/Texture2D.h"
#include "support/UIToolkitFixture.h"

namespace {

using engine::Color4F;
using engine::ParticleSystem;
using engine::Point;

using FileEffect = ParticleSystem* (*)(Point, engine::Node*, int, bool);

// These tests call ParticleFX's effect functions with a new parent node and read the settings of
// the particle system that turns up under it. Effects loaded from definition files are checked
// against the fixture's file list, those configured in code against literal values. A few tests
// also step frames, to see that a burst leaves its parent once it is spent while the torch keeps
// burning. The system is often fetched through the parent, which works only while the effect is
// that parent's sole child.
class ParticleFXTest : public uitest::UIToolkitFixture {
  protected:
    engine::Node* parent() {
        engine::Node* n = engine::Node::create();
        scene()->addChild(n);
        return n;
    }
    // Gives null when there are no children, when there are several, or when the only one is not a
    // particle system, so callers assert on the result before using it.
    static ParticleSystem* onlySystemIn(engine::Node* parent) {
        if (parent->getChildrenCount() != 1) {
            return nullptr;
        }
        return dynamic_cast<ParticleSystem*>(parent->getChildren().front());
    }
};

::testing::AssertionResult sameColor(const Color4F& actual, const Color4F& expected) {
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    // A plain bool would make EXPECT_TRUE report only that it was false; this result adds the four
    // components actually found.
    return ::testing::AssertionFailure()
           << "(" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a << ")";
}

TEST_F(ParticleFXTest, EachFileEffectLoadsItsOwnDefinitionFile) {
    // Paired with particleFileNames() by index, so the two lists must keep the same order: a new
    // effect needs its file name at the same place.
    const FileEffect effects[] = {&ParticleFX::glitterParticles,  &ParticleFX::uiElementStars,
                                  &ParticleFX::bombExplosion,     &ParticleFX::fingerOfDoom,
                                  &ParticleFX::timerSparks,       &ParticleFX::energyModified,
                                  &ParticleFX::currencyExplosion, &ParticleFX::blueTorch,
                                  &ParticleFX::smokeCloud,        &ParticleFX::blueStarsUI,
                                  &ParticleFX::fingerCaught,      &ParticleFX::newMedalPresentation,
                                  &ParticleFX::blackExplosion};
    const auto& files = particleFileNames();
    // Stops the test before the loop if the lengths differ, since the loop runs to the file count
    // and would read past the end of a shorter effects array.
    ASSERT_EQ(std::size(effects), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        // A new parent for each effect keeps earlier systems out of the parent check.
        engine::Node* p = parent();
        ParticleSystem* system = effects[i](Point(40.f, 50.f), p, 7, false);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->getSourceFile(), files[i]);
        EXPECT_EQ(system->getTotalParticles(), 30) << "read from the file";
        EXPECT_EQ(system->getParent(), p);
        EXPECT_EQ(system->getLocalZOrder(), 7);
        EXPECT_EQ(system->getPosition(), Point(40.f, 50.f));
        // With the last argument false the scale stays at 1; the next test covers true.
        EXPECT_EQ(system->getScale(), 1.f);
    }
}

TEST_F(ParticleFXTest, AFileEffectTakesTheSquareScaleWhenAsked) {
    ParticleSystem* system = ParticleFX::fingerCaught(Point(1.f, 2.f), parent(), 0, true);
    // Both axes are compared with the width alone, as the square scale is meant to keep the
    // effect's proportions.
    const float square = ScaleManager::getInstance()->getSquareScale().width;
    EXPECT_FLOAT_EQ(system->getScaleX(), square);
    EXPECT_FLOAT_EQ(system->getScaleY(), square);
}

TEST_F(ParticleFXTest, TheFireExplosionIsASunBurstThatRemovesItself) {
    engine::Node* p = parent();
    // The 20 is the particle total and the 3 the z-order, both checked below.
    ParticleFX::fireExplosion(Point(50.f, 30.f), engine::Color3B(255, 0, 0), p, 20, 3);
    ParticleSystem* system = onlySystemIn(p);
    ASSERT_NE(system, nullptr);
    EXPECT_NE(dynamic_cast<engine::ParticleSun*>(system), nullptr);
    EXPECT_EQ(system->getTotalParticles(), 20);
    EXPECT_EQ(system->getLocalZOrder(), 3);
    EXPECT_EQ(system->getPosition(), Point(50.f, 30.f));
    EXPECT_FLOAT_EQ(system->getLife(), 0.6f);
    EXPECT_FLOAT_EQ(system->getLifeVar(), 0.2f);
    EXPECT_FLOAT_EQ(system->getSpeed(), 150.f);
    EXPECT_FLOAT_EQ(system->getSpeedVar(), 30.f);
    // At 2000 a second the total of 20 is reached after 0.01 s, so the effect appears as one burst
    // although emission is set to last 0.3 s.
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 2000.f);
    EXPECT_FLOAT_EQ(system->getDuration(), 0.3f);
    // The byte colour becomes floats from 0 to 1 with full alpha: 255, 0, 0 turns into 1, 0, 0, 1.
    EXPECT_TRUE(sameColor(system->getStartColor(), Color4F(1.f, 0.f, 0.f, 1.f)));
    EXPECT_TRUE(sameColor(system->getStartColorVar(), Color4F(100.f, 0.5f, 0.2f, 0.1f)));
    EXPECT_TRUE(sameColor(system->getEndColor(), Color4F(0.f, 0.f, 0.f, 1.f)));
    EXPECT_TRUE(sameColor(system->getEndColorVar(), Color4F(10.f, 0.f, 0.f, 1.f)));
    EXPECT_TRUE(system->isAutoRemoveOnFinish());

    // About 0.15 s in, which is less than the shortest life of 0.4 s (0.6 less 0.2), so particles
    // must still be alive.
    stepFrames(10);
    EXPECT_GT(system->getParticleCount(), 0);
    stepFrames(120);  // 0.3 s of emission and at most 0.8 s of life
    // Asks the parent and not the system, because the system may have been destroyed when it was
    // removed.
    EXPECT_EQ(p->getChildrenCount(), 0u);
}

TEST_F(ParticleFXTest, TheOtherBurstsFollowTheirSettings) {
    // One row per effect. The callable hides the different parameter lists, so the loop can treat
    // the effects alike; the remaining fields are the values expected afterwards.
    struct Case {
        const char* name;
        std::function<void(engine::Node*)> make;
        // The preset class the effect must be built on, compared exactly.
        const std::type_info& preset;
        float life, lifeVar, speed, speedVar, rate, duration;
        int total;
        Color4F start, startVar, end, endVar;
    };
    const engine::Color3B blue(0, 0, 255);
    const Color4F white(1.f, 1.f, 1.f, 1.f);
    const Color4F none(0.f, 0.f, 0.f, 0.f);
    // The callables capture the locals above by reference, which holds because they are called
    // before this test returns.
    const Case cases[] = {
        {"burstOfStars",
         [&](engine::Node* p) {
             // The count comes before the parent here, while flair takes the parent first. The
             // start and end colours expected for this effect are white, whatever colour is
             // passed.
             ParticleFX::burstOfStars("uiTestParticle.png", Point(5.f, 6.f), blue, 12, p, 1);
         },
         typeid(engine::ParticleExplosion), 0.37f, 0.f, 100.f, 0.f, 10000.f, 0.5f, 12, white, none,
         white, none},
        {"flair",
         [&](engine::Node* p) {
             // Unlike the star effects, flair does use the colour: blue arrives as 0, 0, 1, 1 at
             // both start and end.
             ParticleFX::flair("uiTestParticle.png", Point(5.f, 6.f), blue, p, 40, 1);
         },
         typeid(engine::ParticleFireworks), 0.6f, 0.2f, 150.f, 30.f, 2000.f, 0.3f, 40,
         Color4F(0.f, 0.f, 1.f, 1.f), Color4F(100.f, 0.f, 0.f, 0.f), Color4F(0.f, 0.f, 1.f, 1.f),
         Color4F(10.f, 0.f, 0.f, 0.f)},
        {"emitUIStars",
         [&](engine::Node* p) { ParticleFX::emitUIStars(Point(5.f, 6.f), blue, p, 1); },
         typeid(engine::ParticleExplosion), 2.f, 0.f, 100.f, 0.f, 10.f, 10.f, 1000, white, none,
         white, none},
    };
    // The same checks serve each row, and the trace adds the effect's name to a failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // onlySystemIn needs a parent with a single child, so the rows cannot share one.
        engine::Node* p = parent();
        c.make(p);
        ParticleSystem* system = onlySystemIn(p);
        ASSERT_NE(system, nullptr);
        // Stricter than a dynamic_cast: a class derived from the preset would not pass.
        EXPECT_EQ(typeid(*system), c.preset);
        EXPECT_EQ(system->getPosition(), Point(5.f, 6.f));
        EXPECT_EQ(system->getLocalZOrder(), 1);
        EXPECT_FLOAT_EQ(system->getLife(), c.life);
        EXPECT_FLOAT_EQ(system->getLifeVar(), c.lifeVar);
        EXPECT_FLOAT_EQ(system->getSpeed(), c.speed);
        EXPECT_FLOAT_EQ(system->getSpeedVar(), c.speedVar);
        EXPECT_FLOAT_EQ(system->getEmissionRate(), c.rate);
        EXPECT_FLOAT_EQ(system->getDuration(), c.duration);
        // For the first two effects this is the count passed in. emitUIStars takes none and
        // expects 1000, far above the 100 that a rate of 10 a second over 10 s can emit.
        EXPECT_EQ(system->getTotalParticles(), c.total);
        EXPECT_TRUE(sameColor(system->getStartColor(), c.start));
        EXPECT_TRUE(sameColor(system->getStartColorVar(), c.startVar));
        EXPECT_TRUE(sameColor(system->getEndColor(), c.end));
        EXPECT_TRUE(sameColor(system->getEndColorVar(), c.endVar));
        // The parent is not told when a burst ends, so this flag is what clears the spent system
        // away.
        EXPECT_TRUE(system->isAutoRemoveOnFinish());
        EXPECT_EQ(system->getScale(), 1.f);
    }
}

TEST_F(ParticleFXTest, BurstTexturesComeFromTheTextureCache) {
    engine::Node* p = parent();
    ParticleFX::burstOfStars("uiTestParticle.png", Point(), engine::Color3B::WHITE, 5, p, 0);
    ParticleSystem* system = onlySystemIn(p);
    ASSERT_NE(system, nullptr);
    // Compares pointers: the system must use the very texture cached under the file name, not a
    // second copy loaded for it.
    EXPECT_EQ(system->getTexture(),
              engine::TextureCache::getInstance()->getTextureForKey("uiTestParticle.png"));
}

TEST_F(ParticleFXTest, TheTorchBurnsUntilItsParentGoes) {
    engine::Node* p = parent();
    ParticleFX::torch(Point(70.f, 80.f), p, 2);
    ParticleSystem* system = onlySystemIn(p);
    // The cast also yields null for a null system, so this one assertion covers a missing effect
    // and a wrong type.
    ASSERT_NE(dynamic_cast<engine::ParticleFire*>(system), nullptr);
    // The special duration that keeps the emitter from stopping by itself.
    EXPECT_EQ(system->getDuration(), ParticleSystem::DURATION_INFINITY);
    EXPECT_EQ(system->getPosition(), Point(70.f, 80.f));
    EXPECT_EQ(system->getPosVar(), Point(5.f, 5.f));
    EXPECT_FLOAT_EQ(system->getAngleVar(), 5.f);
    EXPECT_FLOAT_EQ(system->getStartSize(), 25.f);
    EXPECT_FLOAT_EQ(system->getLife(), 1.5f);
    // 300 frames of 1/30 s are 10 s, more than six times the 1.5 s life, so a torch that merely
    // had particles left over would have died out by now.
    stepFrames(300, 1.f / 30.f);
    EXPECT_EQ(system->getParent(), p);
    // Being attached is not enough: the system must still be emitting.
    EXPECT_TRUE(system->isActive());
}

TEST_F(ParticleFXTest, GalaxiesKeepThePresetsPosition) {
    engine::Node* p = parent();
    // The point passed in is expected to have no effect on where the galaxy sits.
    ParticleSystem* galaxy = ParticleFX::galaxy(Point(1.f, 1.f), p, 4);
    ASSERT_NE(galaxy, nullptr);
    EXPECT_EQ(galaxy->getParent(), p);
    EXPECT_EQ(galaxy->getLocalZOrder(), 4);
    // A newly created preset supplies the expected position, so the test does not depend on its
    // actual numbers.
    const Point presetPosition = engine::ParticleGalaxy::create()->getPosition();
    EXPECT_EQ(galaxy->getPosition(), presetPosition);
    // Without this, a preset that happened to sit at 1, 1 would let the check above pass even if
    // the argument were used.
    EXPECT_NE(galaxy->getPosition(), Point(1.f, 1.f));

    // A second parent, because the first already holds a galaxy and onlySystemIn would return
    // null.
    engine::Node* q = parent();
    ParticleFX::fireGalaxy(Point(1.f, 1.f), q, 4);
    ParticleSystem* fire = onlySystemIn(q);
    ASSERT_NE(dynamic_cast<engine::ParticleGalaxy*>(fire), nullptr);
    EXPECT_EQ(fire->getPosition(), presetPosition);
    // The fire variant keeps the preset's position too; what is checked as its own is the opaque
    // red start colour.
    EXPECT_TRUE(sameColor(fire->getStartColor(), Color4F(1.f, 0.f, 0.f, 1.f)));
}

}  // namespace
