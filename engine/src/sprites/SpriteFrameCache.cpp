// SpriteFrameCache: frames by name, read from sprite-sheet property lists and checked against
// their texture before they are accepted.
//
// Sections: the cache; reading a sheet (metadata, texture, one frame).
#include <cmath>
#include <optional>

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/Plist.h"

namespace engine {

namespace {
// Made on first use and owned here; after destroyInstance the next getInstance starts again with
// an empty cache.
SpriteFrameCache* instance = nullptr;
}

// --- The cache ------------------------------------------------------------------------------

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!instance) {
        instance = new SpriteFrameCache();
    }
    return instance;
}

void SpriteFrameCache::destroyInstance() {
    delete instance;
    instance = nullptr;
}

SpriteFrameCache::~SpriteFrameCache() {
    removeSpriteFrames();
}

// Stores the frame under the name and takes a reference. The name is also written into the frame,
// where Sprite::setSpriteFrame picks it up, so a frame added under two names carries the later
// one.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) {
        return;
    }
    // Must come before the release of the entry being replaced: adding the same frame again under
    // its name takes the count from 1 to 2 and back to 1, instead of through 0.
    frame->retain();
    frame->setName(name);
    auto [it, inserted] = frames_.try_emplace(name, frame);
    if (!inserted) {
        // A later sheet with the same frame name wins.
        it->second->release();
        it->second = frame;
    }
}

// Returns the cache's own pointer without adding a reference; a caller that keeps the frame has to
// retain it.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        return it->second;
    }
    // insert reports whether the name is new, so a missing frame asked for on each tick is logged
    // once.
    if (reportedMissing_.insert(name).second) {
        logError("SpriteFrameCache: sprite frame '%s' not found", name.c_str());
    }
    return nullptr;
}

// Compares the names as written: "ui.plist" and "./ui.plist" count as two different sheets.
bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plistFile) const {
    for (const std::string& file : loadedFiles_) {
        if (file == plistFile) {
            return true;
        }
    }
    return false;
}

void SpriteFrameCache::removeSpriteFrames() {
    // Emptied before the frames are released: a frame's death must not find itself listed.
    std::unordered_map<std::string, SpriteFrame*> frames;
    frames.swap(frames_);
    for (auto& [name, frame] : frames) {
        // Gives up the cache's reference alone; a frame that a sprite or an animation still
        // retains lives on.
        frame->release();
    }
    // With both lists empty, sheets are read again when next asked for, including those that
    // failed before.
    loadedFiles_.clear();
    failedFiles_.clear();
}

// --- Reading a sheet ------------------------------------------------------------------------

