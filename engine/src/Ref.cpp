// Intrusive reference counting and the per-frame autorelease pool.
#include "engine/Ref.h"

#include <algorithm>

#include "engine/Log.h"

namespace engine {

Ref::~Ref() = default;

void Ref::retain() {
    ENGINE_ASSERT(referenceCount_ > 0, "retain() on an object that is already destroyed");
    ++referenceCount_;
}

void Ref::release() {
    ENGINE_ASSERT(referenceCount_ > 0,
                  "release() without a matching reference: check retain/release pairs");
    if (--referenceCount_ == 0) {
        delete this;
    }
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

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace engine
