// Intrusive reference counting and the per-frame autorelease pool.
#include "engine/base/Ref.h"

#include "engine/base/Log.h"

namespace engine {

Ref::~Ref() = default;

void Ref::retainedAfterDeath() {
    assertionFailed(sourceName(__FILE__), __LINE__,
                    "retain() on an object that is already destroyed");
}

void Ref::releasedTooOften() {
    assertionFailed(sourceName(__FILE__), __LINE__,
                    "release() without a matching reference: check retain/release pairs");
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

AutoreleasePool& AutoreleasePool::getInstance() {
    // Never destroyed: at process exit its objects stay reachable instead of being released
    // in whatever order static destructors happen to run.
    static AutoreleasePool* pool = new AutoreleasePool();
    return *pool;
}

void AutoreleasePool::addObject(Ref* object) {
    if (object) {
        objects_.push_back(object);
    }
}

void AutoreleasePool::drain() {
    // Swap first: a destructor that autoreleases adds to the fresh list, released next drain.
    std::vector<Ref*> batch;
    batch.swap(objects_);
    for (Ref* object : batch) {
        object->release();
    }
}

}  // namespace engine
