// Compositions: sequence, spawn, repeat and repeat forever.
//
// Every composition finishes a step with update(1) and stop() before it starts the next one,
// also when one frame jumps over several steps. A step may stop the composition that runs it
// (a function that removes the node, say): the composition keeps itself and its node alive for
// the rest of the call and bails out as soon as it sees it was stopped (its target cleared).
#include <cmath>

#include "engine/actions/Actions.h"

#include "actions/ActionsSupport.h"

namespace engine {

using actions_detail::autoreleased;

namespace {

// A sequence keeps -1 for "no step started"; every index taken below is 0 or more.
std::size_t stepIndex(int index) {
    return static_cast<std::size_t>(index);
}

std::vector<FiniteTimeAction*> withoutNulls(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> kept;
    kept.reserve(actions.size());
    for (FiniteTimeAction* action : actions) {
        if (action) {
            kept.push_back(action);
        }
    }
    return kept;
}

void retainAll(const std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* action : actions) {
        action->retain();
    }
}

void releaseAll(std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* action : actions) {
        action->release();
    }
    actions.clear();
}

std::vector<FiniteTimeAction*> cloneAll(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> clones;
    clones.reserve(actions.size());
    for (const FiniteTimeAction* action : actions) {
        clones.push_back(action->clone());
    }
    return clones;
}

}  // namespace

// --- Sequence -----------------------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* sequence = new Sequence();
    sequence->actions_ = withoutNulls(actions);
    retainAll(sequence->actions_);
    float end = 0.f;
    for (FiniteTimeAction* action : sequence->actions_) {
        end += action->getDuration();
        sequence->ends_.push_back(end);
    }
    sequence->initWithDuration(end);
    return autoreleased(sequence);
}

Sequence::~Sequence() {
    releaseAll(actions_);
}

Sequence* Sequence::clone() const {
    return create(cloneAll(actions_));
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = -1;  // steps start when the time reaches them
}

void Sequence::stop() {
    if (current_ >= 0) {
        actions_[stepIndex(current_)]->stop();
    }
    current_ = -1;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    if (actions_.empty() || !target_) {
        return;
    }
    RefPtr<Sequence> keepAlive(this);
    RefPtr<Node> keepTarget(target_);

    const int last = static_cast<int>(actions_.size()) - 1;
    const float now = t * duration_;
    // The step that holds `now`: the first whose end lies beyond it. A step ending exactly at
    // `now` is over, so zero-length steps there are passed (and run) on the way.
    int wanted = last;
    for (int i = 0; i < last; ++i) {
        if (now < ends_[stepIndex(i)]) {
            wanted = i;
            break;
        }
    }
    // Time never runs a finished step again: an ease that swings back stays in this step.
    wanted = std::max(wanted, current_);

    while (current_ < wanted) {
        if (current_ >= 0) {
            FiniteTimeAction* finished = actions_[stepIndex(current_)];
            finished->update(1.f);
            if (!target_) {
                return;
            }
            finished->stop();
        }
        ++current_;
        actions_[stepIndex(current_)]->startWithTarget(target_);
    }

    const float begin = current_ == 0 ? 0.f : ends_[stepIndex(current_ - 1)];
    const float length = ends_[stepIndex(current_)] - begin;
    float local = length > 0.f ? (now - begin) / length : 1.f;
    // Only the outer ends may overshoot, so an elastic or back ease shows on the first and
    // last steps; inner steps stay within their own [0, 1].
    if (current_ < last) {
        local = std::min(local, 1.f);
    }
    if (current_ > 0) {
        local = std::max(local, 0.f);
    }
    actions_[stepIndex(current_)]->update(local);
}

