// Sprite frames and the sprite-frame cache loaded from sprite-sheet property lists.
//
// Sheet files are XML property lists: "frames" maps a frame name to a dictionary with "frame"
// ("{{x,y},{w,h}}": where the picture lies in the texture, w x h being its upright size, so a
// rotated frame covers h x w texels), "offset" ("{x,y}", y up), "rotated" (stored turned 90°
// clockwise) and "sourceSize" ("{w,h}", the untrimmed size); the keys "textureRect",
// "spriteOffset", "textureRotated" and "spriteSourceSize" are accepted as well. "metadata"
// names the texture ("textureFileName", looked up next to the sheet first) and may give its
// "size" and the "format" (1 to 3).
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

namespace testing {
struct Peek;
}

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
    // A sheet that failed is not read or reported again.
    bool addSpriteFramesWithFile(const std::string& plistFile);
    bool isSpriteFramesWithFileLoaded(const std::string& plistFile) const;
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null (reported once per name) when absent.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrames();

    // Sheets larger than this many frames are refused.
    static constexpr std::size_t kMaxFramesPerSheet = 1u << 16;

  private:
    friend struct testing::Peek;

    SpriteFrameCache() = default;
    ~SpriteFrameCache();
    std::unordered_map<std::string, SpriteFrame*> frames_;  // retained
    std::vector<std::string> loadedFiles_;
    std::vector<std::string> failedFiles_;
    mutable std::unordered_set<std::string> reportedMissing_;
};

}  // namespace engine
