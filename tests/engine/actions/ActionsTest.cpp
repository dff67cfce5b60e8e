// Timed actions on a running node: timing, the leaf actions, compositions, tags, call-backs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;

// Every test gets a fresh director with one running scene and one node in it. The tests move time
// by hand through `frame`, so results depend on the steps given and not on a clock.
class ActionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Director* director = Director::getInstance();
        scene_ = Scene::create();
        director->runWithScene(scene_);
        // A frame of zero length lets the director take up the scene before the node and its
        // actions are added.
        director->mainLoop(0.f);
        node_ = Node::create();
        scene_->addChild(node_);
    }
    // Destroying the director keeps scenes and running actions from leaking into the next test.
    void TearDown() override { Director::destroyInstance(); }

    static void frame(float dt) { Director::getInstance()->mainLoop(dt); }
    // Runs the action and gives it its first step (t = 0): from here on, time counts.
    void start(Action* action) {
        node_->runAction(action);
        frame(kFrame);
    }
    std::size_t running() const { return node_->getNumberOfRunningActions(); }

    Scene* scene_ = nullptr;
    Node* node_ = nullptr;
};

}  // namespace

// --- Timing
// ---------------------------------------------------------------------------------------

TEST_F(ActionsTest, FirstStepIsTheStartThenTimeAddsUp) {
    start(MoveBy::create(1.f, Point(100.f, 0.f)));
    // The 1/60 s that `start` passes does not count. If it did, the next check would see about
    // 26.67 and not 25.
    EXPECT_FLOAT_EQ(node_->getPositionX(), 0.f);
    frame(0.25f);
    EXPECT_FLOAT_EQ(node_->getPositionX(), 25.f);
    frame(0.5f);
    EXPECT_FLOAT_EQ(node_->getPositionX(), 75.f);
    EXPECT_EQ(running(), 1u);
    frame(5.f);  // a long frame ends exactly at the destination
    EXPECT_FLOAT_EQ(node_->getPositionX(), 100.f);
    EXPECT_EQ(running(), 0u);
}

TEST_F(ActionsTest, ZeroDurationFinishesOnItsFirstStep) {
    start(MoveTo::create(0.f, Point(40.f, 50.f)));
    EXPECT_EQ(node_->getPosition(), Point(40.f, 50.f));
    EXPECT_EQ(running(), 0u);
}

TEST_F(ActionsTest, NegativeOrNanDurationMeansNoTime) {
    EXPECT_EQ(DelayTime::create(-1.f)->getDuration(), 0.f);
    // NaN needs its own case because it compares false with everything: a plain "less than zero"
    // test would let it through.
    EXPECT_EQ(DelayTime::create(std::nanf(""))->getDuration(), 0.f);
}

// --- Leaf actions
// ---------------------------------------------------------------------------------

namespace {

// One row of the table below. `prepare` sets the state to start from, `make` builds the action
// only when its case runs, and `probe` reads the affected values as a list, so one loop can
// compare one, two or three numbers.
struct LeafCase {
    const char* name;
    std::function<void(Node*)> prepare;
    std::function<Action*()> make;
    std::function<std::vector<float>(const Node*)> probe;
    std::vector<float> atHalf;
    std::vector<float> atEnd;
};

std::vector<float> position(const Node* n) {
    return {n->getPositionX(), n->getPositionY()};
}
std::vector<float> scale(const Node* n) {
    return {n->getScaleX(), n->getScaleY()};
}
std::vector<float> rotation(const Node* n) {
    return {n->getRotation()};
}
std::vector<float> opacity(const Node* n) {
    return {static_cast<float>(n->getOpacity())};
}
std::vector<float> color(const Node* n) {
    const Color3B& c = n->getColor();
    return {float(c.r), float(c.g), float(c.b)};
}

}  // namespace

