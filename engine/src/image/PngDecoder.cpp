// PNG decoding straight to RGBA32: the chunks, one libdeflate call, the row filters, then each row
// widened to four channels.
#include "image/PngDecoder.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/base/Log.h"
#include "image/PngRows.h"

namespace engine::png {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Signature, then IHDR's length, type, 13 bytes of fields and CRC.
constexpr std::size_t kHeaderEnd = 33;
// Length, type and CRC around every chunk's data.
constexpr std::size_t kChunkFrame = 12;
constexpr std::uint32_t kMaxChunkLength = 0x7fffffff;
// Deflate cannot do better than 258 bytes out of two bits; an image whose data is shorter than
// that allows is refused before its surface is allocated.
constexpr std::uint64_t kMaxDeflateRatio = 1032;
static_assert(kMaxPixelBytes <= 0x7fffffff, "pictures are indexed with int");

constexpr std::uint32_t chunkType(const char (&name)[5]) {
    return (std::uint32_t(std::uint8_t(name[0])) << 24) |
           (std::uint32_t(std::uint8_t(name[1])) << 16) |
           (std::uint32_t(std::uint8_t(name[2])) << 8) | std::uint32_t(std::uint8_t(name[3]));
}
constexpr std::uint32_t kIHDR = chunkType("IHDR");
constexpr std::uint32_t kPLTE = chunkType("PLTE");
constexpr std::uint32_t kIDAT = chunkType("IDAT");
constexpr std::uint32_t kIEND = chunkType("IEND");
constexpr std::uint32_t kTRNS = chunkType("tRNS");

enum ColourType : std::uint8_t { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

std::uint16_t be16(const std::uint8_t* p) {
    return std::uint16_t((p[0] << 8) | p[1]);
}

struct ImageHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t depth = 0;
    std::uint8_t colourType = 0;
    std::uint8_t interlace = 0;
};

int channelsOf(std::uint8_t colourType) {
    switch (colourType) {
        case kRgb:
            return 3;
        case kGreyAlpha:
            return 2;
        case kRgba:
            return 4;
        default:
            return 1;
    }
}

bool validDepth(std::uint8_t colourType, std::uint8_t depth) {
    switch (colourType) {
        case kGrey:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case kPalette:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case kRgb:
        case kGreyAlpha:
        case kRgba:
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

std::optional<ImageHeader> parseHeader(const std::uint8_t* data, std::size_t size, int maxSide,
                                       const char*& reason) {
    if (!data || size < kHeaderEnd || std::memcmp(data, kSignature, sizeof kSignature) != 0) {
        reason = "not a PNG file";
        return std::nullopt;
    }
    const std::uint8_t* chunk = data + sizeof kSignature;
    if (be32(chunk) != 13 || be32(chunk + 4) != kIHDR ||
        libdeflate_crc32(0, chunk + 4, 17) != be32(chunk + 21)) {
        reason = "no valid IHDR chunk first";
        return std::nullopt;
    }
    const std::uint8_t* fields = chunk + 8;
    ImageHeader header;
    header.width = be32(fields);
    header.height = be32(fields + 4);
    header.depth = fields[8];
    header.colourType = fields[9];
    header.interlace = fields[12];
    const std::uint32_t limit = maxSide > 0 ? std::uint32_t(maxSide) : 0;
    if (header.width == 0 || header.height == 0 || header.width > limit || header.height > limit) {
        reason = "picture size out of range";
        return std::nullopt;
    }
    if (!validDepth(header.colourType, header.depth) || fields[10] != 0 || fields[11] != 0 ||
        header.interlace > 1) {
        reason = "unknown colour type, bit depth or method in IHDR";
        return std::nullopt;
    }
    return header;
}

struct Chunk {
    std::uint32_t type = 0;
    const std::uint8_t* body = nullptr;
    std::uint32_t length = 0;
    std::uint32_t crc = 0;
};

// The chunk starting at `at` (at most `size`), or nullopt when the bytes end inside it.
std::optional<Chunk> chunkAt(const std::uint8_t* data, std::size_t size, std::size_t at) {
    if (size - at < kChunkFrame) {
        return std::nullopt;
    }
    const std::uint32_t length = be32(data + at);
    if (length > kMaxChunkLength || length > size - at - kChunkFrame) {
        return std::nullopt;
    }
    return Chunk{be32(data + at + 4), data + at + 8, length, be32(data + at + 8 + length)};
}

bool crcMatches(const Chunk& chunk) {
    return libdeflate_crc32(0, chunk.body - 4, chunk.length + 4u) == chunk.crc;
}

bool lettersOnly(std::uint32_t type) {
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint8_t c = std::uint8_t(type >> shift);
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
            return false;
        }
    }
    return true;
}

bool critical(std::uint32_t type) {
    return (type & 0x20000000u) == 0;  // an upper-case first letter
}

struct Span {
    const std::uint8_t* data;
    std::size_t size;
};

// What the chunks before and of the image data say. Pointers are into the file's bytes.
struct Chunks {
    const std::uint8_t* palette = nullptr;       // PLTE data, three bytes an entry
    int paletteSize = 0;                         // entries a sample can reach
    const std::uint8_t* transparency = nullptr;  // the tRNS data taken, or null
    std::uint32_t transparencyLength = 0;
    std::vector<Span> imageData;  // the IDAT chunks' data, in order
    std::uint64_t imageDataSize = 0;
};

// A tRNS chunk counts as libpng counts it: the first one that is valid for the colour type and,
// for a palette, comes after PLTE and is no longer than it. Others are ignored, not errors.
bool takeTransparency(const Chunk& chunk, const ImageHeader& header, Chunks& chunks) {
    if (chunks.transparency) {
        return false;
    }
    switch (header.colourType) {
        case kGrey:
            if (chunk.length != 2) {
                return false;
            }
            break;
        case kRgb:
            if (chunk.length != 6) {
                return false;
            }
            break;
        case kPalette:
            if (!chunks.palette || chunk.length == 0 ||
                chunk.length > std::uint32_t(chunks.paletteSize)) {
                return false;
            }
            break;
        default:
            return false;  // alpha channels have no use for it
    }
    if (!crcMatches(chunk)) {
        return false;
    }
    chunks.transparency = chunk.body;
    chunks.transparencyLength = chunk.length;
    return true;
}

const char* takePalette(const Chunk& chunk, const ImageHeader& header, Chunks& chunks) {
    if (chunks.palette) {
        return "second PLTE chunk";
    }
    if (!crcMatches(chunk)) {
        return "PLTE CRC mismatch";
    }
    if (header.colourType != kPalette) {
        // A suggested palette for a true-colour or grey picture: not used.
        chunks.palette = chunk.body;
        return nullptr;
    }
    if (chunk.length == 0 || chunk.length % 3 != 0 || chunk.length > 3 * 256) {
        return "bad PLTE length";
    }
    chunks.palette = chunk.body;
    // Entries past what the bit depth can index are dropped, as libpng does.
    chunks.paletteSize = std::min(int(chunk.length / 3), 1 << header.depth);
    return nullptr;
}

// Walks the chunks after IHDR up to the end of the image data. Null when they are usable,
// otherwise why not.
const char* readChunks(const std::uint8_t* data, std::size_t size, const ImageHeader& header,
                       Chunks& chunks) {
    std::size_t at = kHeaderEnd;
    for (;;) {
        const std::optional<Chunk> chunk = chunkAt(data, size, at);
        if (!chunk) {
            return "file ends before the image data";
        }
        if (!lettersOnly(chunk->type)) {
            return "bad chunk type";
        }
        if (chunk->type == kIDAT) {
            break;
        }
        if (chunk->type == kPLTE) {
            if (const char* error = takePalette(*chunk, header, chunks)) {
                return error;
            }
        } else if (chunk->type == kTRNS) {
            takeTransparency(*chunk, header, chunks);
        } else if (chunk->type == kIHDR) {
            return "second IHDR chunk";
        } else if (chunk->type == kIEND) {
            return "no image data";
        } else if (critical(chunk->type)) {
            return "unknown critical chunk";
        }
        at += kChunkFrame + chunk->length;
    }
    if (header.colourType == kPalette && chunks.paletteSize == 0) {
        return "no PLTE before the image data";
    }
    // The image data runs up to the first other chunk; like libpng, nothing after it is read, so
    // a missing IEND or a damaged tail does not matter.
    for (std::optional<Chunk> chunk = chunkAt(data, size, at); chunk && chunk->type == kIDAT;
         chunk = chunkAt(data, size, at)) {
        if (!crcMatches(*chunk)) {
            return "IDAT CRC mismatch";
        }
        if (chunk->length > 0) {
            chunks.imageData.push_back({chunk->body, chunk->length});
            chunks.imageDataSize += chunk->length;
        }
        at += kChunkFrame + chunk->length;
    }
    return nullptr;
}

// Grey levels by sample value, the tRNS level (cut to the bit depth, as libpng does) see-through.
ColourTable greyTable(const ImageHeader& header, const Chunks& chunks) {
    ColourTable table{};
    const int levels = 1 << header.depth;
    for (int v = 0; v < levels; ++v) {
        const auto grey = std::uint8_t(v * 255 / (levels - 1));
        table[std::size_t(v)] = {grey, grey, grey, 255};
    }
    if (chunks.transparency) {
        table[std::size_t(be16(chunks.transparency) & (levels - 1))].a = 0;
    }
    return table;
}

// True when SDL2_image would widen the palette to RGBA through libpng (partial alpha or several
// transparent entries) rather than keep it with a colour key.
bool paletteWidened(const Chunks& chunks) {
    int transparent = 0;
    for (std::uint32_t i = 0; i < chunks.transparencyLength; ++i) {
        const std::uint8_t alpha = chunks.transparency[i];
        if (alpha != 0 && alpha != 255) {
            return true;
        }
        transparent += alpha == 0;
    }
    return transparent > 1;
}

ColourTable paletteTable(const Chunks& chunks) {
    // Samples past the palette are a fault of the file; they come out as through SDL2_image:
    // black, see-through unless the palette was widened.
    const bool widened = chunks.transparency && paletteWidened(chunks);
    ColourTable table;
    table.fill({0, 0, 0, std::uint8_t(widened ? 255 : 0)});
    for (int i = 0; i < chunks.paletteSize; ++i) {
        const std::uint8_t* entry = chunks.palette + 3 * i;
        const std::uint8_t alpha =
            std::uint32_t(i) < chunks.transparencyLength ? chunks.transparency[i] : 255;
        table[std::size_t(i)] = {entry[0], entry[1], entry[2], alpha};
    }
    return table;
}

struct FreeDecompressor {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

libdeflate_decompressor* decompressor() {
    // Allocated once per thread and kept: it is some tens of kilobytes of tables.
    thread_local std::unique_ptr<libdeflate_decompressor, FreeDecompressor> shared(
        libdeflate_alloc_decompressor());
    return shared.get();
}

const char* inflateImageData(const Chunks& chunks, std::uint8_t* out, std::size_t outSize) {
    libdeflate_decompressor* d = decompressor();
    if (!d) {
        return "out of memory";
    }
    const std::uint8_t* in = nullptr;
    std::size_t inSize = 0;
    std::unique_ptr<std::uint8_t[]> joined;
    if (chunks.imageData.size() == 1) {
        in = chunks.imageData.front().data;
        inSize = chunks.imageData.front().size;
    } else {
        inSize = std::size_t(chunks.imageDataSize);
        joined.reset(new (std::nothrow) std::uint8_t[inSize]);
        if (!joined) {
            return "out of memory";
        }
        std::uint8_t* to = joined.get();
        for (const Span& span : chunks.imageData) {
            std::memcpy(to, span.data, span.size);
            to += span.size;
        }
        in = joined.get();
    }
    // Bytes after the end of the zlib stream are ignored, as by libpng.
    switch (libdeflate_zlib_decompress(d, in, inSize, out, outSize, nullptr)) {
        case LIBDEFLATE_SUCCESS:
            return nullptr;
        case LIBDEFLATE_SHORT_OUTPUT:
            return "image data ends early";
        case LIBDEFLATE_INSUFFICIENT_SPACE:
            return "more image data than the picture holds";
        default:
            return "corrupt image data";
    }
}

struct Layout {
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t rowBytes = 0;      // one filtered row without its filter byte
    std::size_t pixelBytes = 0;    // the filters' unit: bytes a pixel, at least one
    std::size_t filteredSize = 0;  // what the image data inflates to
};

Layout layoutOf(const ImageHeader& header) {
    Layout layout;
    const std::size_t bits = std::size_t(channelsOf(header.colourType)) * header.depth;
    layout.width = header.width;
    layout.height = header.height;
    layout.rowBytes = (layout.width * bits + 7) / 8;
    layout.pixelBytes = std::max<std::size_t>(1, bits / 8);
    layout.filteredSize = layout.height * (layout.rowBytes + 1);
    return layout;
}

class RowWidener {
  public:
    RowWidener(const ImageHeader& header, const Chunks& chunks) : header_(header) {
        if (header.colourType == kGrey) {
            table_ = greyTable(header, chunks);
        } else if (header.colourType == kPalette) {
            table_ = paletteTable(chunks);
        } else if (header.colourType == kRgb && chunks.transparency) {
            keyed_ = true;
            for (int i = 0; i < 3; ++i) {
                key_[i] = std::uint8_t(be16(chunks.transparency + 2 * i));  // as libpng: low byte
            }
        }
    }

