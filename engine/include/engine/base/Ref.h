// Intrusive reference counting and the autorelease pool drained at the end of every frame.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

namespace testing {
struct Peek;
}

// Objects start with one reference owned by their creator. create() factories hand that
// reference to the current pool (autorelease), so an object nobody retains dies at frame end.
class Ref {
  public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    // Inline: guards retain and release a few times per action step.
    void retain() {
        if (referenceCount_ == 0) [[unlikely]] {
            retainedAfterDeath();
        }
        ++referenceCount_;
    }
    void release() {
        if (referenceCount_ == 0) [[unlikely]] {
            releasedTooOften();
        }
        if (--referenceCount_ == 0) {
            delete this;
        }
    }
    Ref* autorelease();
    unsigned getReferenceCount() const { return referenceCount_; }

  protected:
    Ref() = default;

  private:
    [[noreturn]] static void retainedAfterDeath();
    [[noreturn]] static void releasedTooOften();
    unsigned referenceCount_ = 1;
};

class AutoreleasePool {
  public:
    static AutoreleasePool& getInstance();

    void addObject(Ref* object);
    // Releases every object added so far; objects added while draining wait for the next drain.
    void drain();
    std::size_t size() const { return objects_.size(); }

  private:
    friend struct testing::Peek;

    std::vector<Ref*> objects_;
};

// Keeps a Ref alive for the life of a scope (for example while a handler runs).
template <class T>
class RefPtr {
  public:
    RefPtr() = default;
    explicit RefPtr(T* object) : object_(object) {
        if (object_)
            object_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.object_) {}
    RefPtr(RefPtr&& o) noexcept : object_(std::exchange(o.object_, nullptr)) {}
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(object_, o.object_);
        return *this;
    }
    ~RefPtr() {
        if (object_)
            object_->release();
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    void reset(T* object = nullptr) { *this = RefPtr(object); }

  private:
    T* object_ = nullptr;
};

// The factory pattern every node uses: new, init, autorelease; delete and null on failure.
template <class T, class... Args>
T* createAndInit(Args&&... args) {
    T* object = new T();
    if (object->init(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

}  // namespace engine