TEST_F(ActionsTest, LeafActionsInterpolateFromTheNodesStateAtStart) {
    // Durations are 2 s, so `atHalf` is the state after 1 s. MoveTo goes from 10 to 110 and passes
    // 60. ScaleBy multiplies the starting scale: 2 becomes 2 x 3 = 6, with 4 on the way. RotateBy
    // ends at 370, not wrapped to 10. TintBy would reach -50 and 300 and is held at 0 and 255.
    const LeafCase cases[] = {
        {"MoveTo",
         [](Node* n) { n->setPosition(10.f, 20.f); },
         [] { return MoveTo::create(2.f, Point(110.f, -20.f)); },
         position,
         {60.f, 0.f},
         {110.f, -20.f}},
        {"MoveBy",
         [](Node* n) { n->setPosition(10.f, 20.f); },
         [] { return MoveBy::create(2.f, Point(-30.f, 40.f)); },
         position,
         {-5.f, 40.f},
         {-20.f, 60.f}},
        {"ScaleTo",
         [](Node* n) { n->setScale(1.f, 2.f); },
         [] { return ScaleTo::create(2.f, 3.f); },
         scale,
         {2.f, 2.5f},
         {3.f, 3.f}},
        {"ScaleTo x/y",
         [](Node* n) { n->setScale(1.f); },
         [] { return ScaleTo::create(2.f, 0.f, 5.f); },
         scale,
         {0.5f, 3.f},
         {0.f, 5.f}},
        {"ScaleBy",
         [](Node* n) { n->setScale(2.f, 4.f); },
         [] { return ScaleBy::create(2.f, 3.f); },
         scale,
         {4.f, 8.f},
         {6.f, 12.f}},
        {"RotateBy",
         [](Node* n) { n->setRotation(10.f); },
         [] { return RotateBy::create(2.f, 360.f); },
         rotation,
         {190.f},
         {370.f}},
        {"FadeTo",
         [](Node* n) { n->setOpacity(255); },
         [] { return FadeTo::create(2.f, 55); },
         opacity,
         {155.f},
         {55.f}},
        // 127.5 truncated.
        {"FadeIn",
         [](Node* n) { n->setOpacity(0); },
         [] { return FadeIn::create(2.f); },
         opacity,
         {127.f},
         {255.f}},
        {"FadeOut",
         [](Node* n) { n->setOpacity(255); },
         [] { return FadeOut::create(2.f); },
         opacity,
         {127.f},
         {0.f}},
        {"TintTo",
         [](Node* n) { n->setColor(Color3B::WHITE); },
         [] { return TintTo::create(2.f, 55, 155, 0); },
         color,
         {155.f, 205.f, 127.f},
         {55.f, 155.f, 0.f}},
        // Negative deltas darken; channels stop at 0 and 255.
        {"TintBy",
         [](Node* n) { n->setColor(Color3B(50, 200, 200)); },
         [] { return TintBy::create(2.f, -100, -100, 100); },
         color,
         {0.f, 150.f, 250.f},
         {0.f, 100.f, 255.f}},
    };
    for (const LeafCase& c : cases) {
        SCOPED_TRACE(c.name);
        node_->stopAllActions();
        // Must come before `start`, whose first step is where the action takes its starting values
        // from the node.
        c.prepare(node_);
        start(c.make());
        frame(1.f);
        std::vector<float> half = c.probe(node_);
        // Fatal, because the loop below indexes both lists by the size of the first.
        ASSERT_EQ(half.size(), c.atHalf.size());
        for (std::size_t i = 0; i < half.size(); ++i) {
            EXPECT_NEAR(half[i], c.atHalf[i], 1e-3f);
        }
        frame(1.f);
        // Compared exactly, unlike the halfway point: an action has to land on its final value
        // with no rounding left over.
        EXPECT_EQ(c.probe(node_), c.atEnd);
        EXPECT_EQ(running(), 0u);
    }
}

TEST_F(ActionsTest, MovesRunningTogetherAddUp) {
    // Both moves change the same position. This works only if each adds its own progress to where
    // the node is now; writing a position worked out from the start would wipe out the other's
    // share.
    node_->runAction(MoveBy::create(1.f, Point(100.f, 0.f)));
    node_->runAction(MoveBy::create(1.f, Point(0.f, 50.f)));
    frame(kFrame);
    frame(0.5f);
    EXPECT_EQ(node_->getPosition(), Point(50.f, 25.f));
    // A jump made by the game meanwhile is kept too.
    node_->setPosition(node_->getPosition() + Point(1000.f, 0.f));
    frame(0.5f);
    // 100 from the first move plus the jump of 1000, and 50 from the second.
    EXPECT_EQ(node_->getPosition(), Point(1100.f, 50.f));
}