    void widen(std::uint8_t* out, const std::uint8_t* row, std::size_t width) const {
        switch (header_.colourType) {
            case kRgb:
                keyed_ ? widenKeyedRgb(out, row, width, key_) : widenRgb(out, row, width);
                break;
            case kGreyAlpha:
                widenGreyAlpha(out, row, width);
                break;
            case kGrey:
            case kPalette:
                widenIndexed(out, row, width, header_.depth, table_);
                break;
            default:
                break;  // RGBA rows are unfiltered in place
        }
    }

  private:
    const ImageHeader& header_;
    ColourTable table_{};
    std::uint8_t key_[3] = {0, 0, 0};
    bool keyed_ = false;
};

// Unfilters every row and widens it into `pixels` (rows of `pitch` bytes), reading the
// filtered image at `filtered`, which lies at the end of the same buffer:
// - RGBA rows are unfiltered onto themselves, the row above being their prior row. Row y lands
//   y + 1 bytes before where it was read; going forward, each byte is read before it is covered.
// - Every other row widens into at least as many bytes as it has filtered (1 + 3w <= 4w), so
//   the filtered image ends where the surface ends and widening row y never reaches row y + 1.
//   Those rows are unfiltered into two small row buffers, then widened.
const char* reconstruct(const ImageHeader& header, const Layout& layout, const Chunks& chunks,
                        const std::uint8_t* filtered, std::uint8_t* pixels, std::size_t pitch) {
    const bool inPlace = header.colourType == kRgba;
    const std::size_t n = layout.rowBytes;
    std::unique_ptr<std::uint8_t[]> rows(new (std::nothrow) std::uint8_t[3 * n]);
    if (!rows) {
        return "out of memory";
    }
    const std::uint8_t* prior = rows.get() + 2 * n;
    std::memset(rows.get() + 2 * n, 0, n);
    const RowWidener widener(header, chunks);
    for (std::size_t y = 0; y < layout.height; ++y) {
        const std::uint8_t* line = filtered + y * (n + 1);
        if (line[0] > std::uint8_t(Filter::kPaeth)) {
            return "bad row filter";
        }
        std::uint8_t* out = pixels + y * pitch;
        std::uint8_t* row = inPlace ? out : rows.get() + (y & 1) * n;
        unfilterRow(Filter(line[0]), row, line + 1, prior, n, layout.pixelBytes);
        widener.widen(out, row, layout.width);
        prior = row;
    }
    return nullptr;
}

// The image data inflated a few rows at a time through zlib, across the IDAT chunks in turn.
class StreamedImageData {
  public:
    explicit StreamedImageData(const Chunks& chunks) : chunks_(chunks) {
        ready_ = inflateInit(&stream_) == Z_OK;
    }
    ~StreamedImageData() {
        if (ready_) {
            inflateEnd(&stream_);
        }
    }
    StreamedImageData(const StreamedImageData&) = delete;
    StreamedImageData& operator=(const StreamedImageData&) = delete;

