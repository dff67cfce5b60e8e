// Texture2D: decoding (SDL2_image, RGBA32), lazy upload and the registry of uploaded textures.
#include "engine/render/Texture2D.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "image/PngDecoder.h"

namespace engine {

namespace {

// Every live texture, so a renderer about to be destroyed can take its handles back.
std::vector<Texture2D*>& liveTextures() {
    // Never destroyed: textures may outlive static destruction at process exit.
    static auto* textures = new std::vector<Texture2D*>();
    return *textures;
}

// A PNG announces its size in its first 33 bytes (signature and IHDR chunk), so a picture's size
// is known, and absurd ones refused, without decoding it.
constexpr std::size_t kPngHeadBytes = 33;

struct PngSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

std::optional<PngSize> pngSizeOf(const std::vector<std::uint8_t>& bytes) {
    auto header = png::readHeader(bytes.data(), bytes.size(), INT32_MAX);
    if (!header) {
        return std::nullopt;  // not a PNG with a sound header: the decoders say why
    }
    return PngSize{std::uint32_t(header->width), std::uint32_t(header->height)};
}

static_assert(Texture2D::kMaxPictureBytes == png::kMaxPixelBytes,
              "the loader and the PNG decoder refuse the same pictures");

// Why a picture of that size is refused; "" when it is not.
std::string sizeProblem(std::uint64_t width, std::uint64_t height) {
    if (width > std::uint64_t(Texture2D::kMaxSide) || height > std::uint64_t(Texture2D::kMaxSide)) {
        return "is larger than " + std::to_string(Texture2D::kMaxSide) + " pixels on a side";
    }
    if (width * height * 4 > Texture2D::kMaxPictureBytes) {
        return "would take more than " + std::to_string(Texture2D::kMaxPictureBytes >> 20) +
               " MB decoded";
    }
    return "";
}

// The same for a PNG's header; "" when the bytes are not a PNG (the decoders say why).
std::string pngSizeProblem(const std::vector<std::uint8_t>& bytes) {
    auto size = pngSizeOf(bytes);
    return size ? sizeProblem(size->width, size->height) : "";
}

// A PNG our own decoder takes, as an RGBA32 surface that owns the decoder's buffer (one
// allocation); null when the decoder leaves the file to SDL_image.
SDL_Surface* decodeOurs(const std::vector<std::uint8_t>& bytes) {
    std::uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    const bool decoded = png::decodeRgbaInto(
        bytes.data(), bytes.size(), Texture2D::kMaxSide, [&](int w, int h, std::size_t size) {
            width = w;
            height = h;
            pixels = static_cast<std::uint8_t*>(SDL_malloc(size));
            return pixels;
        });
    SDL_Surface* surface = decoded
                               ? SDL_CreateRGBSurfaceWithFormatFrom(
                                     pixels, width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32)
                               : nullptr;
    if (!surface) {
        SDL_free(pixels);
        return nullptr;
    }
    // Handing the pixels over: SDL_FreeSurface frees them with SDL_free.
    surface->flags &= ~Uint32(SDL_PREALLOC);
    return surface;
}

// Any picture SDL_image reads, as RGBA32; null (reason in IMG_GetError) when it cannot. The
// PNGs an asset folder ships go through our own decoder, several times faster; SDL_image takes what
// it does not (other formats, interlaced or 16-bit files) and judges broken files.
SDL_Surface* decodeToRgba(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty() || bytes.size() > std::size_t(INT32_MAX)) {
        SDL_SetError("empty or too large");
        return nullptr;
    }
    if (SDL_Surface* fast = decodeOurs(bytes)) {
        return fast;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    SDL_Surface* surface = stream ? IMG_Load_RW(stream, 1) : nullptr;
    // A PNG's size was checked before; other formats tell theirs only once decoded.
    if (const std::string problem =
            surface ? sizeProblem(std::uint64_t(surface->w), std::uint64_t(surface->h)) : "";
        !problem.empty()) {
        SDL_FreeSurface(surface);
        SDL_SetError("%s", problem.c_str());
        return nullptr;
    }
    if (surface && surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        surface = converted;
    }
    return surface;
}

// True when every pixel of rows of RGBA32 pixels is `colour`: the first row pixel by pixel,
// the others against it whole.
bool bandIsOneColour(const std::uint8_t* pixels, int width, int rows, int pitch,
                     const std::uint8_t colour[4]) {
    const std::size_t rowBytes = std::size_t(width) * 4;
    for (std::size_t x = 0; x < rowBytes; x += 4) {
        if (std::memcmp(pixels + x, colour, 4) != 0) {
            return false;
        }
    }
    for (int y = 1; y < rows; ++y) {
        if (std::memcmp(pixels + std::size_t(y) * std::size_t(pitch), pixels, rowBytes) != 0) {
            return false;
        }
    }
    return true;
}

// True when no pixel of rows of RGBA32 pixels lets anything through. Whole pixels are ANDed
// together a row at a time, which the compiler turns into wide loads.
bool bandIsOpaque(const std::uint8_t* pixels, int width, int rows, int pitch) {
    // The alpha byte, last in memory, as a bit mask of a pixel read whole.
    const Uint32 alpha = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 0x000000ffu : 0xff000000u;
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* row = pixels + std::size_t(y) * std::size_t(pitch);
        Uint32 all = 0xffffffffu;
        for (int x = 0; x < width; ++x) {
            Uint32 pixel;
            std::memcpy(&pixel, row + std::size_t(x) * 4, 4);
            all &= pixel;
        }
        if ((all & alpha) != alpha) {
            return false;
        }
    }
    return true;
}

bool allPixelsEqual(const SDL_Surface* surface) {
    const auto* pixels = static_cast<const std::uint8_t*>(surface->pixels);
    return bandIsOneColour(pixels, surface->w, surface->h, surface->pitch, pixels);
}

bool noPixelSeeThrough(const SDL_Surface* surface) {
    return bandIsOpaque(static_cast<const std::uint8_t*>(surface->pixels), surface->w, surface->h,
                        surface->pitch);
}

// Pictures smaller than this are not worth looking for an opaque middle in.
constexpr int kMinPixelsForOpaqueArea = 128 * 128;

// The run of opaque pixels of a row of RGBA32 pixels through column x: [left, right), empty
// when the pixel at x is not opaque.
struct OpaqueRun {
    int left = 0;
    int right = 0;
};

OpaqueRun opaqueRunThrough(const std::uint8_t* row, int width, int x) {
    auto opaqueAt = [row](int column) { return row[std::size_t(column) * 4 + 3] == 0xff; };
    OpaqueRun run{x, x};
    if (!opaqueAt(x)) {
        return run;
    }
    while (run.left > 0 && opaqueAt(run.left - 1)) {
        --run.left;
    }
    run.right = x + 1;
    while (run.right < width && opaqueAt(run.right)) {
        ++run.right;
    }
    return run;
}

// A large opaque box around the picture's middle (panels with see-through edges, pages), from
// each row's
// opaque run through the middle column: rows are added above and below the middle one, the
// side keeping the box wider first, and the largest box seen is kept. Texel units, y down;
// empty when the middle is not opaque.
template <typename RunOfRow>
Rect opaqueMiddle(int height, const RunOfRow& runOf) {
    int top = height / 2;
    int bottom = top + 1;
    OpaqueRun middle = runOf(top);
    int left = middle.left;
    int right = middle.right;
    Rect best(float(left), float(top), float(right - left), 1.f);
    if (right <= left) {
        return Rect::ZERO;
    }
    while (top > 0 || bottom < height) {
        const OpaqueRun up = top > 0 ? runOf(top - 1) : OpaqueRun{};
        const OpaqueRun down = bottom < height ? runOf(bottom) : OpaqueRun{};
        const int upWidth = top > 0 ? std::min(right, up.right) - std::max(left, up.left) : -1;
        const int downWidth =
            bottom < height ? std::min(right, down.right) - std::max(left, down.left) : -1;
        if (upWidth <= 0 && downWidth <= 0) {
            break;
        }
        if (upWidth >= downWidth) {
            --top;
            left = std::max(left, up.left);
            right = std::min(right, up.right);
        } else {
            left = std::max(left, down.left);
            right = std::min(right, down.right);
            ++bottom;
        }
        const float area = float(right - left) * float(bottom - top);
        if (area > best.size.width * best.size.height) {
            best = Rect(float(left), float(top), float(right - left), float(bottom - top));
        }
    }
    return best;
}

bool wantsOpaqueMiddle(int width, int height, bool opaque) {
    return !opaque && width * height >= kMinPixelsForOpaqueArea;
}

Rect opaqueAreaOf(const SDL_Surface* surface, bool opaque) {
    if (opaque) {
        return Rect(0.f, 0.f, float(surface->w), float(surface->h));
    }
    if (!wantsOpaqueMiddle(surface->w, surface->h, opaque)) {
        return Rect::ZERO;
    }
    return opaqueMiddle(surface->h, [surface](int y) {
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) +
                          std::size_t(y) * std::size_t(surface->pitch);
        return opaqueRunThrough(row, surface->w, surface->w / 2);
    });
}

}  // namespace