TEST_F(ActionsTest, ShakeOfStackedMovesEndsWhereItBegan) {
    // Horizontal and vertical wobbles run together; the closing move-to brings both axes home.
    const Point home(200.f, 300.f);
    const float m = 12.f;
    node_->setPosition(home);
    // The horizontal steps add up to 6 - 12 + 12 = 6, so the node is off by 6 when the closing
    // move-to begins at 0.21 s.
    node_->runAction(Sequence::create(
        MoveBy::create(0.07f, Point(m / 2, 0.f)), MoveBy::create(0.07f, Point(-m, 0.f)),
        MoveBy::create(0.07f, Point(m, 0.f)), MoveTo::create(0.07f, home)));
    // The vertical steps add up to 6 - 12 + 12 - 12 = -6 and are over after 0.14 s. The move-to on
    // the other sequence starts later and therefore brings this axis home as well. Were the
    // vertical part to last longer, its remaining moves would push the node off again.
    node_->runAction(Sequence::create(
        MoveBy::create(0.035f, Point(0.f, m / 2)), MoveBy::create(0.035f, Point(0.f, -m)),
        MoveBy::create(0.035f, Point(0.f, m)), MoveBy::create(0.035f, Point(0.f, -m))));
    frame(kFrame);
    // Twenty frames are 0.33 s, past the 0.28 s of the longer sequence.
    for (int i = 0; i < 20; ++i) {
        frame(kFrame);
    }
    EXPECT_EQ(running(), 0u);
    EXPECT_NEAR(node_->getPositionX(), home.x, 1e-3f);
    EXPECT_NEAR(node_->getPositionY(), home.y, 1e-3f);
}

TEST_F(ActionsTest, RotateToTurnsTheShorterWay) {
    struct Case {
        float from, to, turn;
    };
    // `turn` is the signed way expected: 350 to 10 is +20 across the full turn, not -340. Half a
    // turn is a tie and goes the positive way, so 90 to -90 is +180.
    const Case cases[] = {
        {350.f, 10.f, 20.f},  {0.f, 345.f, -15.f}, {10.f, 350.f, -20.f},
        {15.f, 345.f, -30.f}, {-15.f, 15.f, 30.f}, {0.f, 180.f, 180.f},
        {90.f, -90.f, 180.f}, {720.f, 15.f, 15.f}, {30.f, 30.f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
        node_->stopAllActions();
        node_->setRotation(c.from);
        start(RotateTo::create(1.f, c.to));
        // `fmod` keeps the sign: 720 becomes 0, while -15 stays -15 and does not become 345.
        const float begin = std::fmod(c.from, 360.f);  // whole turns are dropped at the start
        frame(0.5f);
        EXPECT_NEAR(node_->getRotation(), begin + c.turn / 2.f, 1e-3f);
        frame(0.5f);
        EXPECT_NEAR(node_->getRotation(), begin + c.turn, 1e-3f);
        // The final angle need not equal the target as a number: 350 + 20 is 370 for a target of
        // 10. `remainder` takes out whole turns before comparing.
        EXPECT_NEAR(std::remainder(node_->getRotation() - c.to, 360.f), 0.f, 1e-3f);
    }
}

// --- Instant actions
// ------------------------------------------------------------------------------

TEST_F(ActionsTest, InstantActionsChangeTheNodeInOrder) {
    std::vector<std::string> seen;
    // Makes a new action on each call, as the sequence needs two separate ones. They write down
    // visibility and x at the moment they run, which is what proves the order.
    auto record = [&] {
        return CallFuncN::create([&](Node* n) {
            seen.push_back(std::string(n->isVisible() ? "shown" : "hidden") + " at " +
                           std::to_string(int(n->getPositionX())));
        });
    };
    // The sequence ends with the node leaving its scene, which may hold the last reference. This
    // one keeps the node readable for the checks and is given back at the end.
    node_->retain();
    start(Sequence::create(Hide::create(), record(), DelayTime::create(0.5f), Show::create(),
                           Place::create(Point(7.f, 8.f)), record(), RemoveSelf::create()));
    // Hide takes effect in the very first step, before any time has passed; the delay then holds
    // back the rest.
    EXPECT_FALSE(node_->isVisible());
    frame(0.5f);
    EXPECT_EQ(seen, (std::vector<std::string>{"hidden at 0", "shown at 7"}));
    EXPECT_EQ(node_->getParent(), nullptr);
    EXPECT_EQ(running(), 0u);
    node_->release();
}

TEST_F(ActionsTest, CallFuncRunsOncePerStart) {
    int calls = 0;
    start(CallFunc::create([&] { ++calls; }));
    frame(kFrame);
    EXPECT_EQ(calls, 1);
    start(Repeat::create(CallFunc::create([&] { ++calls; }), 3));
    // Instant actions take no time, so the three rounds of the repeat run within its first step: 1
    // + 3 = 4.
    EXPECT_EQ(calls, 4);
}

namespace {

// A node that remembers the arguments of its last call, so the test can compare the pointers it
// was given. `create` hands the new object to the autorelease pool, so a caller that needs it past
// the frame must retain it.
class Receiver : public Node {
  public:
    static Receiver* create() {
        auto* r = new Receiver();
        r->init();
        r->autorelease();
        return r;
    }
    void onCalled(Node* sender, void* data) {
        sender_ = sender;
        data_ = data;
    }
    Node* sender_ = nullptr;
    void* data_ = nullptr;
};

}  // namespace

TEST_F(ActionsTest, CallFuncNDCallsAMemberWithTheNodeAndDataAndKeepsItsTarget) {
    Receiver* receiver = Receiver::create();
    receiver->retain();
    frame(kFrame);  // only our reference is left
    int data = 0;
    // Taken after the pool has let go, so a rise in the count can only come from the action made
    // next.
    const unsigned before = receiver->getReferenceCount();
    Action* call = CallFuncND::create(receiver, &Receiver::onCalled, &data);
    EXPECT_GT(receiver->getReferenceCount(), before);  // held while the action lives
    start(call);
    EXPECT_EQ(receiver->sender_, node_);
    EXPECT_EQ(receiver->data_, &data);
    frame(kFrame);  // the finished action is gone, and so is its hold
    EXPECT_EQ(receiver->getReferenceCount(), before);
    receiver->release();
}

TEST_F(ActionsTest, FunctionThatRemovesItsNodeMidSequenceIsSafe) {
    // Only the scene holds the node: once removed, it dies when the frame's actions are done.
    start(Sequence::create(
        DelayTime::create(0.1f), CallFuncN::create([](Node* n) { n->removeFromParent(); }),
        MoveBy::create(0.f, Point(5.f, 0.f)), RemoveSelf::create(), CallFunc::create([] {})));
    frame(1.f);
    // The checks ask the scene and the manager and leave `node_` alone, since the node may be gone
    // by now.
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActions(), 0u);
    // One more frame, to bring out anything still stepping on the removed node.
    frame(kFrame);
}