    // Fills `out` with the next `count` inflated bytes; the reason when it cannot.
    const char* read(std::uint8_t* out, std::size_t count) {
        if (!ready_) {
            return "out of memory";
        }
        stream_.next_out = out;
        stream_.avail_out = uInt(count);
        while (stream_.avail_out > 0) {
            if (stream_.avail_in == 0) {
                if (next_ == chunks_.imageData.size()) {
                    return "image data ends early";
                }
                const Span& span = chunks_.imageData[next_++];
                stream_.next_in = const_cast<Bytef*>(span.data);
                stream_.avail_in = uInt(span.size);
            }
            const int status = inflate(&stream_, Z_NO_FLUSH);
            if (status == Z_STREAM_END && stream_.avail_out > 0) {
                return "image data ends early";
            }
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
                return "corrupt image data";
            }
        }
        return nullptr;
    }

  private:
    const Chunks& chunks_;
    z_stream stream_{};
    std::size_t next_ = 0;
    bool ready_ = false;
};

}  // namespace

// Everything a band reader keeps between bands: the file, what its chunks say, the zlib stream,
// the row above and the band being filled.
struct BandReader::State {
    std::vector<std::uint8_t> file;
    ImageHeader header;
    Chunks chunks;
    Layout layout;
    std::unique_ptr<StreamedImageData> imageData;
    std::unique_ptr<RowWidener> widener;
    std::vector<std::uint8_t> line;   // one filtered row with its filter byte
    std::vector<std::uint8_t> row;    // the row being unfiltered
    std::vector<std::uint8_t> prior;  // the row above, unfiltered
    std::vector<std::uint8_t> band;
    std::size_t rowsDone = 0;
    bool failed = false;
};