namespace {

// One frame's entry after checking. rect is already turned for a rotated frame, while offset and
// originalSize describe the upright picture.
struct SheetFrame {
    Rect rect;  // footprint in the texture
    bool rotated = false;
    Point offset;
    Size originalSize;
};

// Sheets spell the same field in two ways. The first key wins when both are present, and a
// malformed value under it is not made up for by the second.
const PlistValue* findEither(const PlistValue& dict, const char* key, const char* otherKey) {
    const PlistValue* value = dict.find(key);
    return value ? value : dict.find(otherKey);
}

// Zero passes, as it is a valid x or y; callers that need a real size test for that themselves.
// NaN and infinity are refused by isfinite.
bool plausibleLength(double v) {
    return std::isfinite(v) && v >= 0.0 && v <= Texture2D::kMaxSide;
}

// Reads one frame's dictionary; on failure `why` says what is wrong, naming the key.
std::optional<SheetFrame> readFrame(const PlistValue& entry, const Size& textureSize,
                                    const std::optional<Size>& declaredSize, std::string& why) {
    if (!entry.isDict()) {
        why = "is not a dictionary";
        return std::nullopt;
    }
    const PlistValue* rectValue = findEither(entry, "frame", "textureRect");
    if (!rectValue) {
        why = "has no \"frame\" (or \"textureRect\")";
        return std::nullopt;
    }
    // A value that is not a string ends up as nullopt too, so both kinds of bad rect share one
    // message.
    auto rect = rectValue->isString() ? parsePlistRect(rectValue->string()) : std::nullopt;
    if (!rect) {
        why = "has a malformed \"frame\"";
        return std::nullopt;
    }
    const auto [x, y, w, h] = *rect;
    if (!plausibleLength(x) || !plausibleLength(y) || !plausibleLength(w) || !plausibleLength(h) ||
        w <= 0.0 || h <= 0.0) {
        why = "has a \"frame\" with a negative, empty or absurd size";
        return std::nullopt;
    }

    SheetFrame frame;
    // The key may be absent, which leaves the frame unrotated; a value that is present but cannot
    // be read as a boolean rejects the frame instead of being guessed at.
    if (const PlistValue* rotated = findEither(entry, "rotated", "textureRotated")) {
        auto flag = rotated->asBool();
        if (!flag) {
            why = "has a \"rotated\" that is not a boolean";
            return std::nullopt;
        }
        frame.rotated = *flag;
    }
    // A rotated frame lies turned in the texture: its footprint is h x w.
    const double footW = frame.rotated ? h : w;
    // The plist gives w and h upright. Later steps use the footprint for the texture, and w and h
    // for the picture's own size.
    const double footH = frame.rotated ? w : h;
    frame.rect = Rect(float(x), float(y), float(footW), float(footH));

    // Tests the footprint, not the upright size: a rotated 40 x 60 frame at x = 100 reaches x =
    // 160 and is refused in a texture 150 wide, though upright it would end at 140. Touching the
    // edge is allowed.
    auto fitsIn = [&, x = x, y = y](const Size& size) {
        return x + footW <= double(size.width) && y + footH <= double(size.height);
    };
    // The declared size is tested only when the metadata gives one; the real texture is tested in
    // either case, so a picture smaller than its sheet claims does not yield frames beyond its
    // edge.
    if (declaredSize && !fitsIn(*declaredSize)) {
        why = "lies outside the sheet's declared size";
        return std::nullopt;
    }
    if (!fitsIn(textureSize)) {
        why = "lies outside its texture (" + std::to_string(int(textureSize.width)) + "x" +
              std::to_string(int(textureSize.height)) + ")";
        return std::nullopt;
    }

    if (const PlistValue* offset = findEither(entry, "offset", "spriteOffset")) {
        auto pair = offset->isString() ? parsePlistPair(offset->string()) : std::nullopt;
        // Offsets may be negative, so the bound is on their magnitude rather than through
        // plausibleLength.
        if (!pair || std::fabs(pair->first) > Texture2D::kMaxSide ||
            std::fabs(pair->second) > Texture2D::kMaxSide) {
            why = "has a malformed \"offset\"";
            return std::nullopt;
        }
        frame.offset = Point(float(pair->first), float(pair->second));
    }

    // Without a source size the frame counts as untrimmed: the upright w x h, not the turned
    // footprint.
    frame.originalSize = Size(float(w), float(h));
    if (const PlistValue* source = findEither(entry, "sourceSize", "spriteSourceSize")) {
        auto pair = source->isString() ? parsePlistPair(source->string()) : std::nullopt;
        // plausibleLength lets zero through, hence the extra test: an original size of zero would
        // give the sprite an empty content size.
        if (!pair || !plausibleLength(pair->first) || !plausibleLength(pair->second) ||
            pair->first <= 0.0 || pair->second <= 0.0) {
            why = "has a malformed \"sourceSize\"";
            return std::nullopt;
        }
        frame.originalSize = Size(float(pair->first), float(pair->second));
    }
    return frame;
}

// Keeps the slash so that a name can be appended directly: "ui/menu.plist" gives "ui/", and
// "menu.plist" gives an empty string.
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The texture is looked for next to the sheet first, then by its bare name.
Texture2D* loadSheetTexture(const std::string& plistPath, const std::string& textureName) {
    auto* files = FileUtils::getInstance();
    std::string besideSheet = folderOf(plistPath) + textureName;
    // With no folder the joined path would equal the bare name, and a name containing ".." is not
    // joined to the folder. Both go to the lookup by name below.
    if (!folderOf(plistPath).empty() && textureName.find("..") == std::string::npos &&
        files->isFileExist(besideSheet)) {
        return TextureCache::getInstance()->addImage(besideSheet);
    }
    return TextureCache::getInstance()->addImage(textureName);
}

}  // namespace