// --- Sequences
// ------------------------------------------------------------------------------------

TEST_F(ActionsTest, SequenceHitsEachBoundary) {
    // The steps end at 0.1, 0.4, 1.4 and 1.6 s, and each frame below lands on one of these marks.
    // The step that ends there must show its final value, and the next must not have changed the
    // node yet.
    node_->setOpacity(255);
    node_->setScale(1.f);
    start(Sequence::create(FadeTo::create(0.1f, 0), ScaleTo::create(0.3f, 2.f),
                           DelayTime::create(1.f), ScaleTo::create(0.2f, 0.5f)));
    frame(0.1f);  // 0.1 s: fade over, scale untouched
    EXPECT_EQ(node_->getOpacity(), 0);
    EXPECT_FLOAT_EQ(node_->getScale(), 1.f);
    frame(0.3f);  // 0.4 s: first scale complete
    EXPECT_FLOAT_EQ(node_->getScale(), 2.f);
    frame(1.f);  // 1.4 s: the delay is over, the last scale has not begun
    EXPECT_FLOAT_EQ(node_->getScale(), 2.f);
    EXPECT_EQ(running(), 1u);
    frame(0.2f);  // 1.6 s: done
    EXPECT_FLOAT_EQ(node_->getScale(), 0.5f);
    EXPECT_EQ(running(), 0u);
}