std::unique_ptr<BandReader> BandReader::open(std::vector<std::uint8_t> file, int maxSide,
                                             std::string* why) {
    auto fail = [why](const char* text) -> std::unique_ptr<BandReader> {
        if (why) {
            *why = text;
        }
        return nullptr;
    };
    auto state = std::make_unique<State>();
    state->file = std::move(file);
    const char* reason = nullptr;
    const std::optional<ImageHeader> header =
        parseHeader(state->file.data(), state->file.size(), maxSide, reason);
    if (!header) {
        return fail(reason);
    }
    if (header->interlace != 0 || header->depth == 16) {
        return fail("interlaced or 16-bit (left to SDL2_image)");
    }
    if (std::uint64_t(header->width) * header->height * 4 > kMaxPixelBytes) {
        return fail("picture too large");
    }
    state->header = *header;
    if ((reason =
             readChunks(state->file.data(), state->file.size(), state->header, state->chunks))) {
        return fail(reason);
    }
    state->layout = layoutOf(state->header);
    if (state->chunks.imageDataSize * kMaxDeflateRatio < state->layout.filteredSize) {
        return fail("image data too short for the picture");
    }
    const std::size_t n = state->layout.rowBytes;
    state->line.resize(n + 1);
    state->row.resize(n);
    state->prior.assign(n, 0);
    state->imageData = std::make_unique<StreamedImageData>(state->chunks);
    state->widener = std::make_unique<RowWidener>(state->header, state->chunks);
    std::unique_ptr<BandReader> reader(new BandReader());
    reader->state_ = std::move(state);
    return reader;
}