Texture2D* Texture2D::createWithFile(const std::string& path) {
    auto* files = FileUtils::getInstance();
    std::string fullPath = files->fullPathForFilename(path);
    if (fullPath.empty()) {
        logError("Texture2D: image file '%s' not found", path.c_str());
        return nullptr;
    }
    auto head = files->getFileHead(fullPath, kPngHeadBytes);
    if (!head) {
        logError("Texture2D: cannot read image file '%s'", fullPath.c_str());
        return nullptr;
    }
    if (auto size = pngSizeOf(*head)) {
        if (const std::string problem = sizeProblem(size->width, size->height); !problem.empty()) {
            logError("Texture2D: '%s' %s", path.c_str(), problem.c_str());
            return nullptr;
        }
        return createDecodedOnFirstUse(path, fullPath, int(size->width), int(size->height));
    }
    // Not a PNG: other formats announce no size up front, so they are decoded now.
    auto bytes = files->getDataFromFile(fullPath);
    if (!bytes) {
        logError("Texture2D: cannot read image file '%s'", fullPath.c_str());
        return nullptr;
    }
    Texture2D* texture = createWithImageData(*bytes, path);
    if (texture) {
        texture->path_ = fullPath;
    }
    return texture;
}

Texture2D* Texture2D::createDecodedOnFirstUse(const std::string& key, const std::string& fullPath,
                                              int width, int height) {
    auto* texture = new Texture2D();
    texture->key_ = key;
    texture->path_ = fullPath;
    texture->width_ = width;
    texture->height_ = height;
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createWithImageData(const std::vector<std::uint8_t>& bytes,
                                          const std::string& key) {
    if (bytes.empty() || bytes.size() > std::size_t(INT32_MAX)) {
        logError("Texture2D: '%s' is empty or too large", key.c_str());
        return nullptr;
    }
    if (const std::string problem = pngSizeProblem(bytes); !problem.empty()) {
        logError("Texture2D: '%s' %s", key.c_str(), problem.c_str());
        return nullptr;
    }
    SDL_Surface* surface = decodeToRgba(bytes);
    if (!surface) {
        logError("Texture2D: '%s' is not a readable image: %s", key.c_str(), IMG_GetError());
        return nullptr;
    }
    return createWithSurface(surface, key);
}

Texture2D* Texture2D::createWithSurface(SDL_Surface* surface, const std::string& key) {
    if (!surface) {
        return nullptr;
    }
    if (surface->w <= 0 || surface->h <= 0 ||
        !sizeProblem(std::uint64_t(surface->w), std::uint64_t(surface->h)).empty()) {
        logError("Texture2D: '%s' has an unusable size %dx%d", key.c_str(), surface->w, surface->h);
        SDL_FreeSurface(surface);
        return nullptr;
    }
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        if (!converted) {
            logError("Texture2D: cannot convert '%s': %s", key.c_str(), SDL_GetError());
            return nullptr;
        }
        surface = converted;
    }
    auto* texture = new Texture2D();
    texture->key_ = key;
    texture->width_ = surface->w;
    texture->height_ = surface->h;
    texture->surface_ = surface;
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createRenderTarget(SDL_Renderer* renderer, int width, int height,
                                         const std::string& key) {
    if (!renderer || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        return nullptr;
    }
    SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_TARGET, width, height);
    if (!target) {
        logError("Texture2D: cannot make a %dx%d render target: %s", width, height, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(target, SDL_ScaleModeLinear);
    auto* texture = new Texture2D();
    texture->key_ = key;
    texture->width_ = width;
    texture->height_ = height;
    texture->texture_ = target;
    texture->uploadedTo_ = renderer;
    texture->renderTarget_ = true;
    texture->autorelease();
    return texture;
}

// A picture on its way up in bands: the texture being filled and the decoder's place in it.
struct Texture2D::UploadInRows {
    std::unique_ptr<png::BandReader> reader;
    SDL_Texture* texture = nullptr;  // made at the first row unlike the rows before
    SDL_Renderer* renderer = nullptr;
    bool opaque = true;
    bool oneColour = true;  // so far
    std::uint8_t colour[4] = {0, 0, 0, 0};
    std::vector<OpaqueRun> middleRuns;  // each row's, for the opaque middle
    ~UploadInRows() {
        if (texture) {
            SDL_DestroyTexture(texture);
        }
    }
};

Texture2D::Texture2D() {
    liveTextures().push_back(this);
}

Texture2D::~Texture2D() {
    auto& live = liveTextures();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    releaseUpload();
    if (surface_) {
        SDL_FreeSurface(surface_);
    }
}

void Texture2D::releaseReloadableUpload() {
    if (texture_ && !surface_ && !path_.empty() && !oneColour_) {
        releaseUpload();
    }
}

void Texture2D::releaseUpload() {
    uploadStamp_ = 0;
    if (!texture_) {
        return;
    }
    SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    uploadedTo_ = nullptr;
}

namespace {

// A one-pixel texture of an RGBA colour; null when it cannot be made.
SDL_Texture* onePixelTexture(SDL_Renderer* renderer, const std::uint8_t rgba[4]) {
    SDL_Surface* texel = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
    if (!texel) {
        return nullptr;
    }
    std::memcpy(texel->pixels, rgba, 4);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, texel);
    SDL_FreeSurface(texel);
    return texture;
}

}  // namespace

// A picture from a PNG file goes up in bands of rows even when first drawn: decoded whole it
// would be held twice at once, decoded and in the driver. Others are decoded whole.
SDL_Texture* Texture2D::getSDLTexture(SDL_Renderer* renderer) {
    if (texture_ && uploadedTo_ == renderer) {
        return texture_;
    }
    if (uploadAllRows(renderer)) {
        return texture_;
    }
    uploadInRows_.reset();  // not a PNG our decoder reads: it goes up whole
    if (!surface_ && !path_.empty() && renderer && uploadFailedOn_ != renderer) {
        decodePixelsFromFile();
    }
    if (!surface_ || !renderer || uploadFailedOn_ == renderer) {
        return nullptr;  // A render target of a renderer that is gone has nothing to upload.
    }
    releaseUpload();
    // A one-colour picture (a full-screen fill) goes up as a single pixel: the renderer draws
    // it as flat colour, and megabytes of texture memory are spared.
    oneColour_ = allPixelsEqual(surface_);
    opaque_ = noPixelSeeThrough(surface_);
    // Panels and pages are files; text and other made pictures change too often to be worth it.
    opaqueArea_ = path_.empty() ? Rect::ZERO : opaqueAreaOf(surface_, opaque_);
    if (oneColour_) {
        const auto* texel = static_cast<const std::uint8_t*>(surface_->pixels);
        colour_ = Color4B(texel[0], texel[1], texel[2], texel[3]);
    }
    if (oneColour_) {
        texture_ = onePixelTexture(renderer, static_cast<const std::uint8_t*>(surface_->pixels));
    }
    if (!texture_) {
        texture_ = SDL_CreateTextureFromSurface(renderer, surface_);
    }
    if (!texture_) {
        logError("Texture2D: cannot upload '%s': %s", key_.c_str(), SDL_GetError());
        // Keep the pixels: another renderer may take them.
        uploadFailedOn_ = renderer;
        return nullptr;
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    uploadedTo_ = renderer;
    // The renderer holds the pixels now. A picture from a file can be decoded again should
    // another renderer need it, and a made one whose maker can make it again (a label's text)
    // says so: their copy goes (the pictures would otherwise live twice).
    if (!path_.empty() || remadeByOwner_) {
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
    }
    return texture_;
}

namespace {

// Rows [0, count) of the texture in one colour, a band at a time.
bool fillRowsWithColour(SDL_Texture* texture, int count, int width, const std::uint8_t colour[4]) {
    constexpr int kBand = 64;
    std::vector<std::uint8_t> band(std::size_t(width) * 4 * std::size_t(std::min(count, kBand)));
    for (std::size_t i = 0; i < band.size(); i += 4) {
        std::memcpy(band.data() + i, colour, 4);
    }
    for (int y = 0; y < count; y += kBand) {
        const SDL_Rect rect{0, y, width, std::min(kBand, count - y)};
        if (SDL_UpdateTexture(texture, &rect, band.data(), width * 4) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool Texture2D::uploadAllRows(SDL_Renderer* renderer) {
    constexpr int kRowsPerBand = 64;
    RowsUpload state = RowsUpload::kPending;
    while (state == RowsUpload::kPending) {
        state = uploadSomeRows(renderer, kRowsPerBand);
    }
    return state == RowsUpload::kDone;
}

Texture2D::RowsUpload Texture2D::uploadSomeRows(SDL_Renderer* renderer, int rows) {
    if (texture_ && uploadedTo_ == renderer) {
        return RowsUpload::kDone;
    }
    if (!renderer || path_.empty() || surface_ || uploadInRowsFailed_) {
        return RowsUpload::kUnable;
    }
    if (uploadInRows_ && uploadInRows_->renderer != renderer) {
        uploadInRows_.reset();
    }
    if (!uploadInRows_) {
        auto bytes = FileUtils::getInstance()->getDataFromFile(path_);
        auto reader = bytes ? png::BandReader::open(std::move(*bytes), kMaxSide) : nullptr;
        if (!reader || reader->width() != width_ || reader->height() != height_) {
            uploadInRowsFailed_ = true;
            return RowsUpload::kUnable;
        }
        uploadInRows_ = std::make_unique<UploadInRows>();
        uploadInRows_->reader = std::move(reader);
        uploadInRows_->renderer = renderer;
    }
    UploadInRows& up = *uploadInRows_;
    const char* failed = up.reader->next(
        rows, [this, &up](int first, int count, const std::uint8_t* pixels, int pitch) {
            return takeRows(up, first, count, pixels, pitch);
        });
    if (failed) {
        uploadInRows_.reset();
        uploadInRowsFailed_ = true;  // its first draw decodes it whole and reports what is wrong
        return RowsUpload::kUnable;
    }
    if (!up.reader->done()) {
        return RowsUpload::kPending;
    }
    return finishUploadInRows(up) ? RowsUpload::kDone : RowsUpload::kUnable;
}

// A band of rows: while every row so far is one colour, nothing goes to the GPU (a fill may be
// one colour throughout); the first band that is not makes the texture and fills the rows
// before it with that colour.
bool Texture2D::takeRows(UploadInRows& up, int first, int count, const std::uint8_t* pixels,
                         int pitch) {
    up.opaque = up.opaque && bandIsOpaque(pixels, width_, count, pitch);
    up.middleRuns.resize(std::size_t(first + count));
    for (int y = 0; y < count; ++y) {
        up.middleRuns[std::size_t(first + y)] =
            opaqueRunThrough(pixels + std::size_t(y) * std::size_t(pitch), width_, width_ / 2);
    }
    if (first == 0) {
        std::memcpy(up.colour, pixels, 4);
    }
    if (up.oneColour && bandIsOneColour(pixels, width_, count, pitch, up.colour)) {
        return true;
    }
    if (!up.texture) {
        up.oneColour = false;
        up.texture = SDL_CreateTexture(up.renderer, SDL_PIXELFORMAT_RGBA32,
                                       SDL_TEXTUREACCESS_STATIC, width_, height_);
        if (!up.texture || !fillRowsWithColour(up.texture, first, width_, up.colour)) {
            return false;
        }
    }
    const SDL_Rect band{0, first, width_, count};
    return SDL_UpdateTexture(up.texture, &band, pixels, pitch) == 0;
}

bool Texture2D::finishUploadInRows(UploadInRows& up) {
    SDL_Texture* texture = up.oneColour ? onePixelTexture(up.renderer, up.colour) : up.texture;
    if (!texture) {
        uploadInRows_.reset();
        uploadInRowsFailed_ = true;
        return false;
    }
    releaseUpload();
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    texture_ = texture;
    up.texture = nullptr;
    uploadedTo_ = up.renderer;
    oneColour_ = up.oneColour;
    colour_ = Color4B(up.colour[0], up.colour[1], up.colour[2], up.colour[3]);
    opaque_ = up.opaque;
    // The same area as a picture decoded whole finds.
    opaqueArea_ = opaque_ ? Rect(0.f, 0.f, float(width_), float(height_)) : Rect::ZERO;
    if (wantsOpaqueMiddle(width_, height_, opaque_)) {
        opaqueArea_ = opaqueMiddle(height_, [&up](int y) { return up.middleRuns[std::size_t(y)]; });
    }
    uploadInRows_.reset();
    return true;
}

void Texture2D::decodePixelsFromFile() {
    auto bytes = FileUtils::getInstance()->getDataFromFile(path_);
    SDL_Surface* decoded = nullptr;
    if (!bytes) {
        SDL_SetError("cannot read the file");
    } else if (const std::string problem = pngSizeProblem(*bytes); !problem.empty()) {
        SDL_SetError("%s", problem.c_str());
    } else {
        decoded = decodeToRgba(*bytes);
    }
    // The file must hold the picture the sizes were taken from.
    if (decoded && (decoded->w != width_ || decoded->h != height_)) {
        SDL_FreeSurface(decoded);
        decoded = nullptr;
        SDL_SetError("its size changed to another than %dx%d", width_, height_);
    }
    if (!decoded) {
        logError("Texture2D: cannot decode '%s': %s", path_.c_str(), IMG_GetError());
        path_.clear();  // Reported once: nothing to retry.
        return;
    }
    surface_ = decoded;
}

void Texture2D::forgetRenderer(SDL_Renderer* renderer) {
    // Releasing a handle never adds or removes textures, so the registry can be walked as is.
    for (Texture2D* texture : liveTextures()) {
        if (texture->uploadedTo_ == renderer) {
            texture->releaseUpload();
        }
        if (texture->uploadInRows_ && texture->uploadInRows_->renderer == renderer) {
            texture->uploadInRows_.reset();
        }
        if (texture->uploadFailedOn_ == renderer) {
            texture->uploadFailedOn_ = nullptr;
        }
    }
}

}  // namespace engine