TEST_F(ActionsTest, SequenceAtSixtyFramesASecond) {
    node_->setOpacity(255);
    node_->setScale(1.f);
    start(Sequence::create(FadeTo::create(0.1f, 0), ScaleTo::create(0.3f, 2.f),
                           DelayTime::create(1.f), ScaleTo::create(0.2f, 0.5f)));
    // The same sequence as above in small frames, where the sum of many 1/60 s steps no longer
    // hits the marks exactly. Hence the tolerances.
    auto frames = [](int n) {
        for (int i = 0; i < n; ++i) {
            frame(kFrame);
        }
    };
    frames(3);
    // Three frames are 0.05 s, half of the fade: 127.5, give or take one.
    EXPECT_NEAR(node_->getOpacity(), 127, 1);
    frames(3);  // 0.1 s
    EXPECT_EQ(node_->getOpacity(), 0);
    EXPECT_NEAR(node_->getScale(), 1.f, 1e-4f);
    frames(1);
    EXPECT_GT(node_->getScale(), 1.f);
    // 3 + 3 + 1 + 17 = 24 frames, which is 0.4 s.
    frames(17);  // 0.4 s
    EXPECT_NEAR(node_->getScale(), 2.f, 1e-4f);
    frames(60);  // 1.4 s
    EXPECT_NEAR(node_->getScale(), 2.f, 1e-4f);
    frames(2);
    EXPECT_LT(node_->getScale(), 2.f);
    frames(10);  // 1.6 s, give or take the rounding of the frame sum
    EXPECT_NEAR(node_->getScale(), 0.5f, 1e-3f);
    // A spare frame takes up the rounding, after which the end value must be exact and the
    // sequence gone.
    frames(1);
    EXPECT_FLOAT_EQ(node_->getScale(), 0.5f);
    EXPECT_EQ(running(), 0u);
}

TEST_F(ActionsTest, LongFrameDeliversEverySkippedStep) {
    std::vector<Point> seenAt;
    auto record = [&] {
        return CallFuncN::create([&](Node* n) { seenAt.push_back(n->getPosition()); });
    };
    // The steps end at 0.2, 0.5 and 0.6 s, with the last move running to 1.0 s. The third step is
    // a sequence inside the sequence, so skipped time has to be passed down to nested actions too.
    start(Sequence::create(MoveBy::create(0.2f, Point(10.f, 0.f)), record(),
                           MoveBy::create(0.3f, Point(0.f, 10.f)), record(),
                           Sequence::create(MoveTo::create(0.1f, Point(-5.f, -5.f)), record()),
                           MoveBy::create(0.4f, Point(1.f, 1.f))));
    frame(0.7f);  // past three steps at once, into the last one
    // Each recorder sees the node where the move before it ends, so skipped steps must be carried
    // to their end and in order, not merely dropped.
    EXPECT_EQ(seenAt, (std::vector<Point>{{10.f, 0.f}, {10.f, 10.f}, {-5.f, -5.f}}));
    frame(10.f);
    // The last move adds (1, 1) to the (-5, -5) left by the nested sequence.
    EXPECT_EQ(node_->getPosition(), Point(-4.f, -4.f));
    EXPECT_EQ(seenAt.size(), 3u);
}

TEST_F(ActionsTest, SequenceSkipsNullsAndAllowsOneStep) {
    // The list form accepts null entries anywhere, and they add nothing to the duration.
    Sequence* one = Sequence::create({nullptr, MoveBy::create(0.5f, Point(10.f, 0.f)), nullptr});
    EXPECT_FLOAT_EQ(one->getDuration(), 0.5f);
    start(one);
    frame(0.5f);
    EXPECT_FLOAT_EQ(node_->getPositionX(), 10.f);
    int calls = 0;
    start(Sequence::create(CallFunc::create([&] { ++calls; })));
    EXPECT_EQ(calls, 1);
    start(Sequence::create(std::vector<FiniteTimeAction*>{}));  // empty: a harmless no-op
    EXPECT_EQ(running(), 0u);
}

TEST_F(ActionsTest, CloneRunsIndependently) {
    Node* other = Node::create();
    scene_->addChild(other);
    Sequence* original =
        Sequence::create(MoveBy::create(1.f, Point(10.f, 0.f)), ScaleTo::create(1.f, 3.f));
    node_->runAction(original);
    // An action has a single target, so running the same one on a second node needs a copy.
    other->runAction(original->clone());
    frame(kFrame);
    frame(1.5f);
    EXPECT_EQ(node_->getPositionX(), other->getPositionX());
    // After 1.5 s the 1 s move is over and the scale is halfway from 1 to 3.
    EXPECT_FLOAT_EQ(other->getScale(), 2.f);
}

// --- Spawn and repeats
// ----------------------------------------------------------------------------