BandReader::BandReader() = default;
BandReader::~BandReader() = default;

int BandReader::width() const {
    return int(state_->layout.width);
}

int BandReader::height() const {
    return int(state_->layout.height);
}

bool BandReader::done() const {
    return state_->rowsDone == state_->layout.height;
}

const char* BandReader::next(int rows, const BandSink& sink) {
    State& s = *state_;
    if (s.failed) {
        return "stopped";
    }
    const std::size_t count =
        std::min(std::size_t(std::max(rows, 1)), s.layout.height - s.rowsDone);
    const std::size_t n = s.layout.rowBytes;
    const std::size_t pitch = 4 * s.layout.width;
    s.band.resize(pitch * count);
    const bool rgba = s.header.colourType == kRgba;
    for (std::size_t i = 0; i < count; ++i) {
        if (const char* reason = s.imageData->read(s.line.data(), n + 1)) {
            s.failed = true;
            return reason;
        }
        if (s.line[0] > std::uint8_t(Filter::kPaeth)) {
            s.failed = true;
            return "bad row filter";
        }
        std::uint8_t* out = s.band.data() + i * pitch;
        std::uint8_t* row = rgba ? out : s.row.data();
        unfilterRow(Filter(s.line[0]), row, s.line.data() + 1, s.prior.data(), n,
                    s.layout.pixelBytes);
        s.widener->widen(out, row, s.layout.width);
        std::memcpy(s.prior.data(), row, n);
    }
    const int first = int(s.rowsDone);
    s.rowsDone += count;
    if (!sink(first, int(count), s.band.data(), int(pitch))) {
        s.failed = true;
        return "stopped";
    }
    return nullptr;
}

