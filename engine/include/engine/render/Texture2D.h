// Texture2D: a picture from a PNG (SDL2_image). A picture file is only decoded, and uploaded to
// the GPU, when first drawn: its size comes from the file's header, so logic (and tests without
// a renderer) knows it without the cost of the pixels.
// TextureCache: the textures loaded by file name, shared by every sprite that names the file.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace engine {

namespace testing {
struct Peek;
}

class Texture2D : public Ref {
  public:
    // Every create function hands back an autoreleased texture (retain it to keep it), or null.
    // Null (with one line on standard error) when the file is missing or not an image.
    static Texture2D* createWithFile(const std::string& path);
    static Texture2D* createWithImageData(const std::vector<std::uint8_t>& bytes,
                                          const std::string& key);
    // Takes ownership of the surface (also when it fails).
    static Texture2D* createWithSurface(SDL_Surface* surface, const std::string& key);
    // A texture the renderer can draw into (render textures); it has no decoded pixels.
    static Texture2D* createRenderTarget(SDL_Renderer* renderer, int width, int height,
                                         const std::string& key);
    ~Texture2D() override;

    // Pictures larger than this on either side, or whose decoded pixels (4 bytes each) would
    // take more than kMaxPictureBytes, are refused with one line, as a damaged file is: a
    // hostile or broken header must not make us allocate gigabytes.
    static constexpr int kMaxSide = 8192;
    static constexpr std::uint64_t kMaxPictureBytes = 64u << 20;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    const std::string& getKey() const { return key_; }

    // Uploads on first use; null when the renderer cannot take it.
    SDL_Texture* getSDLTexture(SDL_Renderer* renderer);

    // Takes a picture from a file up to the GPU a few rows at a time, ahead of its first draw:
    // each call decodes and uploads at most `rows` rows. Unable for a picture not from a PNG
    // file that our decoder reads (it then goes up whole when first drawn). What is learnt of
    // the pixels (one colour, opaque, the opaque middle) is the same either way.
    enum class RowsUpload { kDone, kPending, kUnable };
    RowsUpload uploadSomeRows(SDL_Renderer* renderer, int rows);
    // What the pixels are like, known once uploaded (false before): every pixel the same
    // (then the GPU holds a single pixel, and the renderer may draw flat colour instead), or
    // none letting anything through.
    bool isOneColour() const { return oneColour_; }
    Color4B getOneColour() const { return colour_; }
    bool isOpaque() const { return opaque_; }
    // A box of opaque texels (y down from the top row), the whole picture when it is opaque, a
    // large box in the middle for a panel or page with see-through edges; empty when none.
    const Rect& getOpaqueArea() const { return opaqueArea_; }
    // The decoded pixels (RGBA32). A picture loaded from a file has none until its first draw and
    // lets them go once uploaded (the renderer holds them; they are decoded again if another
    // renderer asks). Null for render targets.
    SDL_Surface* getSurface() const { return surface_; }
    // For a made picture its maker can make again (a label's text): its decoded pixels go once
    // uploaded, and getSDLTexture gives null after a renderer change (the maker makes it anew).
    void letPixelsGoOnceUploaded() { remadeByOwner_ = true; }
    // The file it was loaded from, "" when it was not loaded from a file.
    const std::string& getPath() const { return path_; }

    // Gives the GPU copy back when the picture can be decoded again from its file (and is more
    // than one pixel): it is then decoded and uploaded anew when next drawn.
    void releaseReloadableUpload();
    bool isUploaded() const { return texture_ != nullptr; }
    // Render targets change their pixels while their handle stays.
    bool isRenderTarget() const { return renderTarget_; }
    // A number the renderer gives the current upload (0: none yet, and again after every new
    // upload), so it can tell the same pixels from new ones behind the same handle.
    std::uint64_t getUploadStamp() const { return uploadStamp_; }
    void setUploadStamp(std::uint64_t stamp) { uploadStamp_ = stamp; }