TEST_F(ActionsTest, SpawnLastsAsLongAsItsLongestAction) {
    Spawn* spawn =
        Spawn::create({MoveBy::create(0.2f, Point(20.f, 0.f)), nullptr, ScaleTo::create(1.f, 2.f)});
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1.f);
    start(spawn);
    frame(0.2f);
    EXPECT_FLOAT_EQ(node_->getPositionX(), 20.f);
    // One fifth of the way from 1 to 2: the longer action goes on at its own pace after the move
    // has ended.
    EXPECT_FLOAT_EQ(node_->getScale(), 1.2f);
    node_->setPositionX(0.f);  // the finished move no longer touches the node
    frame(0.4f);
    EXPECT_FLOAT_EQ(node_->getPositionX(), 0.f);
    frame(0.4f);
    EXPECT_FLOAT_EQ(node_->getScale(), 2.f);
    EXPECT_EQ(running(), 0u);
}

TEST_F(ActionsTest, RepeatRunsEachRoundToItsEnd) {
    int rounds = 0;
    // Builds a new sequence per call, while all of them count in the same `rounds`.
    auto round = [&] {
        return Sequence::create(MoveBy::create(0.25f, Point(10.f, 0.f)),
                                CallFunc::create([&] { ++rounds; }));
    };
    Repeat* repeat = Repeat::create(round(), 3);
    EXPECT_FLOAT_EQ(repeat->getDuration(), 0.75f);
    start(repeat);
    frame(0.3f);
    EXPECT_EQ(rounds, 1);
    // One whole round gives 10, and the 0.05 s left over is a fifth of the next: 10 + 2 = 12. Time
    // beyond a round's end is carried on and not lost.
    EXPECT_NEAR(node_->getPositionX(), 12.f, 1e-4f);
    frame(0.45f);
    EXPECT_EQ(rounds, 3);
    EXPECT_FLOAT_EQ(node_->getPositionX(), 30.f);
    EXPECT_EQ(running(), 0u);

    start(Repeat::create(round(), 3));  // all three rounds in one long frame
    frame(60.f);
    EXPECT_EQ(rounds, 6);
    // Starts from the 30 reached above and adds three rounds of 10; the rest of the 60 s has no
    // effect.
    EXPECT_FLOAT_EQ(node_->getPositionX(), 60.f);
}

TEST_F(ActionsTest, RepeatForeverOfASequenceKeepsGoing) {
    int rounds = 0;
    node_->setScale(1.f);
    start(RepeatForever::create(Sequence::create(ScaleTo::create(0.25f, 2.f),
                                                 ScaleTo::create(0.25f, 1.f),
                                                 CallFunc::create([&] { ++rounds; }))));
    for (int i = 0; i < 600; ++i)
        frame(kFrame);  // ten seconds
    // A round takes 0.5 s, so ten seconds hold 20. The tolerance allows for the frame sum falling
    // just short of the last boundary.
    EXPECT_NEAR(rounds, 20, 1);
    EXPECT_EQ(running(), 1u);
    const int before = rounds;
    frame(1.f);  // a long frame finishes two whole rounds, each with its call
    EXPECT_EQ(rounds - before, 2);
    // Wherever the long frame ends within a round, the scale stays between the two targets.
    EXPECT_GE(node_->getScale(), 1.f);
    EXPECT_LE(node_->getScale(), 2.f);
}

// --- Tags
// -----------------------------------------------------------------------------------------

TEST_F(ActionsTest, StoppingByTagLeavesTheOthersRunning) {
    Action* pulse = RepeatForever::create(
        Sequence::create(ScaleTo::create(0.5f, 2.f), ScaleTo::create(0.5f, 1.f)));
    pulse->setTag(153);
    Action* move = MoveBy::create(2.f, Point(100.f, 0.f));
    move->setTag(7);
    node_->runAction(pulse);
    node_->runAction(move);
    frame(kFrame);
    frame(0.25f);
    EXPECT_EQ(node_->getActionByTag(153), pulse);
    EXPECT_EQ(node_->getActionByTag(7), move);
    EXPECT_EQ(node_->getActionByTag(8), nullptr);

    node_->stopActionByTag(153);
    EXPECT_EQ(node_->getActionByTag(153), nullptr);
    // Kept so that the next frame can show the stopped action no longer changes the scale.
    const float scaleWhenStopped = node_->getScale();
    frame(0.5f);
    EXPECT_FLOAT_EQ(node_->getScale(), scaleWhenStopped);
    // The move has had 0.25 + 0.5 = 0.75 s of its 2 s: 37.5 of 100. Stopping the other action cost
    // it no time.
    EXPECT_FLOAT_EQ(node_->getPositionX(), 37.5f);
    EXPECT_EQ(running(), 1u);
}
