// Sprite frames and the sprite-frame cache loaded from sprite-sheet property lists.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Texture2D;

class SpriteFrame : public Ref {
public:
    // rect: pixels in the texture as stored (a rotated frame is stored turned 90° clockwise,
    // so its rect is height x width). offset: the trimmed picture's centre offset from the
    // source picture's centre. originalSize: the untrimmed size.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated,
                               const Point& offset, const Size& originalSize);
    static SpriteFrame* createWithTexture(Texture2D* texture);
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return texture_; }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Point& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }
    // Name it was registered under, "" for anonymous frames.
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }

private:
    SpriteFrame() = default;
    Texture2D* texture_ = nullptr;  // retained
    Rect rect_;
    bool rotated_ = false;
    Point offset_;
    Size originalSize_;
    std::string name_;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // Loads a sheet's frames (once per file). A missing or invalid sheet is reported on
    // standard error and adds nothing; returns whether frames were added.
    bool addSpriteFramesWithFile(const std::string& plistFile);
    bool isSpriteFramesWithFileLoaded(const std::string& plistFile) const;
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null (reported once per name) when absent.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrames();

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache();
    std::unordered_map<std::string, SpriteFrame*> frames_;  // retained
    std::vector<std::string> loadedFiles_;
};

}  // namespace engine