    // Called before an SDL renderer is destroyed (which destroys its textures): every texture
    // uploaded to it forgets its handle; pictures upload again to the next renderer, render
    // targets become empty.
    static void forgetRenderer(SDL_Renderer* renderer);

  private:
    Texture2D();
    struct UploadInRows;
    bool takeRows(UploadInRows& up, int first, int count, const std::uint8_t* pixels, int pitch);
    bool finishUploadInRows(UploadInRows& up);
    bool uploadAllRows(SDL_Renderer* renderer);
    std::unique_ptr<UploadInRows> uploadInRows_;
    bool uploadInRowsFailed_ = false;
    void releaseUpload();
    std::string key_;
    std::string path_;
    // A PNG's size comes from its header; its pixels are decoded when first drawn.
    static Texture2D* createDecodedOnFirstUse(const std::string& key, const std::string& fullPath,
                                              int width, int height);
    void decodePixelsFromFile();
    int width_ = 0;
    int height_ = 0;
    SDL_Surface* surface_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Renderer* uploadedTo_ = nullptr;
    SDL_Renderer* uploadFailedOn_ = nullptr;  // not retried every frame
    bool oneColour_ = false;
    bool opaque_ = false;
    bool renderTarget_ = false;
    bool remadeByOwner_ = false;
    std::uint64_t uploadStamp_ = 0;
    Color4B colour_;
    Rect opaqueArea_;
};

class TextureCache {
  public:
    static TextureCache* getInstance();
    static void destroyInstance();

    // Loads (once) and returns the texture for a file name; the key is the name as given.
    // Null when the file is missing (reported once per name on standard error).
    Texture2D* addImage(const std::string& filename);
    // Looks a picture up ahead of its first use (addImage without keeping the result); one
    // whose file is still on its way (FileUtils::isArriving) is looked up when it arrives.
    void lookUpImage(const std::string& filename);
    void addTexture(Texture2D* texture, const std::string& key);
    // A key matches the name a texture was added under, or the full path of its file, so a
    // file can be found or dropped by either.
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    // Called once a frame: pictures from files that no node uses any more give their GPU memory
    // back (they stay in the cache, and come back from their files when used again). The
    // pictures shown once, a background left behind, a closed overlay's panel would otherwise
    // stay uploaded.
    static void releaseUnusedUploads();
    // Keeps a picture uploaded, shown or not, taking it up a few rows a frame from the next
    // frames on: for a picture that will first be needed in a frame busy already (the
    // background the next screen brings).
    void keepUploaded(const std::string& filename);
    // Kept no more: it goes like any other picture once no node shows it.
    void letGo(const std::string& filename);
    // Called before each frame is drawn: more rows of the kept pictures not up yet, for about
    // kKeptPictureTimePerFrame, or kKeptPictureTimeQuietFrame after a frame that drew little
    // (a page being read, a panel held).
    static void uploadKeptPictures(SDL_Renderer* renderer, bool afterQuietFrame = false);
    // Off for runs whose drawn frames do not follow one another (headless frames drawn only to
    // be captured): nothing is then gained by uploading ahead, and kept pictures are let go
    // like any other when no node shows them.
    void setKeepsPicturesAhead(bool keep) { keepsAhead_ = keep; }
    static constexpr int kKeptRowsPerStep = 8;
    static constexpr std::chrono::microseconds kKeptPictureTimePerFrame{300};
    static constexpr std::chrono::microseconds kKeptPictureTimeQuietFrame{2000};

  private:
    friend struct testing::Peek;

    TextureCache() = default;
    ~TextureCache();
    struct Entry {
        std::string key;
        Texture2D* texture;  // retained
    };
    std::vector<Entry>::const_iterator findEntry(const std::string& key) const;
    void removeEntriesIf(const std::function<bool(const Entry&)>& matches);
    std::vector<Entry> textures_;
    std::vector<Texture2D*> kept_;  // retained
    bool keepsAhead_ = true;
    std::vector<std::string> reportedMissing_;
};

}  // namespace engine