std::optional<Header> readHeader(const std::uint8_t* data, std::size_t size, int maxSide) {
    const char* reason = nullptr;
    const std::optional<ImageHeader> header = parseHeader(data, size, maxSide, reason);
    if (!header) {
        return std::nullopt;
    }
    return Header{int(header->width), int(header->height)};
}

bool decodeRgbaInto(const std::uint8_t* data, std::size_t size, int maxSide,
                    const PixelBuffer& buffer, std::string* why) {
    const char* reason = nullptr;
    auto fail = [&](const char* text) {
        if (why) {
            *why = text;
        }
        return false;
    };
    const std::optional<ImageHeader> header = parseHeader(data, size, maxSide, reason);
    if (!header) {
        return fail(reason);
    }
    if (header->interlace != 0) {
        return fail("interlaced (left to SDL2_image)");
    }
    if (header->depth == 16) {
        return fail("16-bit samples (left to SDL2_image)");
    }
    if (std::uint64_t(header->width) * header->height * 4 > kMaxPixelBytes) {
        return fail("picture too large");
    }
    Chunks chunks;
    if ((reason = readChunks(data, size, *header, chunks))) {
        return fail(reason);
    }
    const Layout layout = layoutOf(*header);
    if (chunks.imageDataSize * kMaxDeflateRatio < layout.filteredSize) {
        return fail("image data too short for the picture");
    }
    // Even stored uncompressed, the data is barely larger than the filtered image: a cap on what
    // is joined up for inflating.
    if (chunks.imageDataSize > 2 * std::uint64_t(layout.filteredSize) + 65536) {
        return fail("far more image data than the picture holds");
    }
    // One buffer holds the filtered image and then the pixels (see reconstruct), a filter byte a
    // row more than the pixels for RGBA, and is the caller's.
    const std::size_t pitch = 4 * layout.width;
    const std::size_t bufferSize = std::max(pitch * layout.height, layout.filteredSize);
    std::uint8_t* pixels = buffer(int(layout.width), int(layout.height), bufferSize);
    if (!pixels) {
        return fail("out of memory");
    }
    std::uint8_t* filtered = pixels + bufferSize - layout.filteredSize;
    ENGINE_ASSERT(pitch >= layout.rowBytes + 1 || header->colourType == kRgba,
                  "a widened row is shorter than its filtered row");
    if ((reason = inflateImageData(chunks, filtered, layout.filteredSize)) ||
        (reason = reconstruct(*header, layout, chunks, filtered, pixels, pitch))) {
        return fail(reason);
    }
    return true;
}

std::optional<Picture> decodeRgba(const std::uint8_t* data, std::size_t size, int maxSide,
                                  std::string* why) {
    Picture picture;
    const bool decoded = decodeRgbaInto(
        data, size, maxSide,
        [&picture](int width, int height, std::size_t bytes) {
            picture.width = width;
            picture.height = height;
            picture.rgba.resize(bytes);
            return picture.rgba.data();
        },
        why);
    if (!decoded) {
        return std::nullopt;
    }
    picture.rgba.resize(std::size_t(picture.width) * std::size_t(picture.height) * 4);
    return picture;
}

}  // namespace engine::png