// Loads a sheet: parse, check the metadata, find the texture, then add the frames that pass
// readFrame. A bad frame is logged and skipped; a fault in the sheet as a whole fails it. Either
// outcome is remembered, so asking again does no file work until removeSpriteFrames.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistFile) {
    if (isSpriteFramesWithFileLoaded(plistFile)) {
        return true;
    }
    for (const std::string& failed : failedFiles_) {
        if (failed == plistFile) {
            return false;
        }
    }
    // Logs the reason and records the sheet as failed, so that repeated requests neither read nor
    // report it again. Returns false so that callers can return its result directly.
    auto fail = [&](const std::string& why) {
        logError("SpriteFrameCache: %s: %s", plistFile.c_str(), why.c_str());
        failedFiles_.push_back(plistFile);
        return false;
    };

    PlistResult parsed = loadPlistFile(plistFile);
    if (!parsed) {
        logError("SpriteFrameCache: %s", parsed.error.c_str());
        failedFiles_.push_back(plistFile);
        return false;
    }
    const PlistValue& root = *parsed.value;
    const PlistValue* frames = root.find("frames");
    if (!frames || !frames->isDict()) {
        return fail("no \"frames\" dictionary");
    }
    // Checked before the texture is loaded or a frame is built, so an oversized sheet costs no
    // more than its parsing.
    if (frames->dict().size() > kMaxFramesPerSheet) {
        return fail("too many frames");
    }

    std::string textureName;
    std::optional<Size> declaredSize;
    // Metadata and the keys read from it are optional, but a key that is present and malformed
    // fails the whole sheet.
    if (const PlistValue* metadata = root.find("metadata")) {
        if (const PlistValue* format = metadata->find("format")) {
            auto number = format->asNumber();
            if (!number || *number < 0.0 || *number > 3.0) {
                return fail("unsupported \"format\" (1 to 3 are read)");
            }
        }
        if (const PlistValue* name = metadata->find("textureFileName")) {
            if (!name->isString() || name->string().empty()) {
                return fail("\"textureFileName\" is not a file name");
            }
            textureName = name->string();
        }
        if (const PlistValue* size = metadata->find("size")) {
            auto pair = size->isString() ? parsePlistPair(size->string()) : std::nullopt;
            // A declared size of zero passes here, but then no frame fits inside it and the sheet
            // ends with no usable frames.
            if (!pair || !plausibleLength(pair->first) || !plausibleLength(pair->second)) {
                return fail("malformed metadata \"size\"");
            }
            declaredSize = Size(float(pair->first), float(pair->second));
        }
    }
    // The resolved path is needed for its folder, where loadSheetTexture looks for the picture
    // first.
    std::string plistPath = FileUtils::getInstance()->fullPathForFilename(plistFile);
    if (textureName.empty()) {
        // No metadata: the picture is the sheet's namesake.
        auto dot = plistFile.find_last_of('.');
        // "ui/menu.plist" becomes "ui/menu.png" and then, with the folder cut off below,
        // "menu.png"; loadSheetTexture puts the sheet's own folder back in front.
        textureName =
            plistFile.substr(0, dot == std::string::npos ? plistFile.size() : dot) + ".png";
        auto slash = textureName.find_last_of('/');
        if (slash != std::string::npos) {
            textureName = textureName.substr(slash + 1);
        }
    }
    Texture2D* texture = loadSheetTexture(plistPath, textureName);
    if (!texture) {
        return fail("its texture '" + textureName + "' cannot be loaded");
    }

    const Size textureSize = texture->getContentSize();
    int added = 0;
    for (const auto& [name, entry] : frames->dict()) {
        std::string why;
        auto frame = readFrame(entry, textureSize, declaredSize, why);
        if (!frame) {
            logError("SpriteFrameCache: %s: frame '%s' %s; skipped", plistFile.c_str(),
                     name.c_str(), why.c_str());
            continue;
        }
        // The new frame is autoreleased, so the reference taken by addSpriteFrame is what keeps
        // it. Each frame in turn retains the texture, which therefore lives as long as any of
        // them.
        addSpriteFrame(SpriteFrame::create(texture, frame->rect, frame->rotated, frame->offset,
                                           frame->originalSize),
                       name);
        ++added;
    }
    // Reached with zero when the dictionary is empty or no frame passed; nothing from this sheet
    // is in the cache then.
    if (added == 0) {
        return fail("no usable frames");
    }
    // A sheet with some frames skipped counts as loaded too, so those frames are not tried again
    // on the next call.
    loadedFiles_.push_back(plistFile);
    return true;
}

}  // namespace engine