// --- Spawn --------------------------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* spawn = new Spawn();
    std::vector<FiniteTimeAction*> kept = withoutNulls(actions);
    float longest = 0.f;
    for (FiniteTimeAction* action : kept) {
        longest = std::max(longest, action->getDuration());
    }
    // Shorter actions wait out the rest of the spawn after they finish, so each one gets its
    // final update exactly once, when its own time is up.
    for (FiniteTimeAction*& action : kept) {
        float rest = longest - action->getDuration();
        if (rest > 0.f) {
            action = Sequence::create({action, DelayTime::create(rest)});
        }
    }
    spawn->actions_ = kept;
    retainAll(spawn->actions_);
    spawn->initWithDuration(longest);
    return autoreleased(spawn);
}

Spawn::~Spawn() {
    releaseAll(actions_);
}

Spawn* Spawn::clone() const {
    return create(cloneAll(actions_));
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (FiniteTimeAction* action : actions_) {
        action->startWithTarget(target);
    }
}

void Spawn::stop() {
    for (FiniteTimeAction* action : actions_) {
        action->stop();
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    if (!target_) {
        return;
    }
    RefPtr<Spawn> keepAlive(this);
    RefPtr<Node> keepTarget(target_);
    for (FiniteTimeAction* action : actions_) {
        action->update(t);
        if (!target_) {
            return;
        }
    }
}

// --- Repeat -------------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) {
        return nullptr;
    }
    auto* repeat = new Repeat();
    repeat->inner_ = action;
    action->retain();
    repeat->times_ = times;
    repeat->initWithDuration(action->getDuration() * static_cast<float>(times));
    return autoreleased(repeat);
}

Repeat::~Repeat() {
    if (inner_) {
        inner_->release();
    }
}

Repeat* Repeat::clone() const {
    return create(inner_->clone(), times_);
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    total_ = 0;
    innerRunning_ = times_ > 0;
    if (innerRunning_) {
        inner_->startWithTarget(target);
    }
}

void Repeat::stop() {
    if (innerRunning_) {
        inner_->stop();
    }
    innerRunning_ = false;
    ActionInterval::stop();
}

void Repeat::update(float t) {
    if (!target_ || !innerRunning_) {
        return;
    }
    RefPtr<Repeat> keepAlive(this);
    RefPtr<Node> keepTarget(target_);

    // Time in units of the inner action; double keeps large counts exact.
    const double now = static_cast<double>(t) * times_;
    while (total_ < times_ && now >= static_cast<double>(total_) + 1.0) {
        inner_->update(1.f);
        if (!target_) {
            return;
        }
        inner_->stop();
        ++total_;
        if (total_ == times_) {
            innerRunning_ = false;
            return;
        }
        inner_->startWithTarget(target_);
    }
    inner_->update(static_cast<float>(now - total_));
}

bool Repeat::isDone() const {
    return total_ >= times_;
}

// --- RepeatForever ------------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) {
        return nullptr;
    }
    auto* repeat = new RepeatForever();
    repeat->inner_ = action;
    action->retain();
    repeat->initWithDuration(action->getDuration());
    return autoreleased(repeat);
}

RepeatForever::~RepeatForever() {
    if (inner_) {
        inner_->release();
    }
}

RepeatForever* RepeatForever::clone() const {
    return create(inner_->clone());
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    if (!target_) {
        return;
    }
    RefPtr<RepeatForever> keepAlive(this);
    RefPtr<Node> keepTarget(target_);

    inner_->step(dt);
    // A long frame may finish several rounds; each one runs to its end (and its functions
    // run). Past a bound the rest is folded away so a huge delta cannot stall the frame.
    constexpr int kMaxRoundsPerStep = 64;
    const float length = inner_->getDuration();
    for (int round = 0; round < kMaxRoundsPerStep; ++round) {
        if (!target_ || !inner_->isDone() || !(length > 0.f)) {
            return;
        }
        float overshoot = inner_->getElapsed() - length;
        if (round == kMaxRoundsPerStep - 1) {
            overshoot = std::fmod(overshoot, length);
        }
        inner_->stop();
        inner_->startWithTarget(target_);
        inner_->step(0.f);  // the first step of a round is its start, t = 0
        if (!target_) {
            return;
        }
        inner_->step(overshoot);
    }
}

}  // namespace engine
