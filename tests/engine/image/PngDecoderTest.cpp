// PngDecoder: every colour type and bit depth it takes, each row filter, tRNS and split image
// data decode to the pixels SDL2_image gives; the game's own pictures too; broken files are
// refused without reading out of bounds, and what it does not take is left to SDL2_image.
#include "image/PngDecoder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
// The side limit handed to the decoder. The limit itself is allowed: the huge-size test needs a
// 16384 by 16384 header to be read, so that the pixel budget is what refuses it.
constexpr int kMaxSide = 16384;

// ---- Writing test pictures with libpng.

enum class Transparency { kNone, kKey, kAlphas };

// A recipe for one PNG file. The samples, palette and key all follow from these fields, so the
// same recipe gives the same picture each run. The defaults suit an opaque, non-interlaced
// picture, and paletteSize matters to palette pictures alone.
struct Picture {
    const char* name;
    int colourType;
    int depth;
    int width;
    int height;
    int filters = PNG_ALL_FILTERS;
    Transparency transparency = Transparency::kNone;
    int paletteSize = 0;
    std::size_t idatSize = 0;  // libpng's compression buffer: small values split IDAT up
    bool interlaced = false;
};

// GoogleTest finds this by argument-dependent lookup and names the case in its messages instead of
// dumping the struct's bytes.
void PrintTo(const Picture& picture, std::ostream* os) {
    *os << picture.name;
}

int channelsOf(int colourType) {
    switch (colourType) {
        case PNG_COLOR_TYPE_RGB:
            return 3;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return 2;
        case PNG_COLOR_TYPE_RGBA:
            return 4;
        // Grey has one sample per pixel, and so has a palette picture, whose sample is an index.
        default:
            return 1;
    }
}

// Samples that repeat (so keys match and filters wrap around) between random ones.
std::vector<Bytes> samplesFor(const Picture& p) {
    // The seed leaves out the filter, so the cases that differ just in their filter, such as
    // rgba_sub and rgba_up, hold the same pixels.
    std::mt19937 random(unsigned(p.width * 7919 + p.height * 31 + p.colourType));
    const int channels = channelsOf(p.colourType);
    // Palette samples must stay below the number of entries, which can be fewer than the depth
    // allows: three entries at 2 bits give 0 to 2, not 0 to 3.
    const int levels = p.colourType == PNG_COLOR_TYPE_PALETTE ? p.paletteSize : 1 << p.depth;
    const int bytesPerSample = p.depth == 16 ? 2 : 1;
    std::vector<Bytes> rows;
    for (int y = 0; y < p.height; ++y) {
        std::vector<int> values;
        for (int x = 0; x < p.width; ++x) {
            const bool repeat = random() % 3 == 0;
            for (int c = 0; c < channels; ++c) {
                // About one pixel in three gets the fixed colour. At 8 bits that is 0, 17, 34, 51
                // over four channels, and a single channel gets 0.
                values.push_back(repeat ? (c * 17) % levels : int(random() % unsigned(levels)));
            }
        }
        Bytes row;
        if (p.depth >= 8) {
            for (int v : values) {
                if (bytesPerSample == 2) {
                    // PNG stores 16-bit samples with the high byte first.
                    row.push_back(std::uint8_t(v >> 8));
                }
                row.push_back(std::uint8_t(v));
            }
        } else {
            // A row is rounded up to whole bytes: 13 samples of 4 bits are 52 bits and take 7
            // bytes. The zero fill matters because samples are or-ed in and the spare bits at the
            // end stay clear.
            row.assign((values.size() * std::size_t(p.depth) + 7) / 8, 0);
            for (std::size_t i = 0; i < values.size(); ++i) {
                const std::size_t bit = i * std::size_t(p.depth);
                // Samples fill a byte from its high end. At 2 bits the second sample starts at bit
                // 2 and is shifted left by 8 - 2 - 2 = 4. Depths 1, 2 and 4 divide 8, so no sample
                // straddles two bytes.
                row[bit / 8] |= std::uint8_t(values[i] << (8 - p.depth - int(bit % 8)));
            }
        }
        rows.push_back(row);
    }
    return rows;
}

// libpng's errors jump back here; kept apart so nothing with a destructor lives across setjmp.
bool writeWithLibpng(png_structp png, png_infop info, const Picture& p,
                     const std::vector<Bytes>& rows) {
    // The first return is 0 and writing goes on. An error in any libpng call below comes back here
    // with a nonzero value, and the caller frees the structures.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.height), p.depth, p.colourType,
                 p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    png_byte alphas[256];
    for (int i = 0; i < 256; ++i) {
        // The casts wrap modulo 256, which keeps the entries varied without a table: alpha 7 is 7
        // * 37 = 259, stored as 3.
        palette[i] = {png_byte(i * 7), png_byte(255 - i), png_byte(i * 13 + 5)};
        alphas[i] = png_byte(i * 37);
    }
    palette[2] = palette[0];  // a keyed entry's colour used again, opaque
    if (p.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, palette, p.paletteSize);
    }
    if (p.transparency != Transparency::kNone) {
        // The key is the colour of the first pixel; a palette keys entry 0 or grades them all.
        png_color_16 key{};
        const Bytes& first = rows.front();
        const int mask = (1 << std::min(p.depth, 8)) - 1;
        // Below 8 bits the first sample sits in the high bits of the first byte. At 2 bits the
        // shift is 6 and the mask 3. Taking the key from a real pixel ensures that at least one
        // pixel matches it.
        key.gray = png_uint_16(p.depth < 8 ? (first[0] >> (8 - p.depth)) & mask : first[0]);
        if (p.colourType == PNG_COLOR_TYPE_RGB) {
            key.red = first[0];
            key.green = first[1];
            key.blue = first[2];
        }
        const png_byte keyAlphas[2] = {0, 255};
        const bool graded = p.transparency == Transparency::kAlphas;
        // For a palette libpng writes the alpha list, and entries past its end count as opaque, so
        // two values are enough to key entry 0. For grey and RGB it writes the key colour and the
        // list goes unused.
        png_set_tRNS(png, info, graded ? alphas : keyAlphas, graded ? p.paletteSize : 2, &key);
    }
    png_set_filter(png, PNG_FILTER_TYPE_BASE, p.filters);
    if (p.idatSize > 0) {
        // The compressed stream leaves in pieces of this size, one IDAT chunk each, so a small
        // value makes the decoder carry on across chunk borders.
        png_set_compression_buffer_size(png, p.idatSize);
    }
    png_write_info(png, info);
    // Adam7 takes seven passes. Whole rows are handed over in each one and libpng picks out the
    // pixels that belong to the pass.
    const int passes = p.interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (const Bytes& row : rows) {
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, nullptr);
    return true;
}

// Writes the picture to memory: the callback appends whatever libpng emits to out, which it
// reaches through the io pointer. A failure is reported to the running test and gives an empty
// file.
Bytes encode(const Picture& p) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Bytes out;
    png_set_write_fn(
        png, &out,
        [](png_structp writer, png_bytep data, png_size_t size) {
            auto* to = static_cast<Bytes*>(png_get_io_ptr(writer));
            to->insert(to->end(), data, data + size);
        },
        nullptr);
    // The samples are made here, outside the function that calls setjmp, so they are destroyed
    // normally even when libpng jumps.
    const bool written = writeWithLibpng(png, info, p, samplesFor(p));
    // Needed on both paths, since after an error the structures are still allocated.
    png_destroy_write_struct(&png, &info);
    EXPECT_TRUE(written) << p.name;
    return written ? out : Bytes{};
}

// ---- Decoding three ways into plain RGBA rows.

struct Pixels {
    // The common form for comparing readers: four bytes a pixel in R, G, B, A order, top row
    // first, with no padding between rows.
    int width = 0;
    int height = 0;
    Bytes rgba;
};

// Takes over the surface and frees it. The surface must hold four bytes a pixel, and null becomes
// an empty result, so a failed load can be passed straight in.
std::optional<Pixels> pixelsOf(SDL_Surface* surface) {
    if (!surface) {
        return std::nullopt;
    }
    Pixels pixels{surface->w, surface->h, {}};
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
        // The pitch may be more than 4 * w, so rows are copied one at a time and the padding is
        // left out.
        pixels.rgba.insert(pixels.rgba.end(), row, row + 4 * surface->w);
    }
    SDL_FreeSurface(surface);
    return pixels;
}

std::optional<Pixels> ours(const Bytes& file, std::string* why = nullptr) {
    // An exact-size copy, so the sanitizers see any read past the end.
    const std::unique_ptr<std::uint8_t[]> exact(
        new std::uint8_t[std::max<std::size_t>(1, file.size())]);
    std::copy(file.begin(), file.end(), exact.get());
    std::optional<engine::png::Picture> picture =
        engine::png::decodeRgba(exact.get(), file.size(), kMaxSide, why);
    if (!picture) {
        return std::nullopt;
    }
    // Later comparisons index by width and height, so the buffer has to be exactly that large.
    EXPECT_EQ(picture->rgba.size(), std::size_t(picture->width) * std::size_t(picture->height) * 4);
    return Pixels{picture->width, picture->height, std::move(picture->rgba)};
}

// The picture put together from bands of a band reader, each checked to follow the one before.
std::optional<Pixels> inBands(const Bytes& file, int bandRows) {
    // Reads through BandReader instead of decodeRgba, so both ways into the decoder can be held
    // against the same reference. Five rows asked for two at a time arrive as 2, 2 and 1.
    std::unique_ptr<engine::png::BandReader> reader = engine::png::BandReader::open(file, kMaxSide);
    if (!reader) {
        return std::nullopt;
    }
    Pixels pixels{reader->width(), 0, {}};
    while (!reader->done()) {
        // A null result means success; otherwise it is the reason for the failure.
        const char* failed = reader->next(
            bandRows, [&](int firstRow, int rows, const std::uint8_t* band, int pitch) {
                // The height so far is also the next row expected, so a gap, a repeat or a band
                // out of order shows up here.
                EXPECT_EQ(firstRow, pixels.height);
                EXPECT_LE(rows, bandRows);
                EXPECT_EQ(pitch, 4 * pixels.width);
                pixels.height = firstRow + rows;
                // The pitch was checked to have no padding, so the whole band can be copied in one
                // go. The bytes are taken now, without relying on the buffer after the callback
                // returns.
                pixels.rgba.insert(pixels.rgba.end(), band, band + std::size_t(rows) * pitch);
                return true;
            });
        if (failed) {
            // Rows already delivered are thrown away: a picture that fails late counts as none.
            return std::nullopt;
        }
    }
    return pixels;
}

std::optional<Pixels> viaSdlImage(const Bytes& file) {
    // The final 1 makes SDL2_image close the stream whether or not the load succeeds.
    SDL_Surface* decoded = IMG_Load_RW(SDL_RWFromConstMem(file.data(), int(file.size())), 1);
    if (!decoded) {
        return std::nullopt;
    }
    // RGBA32 means R, G, B, A in memory on either byte order, which matches the decoder's rows.
    // The conversion also expands palettes and keys into plain alpha.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    return pixelsOf(converted);
}

// libpng's own reading, for the grey keys SDL2_image gets wrong.
std::optional<Pixels> viaLibpng(const Bytes& file) {
    png_image image{};
    // The simplified API requires the version to be set before the first call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        return std::nullopt;
    }
    // The format has to be chosen between the two reading steps: it asks for conversion to 8-bit
    // RGBA, and PNG_IMAGE_SIZE on the next line is computed from it.
    image.format = PNG_FORMAT_RGBA;
    Pixels pixels{int(image.width), int(image.height), Bytes(PNG_IMAGE_SIZE(image))};
    // A row stride of 0 asks for rows without padding.
    if (!png_image_finish_read(&image, nullptr, pixels.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return pixels;
}

::testing::AssertionResult samePixels(const std::optional<Pixels>& got,
                                      const std::optional<Pixels>& want) {
    // Two missing pictures are a failure too, so a refusal cannot pass as a match and has to be
    // tested on its own.
    if (!got || !want) {
        return ::testing::AssertionFailure()
               << (got ? "" : "ours gave none ") << (want ? "" : "the reference gave none");
    }
    // This must come before the pixels: std::mismatch walks the second buffer for the length of
    // the first and would run past the end of a smaller one.
    if (got->width != want->width || got->height != want->height) {
        return ::testing::AssertionFailure()
               << "size " << got->width << "x" << got->height << " instead of " << want->width
               << "x" << want->height;
    }
    const auto [at, wanted] = std::mismatch(got->rgba.begin(), got->rgba.end(), want->rgba.begin());
    if (at == got->rgba.end()) {
        return ::testing::AssertionSuccess();
    }
    // Four bytes make a pixel. At width 37, byte 301 is in pixel 75, which is column 1 of row 2.
    const std::size_t pixel = std::size_t(at - got->rgba.begin()) / 4;
    const std::size_t width = std::size_t(got->width);
    auto rgba = [pixel](const Bytes& b) {
        return std::to_string(b[4 * pixel]) + "," + std::to_string(b[4 * pixel + 1]) + "," +
               std::to_string(b[4 * pixel + 2]) + "," + std::to_string(b[4 * pixel + 3]);
    };
    return ::testing::AssertionFailure()
           << "pixel (" << pixel % width << ", " << pixel / width << ") is " << rgba(got->rgba)
           << " instead of " << rgba(want->rgba);
}

// ---- Every format taken, compared with SDL2_image.

class PngDecoderFormats : public ::testing::TestWithParam<Picture> {};

// Encodes the picture, checks its header, decodes it whole against the reference, and then in
// bands against the whole result. The bands therefore need no reference of their own.
TEST_P(PngDecoderFormats, DecodesAsSdlImage) {
    const Picture& p = GetParam();
    const Bytes file = encode(p);
    const std::optional<engine::png::Header> header =
        engine::png::readHeader(file.data(), file.size(), kMaxSide);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width, p.width);
    EXPECT_EQ(header->height, p.height);
    std::string why;
    const std::optional<Pixels> got = ours(file, &why);
    ASSERT_TRUE(got) << why;
    // SDL2_image turns a keyed grey picture into false colours; libpng reads it right.
    const bool keyedGrey =
        p.colourType == PNG_COLOR_TYPE_GRAY && p.transparency != Transparency::kNone;
    EXPECT_TRUE(samePixels(got, keyedGrey ? viaLibpng(file) : viaSdlImage(file)));
    // The Up, Average and Paeth filters read the row above, so short bands show whether the last
    // row is carried from one band to the next. 64 rows exceed every height in the table and give
    // the picture in one band.
    for (int bandRows : {1, 2, 3, 64}) {
        EXPECT_TRUE(samePixels(inBands(file, bandRows), got)) << bandRows << " rows a band";
    }
}

constexpr int kSub = PNG_FILTER_SUB;
constexpr int kUp = PNG_FILTER_UP;
constexpr int kAvg = PNG_FILTER_AVG;
constexpr int kPaeth = PNG_FILTER_PAETH;
// This is the row filter. The transparency of the same name is scoped and written T::kNone in the
// table.
constexpr int kNone = PNG_FILTER_NONE;
constexpr int kGrey = PNG_COLOR_TYPE_GRAY;
constexpr int kRgb = PNG_COLOR_TYPE_RGB;
constexpr int kPalette = PNG_COLOR_TYPE_PALETTE;
constexpr int kGreyAlpha = PNG_COLOR_TYPE_GRAY_ALPHA;
constexpr int kRgba = PNG_COLOR_TYPE_RGBA;
using T = Transparency;

// Each filter is tried alone and mixed. Widths at low depths are chosen to leave a partly used
// last byte: 9 pixels at 1 bit take 2 bytes. The 1x1 cases have neither a left nor an upper
// neighbour for a filter to use. The names become test names, so they must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, PngDecoderFormats,
    ::testing::Values(
        Picture{"rgba_none", kRgba, 8, 37, 9, kNone}, Picture{"rgba_sub", kRgba, 8, 37, 9, kSub},
        Picture{"rgba_up", kRgba, 8, 37, 9, kUp}, Picture{"rgba_average", kRgba, 8, 37, 9, kAvg},
        Picture{"rgba_paeth", kRgba, 8, 37, 9, kPaeth},
        Picture{"rgba_mixed_split_idat", kRgba, 8, 64, 40, PNG_ALL_FILTERS, T::kNone, 0, 97},
        Picture{"rgba_1x1", kRgba, 8, 1, 1, kPaeth}, Picture{"rgb_none", kRgb, 8, 23, 7, kNone},
        Picture{"rgb_sub", kRgb, 8, 23, 7, kSub}, Picture{"rgb_up", kRgb, 8, 23, 7, kUp},
        Picture{"rgb_average", kRgb, 8, 23, 7, kAvg}, Picture{"rgb_paeth", kRgb, 8, 23, 7, kPaeth},
        Picture{"rgb_key", kRgb, 8, 29, 11, PNG_ALL_FILTERS, T::kKey},
        Picture{"rgb_1x1", kRgb, 8, 1, 1, kNone},
        Picture{"grey_alpha_paeth", kGreyAlpha, 8, 19, 6, kPaeth},
        Picture{"grey_alpha_average", kGreyAlpha, 8, 19, 6, kAvg},
        Picture{"grey8_sub", kGrey, 8, 21, 5, kSub},
        Picture{"grey8_paeth", kGrey, 8, 21, 5, kPaeth},
        Picture{"grey4_average", kGrey, 4, 13, 5, kAvg}, Picture{"grey2_up", kGrey, 2, 11, 5, kUp},
        Picture{"grey1_paeth", kGrey, 1, 17, 5, kPaeth},
        Picture{"grey8_key", kGrey, 8, 21, 5, PNG_ALL_FILTERS, T::kKey},
        Picture{"grey2_key", kGrey, 2, 9, 4, PNG_ALL_FILTERS, T::kKey},
        Picture{"palette8", kPalette, 8, 31, 7, PNG_ALL_FILTERS, T::kNone, 200},
        Picture{"palette8_key", kPalette, 8, 31, 7, kPaeth, T::kKey, 256},
        Picture{"palette8_alphas", kPalette, 8, 31, 7, kSub, T::kAlphas, 100},
        Picture{"palette4_key", kPalette, 4, 15, 6, kAvg, T::kKey, 16},
        Picture{"palette2_alphas", kPalette, 2, 7, 3, kUp, T::kAlphas, 3},
        Picture{"palette1", kPalette, 1, 9, 2, kPaeth, T::kNone, 2},
        Picture{"palette1_1x1", kPalette, 1, 1, 1, kNone, T::kKey, 2}),
    [](const ::testing::TestParamInfo<Picture>& info) { return std::string(info.param.name); });

// ---- The game's own pictures.

Bytes readFile(const std::filesystem::path& path) {
    // Binary mode keeps line-end bytes untouched. A file that cannot be opened reads as empty,
    // which the decoder then refuses.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PngDecoder, GameAssetsDecodeAsSdlImage) {
    int pictures = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             std::filesystem::path(ZELLIVAN_ASSETS_DIR))) {
        if (entry.path().extension() != ".png") {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        const Bytes file = readFile(entry.path());
        std::string why;
        const std::optional<Pixels> got = ours(file, &why);
        ASSERT_TRUE(got) << why;
        EXPECT_TRUE(samePixels(got, viaSdlImage(file)));
        EXPECT_TRUE(samePixels(inBands(file, 64), got));
        ++pictures;
    }
    // Without this an empty folder would pass with nothing compared.
    EXPECT_GT(pictures, 0);
}

// ---- Chunk surgery on a good file.

struct RawChunk {
    // One chunk taken apart for editing. Neither length nor CRC is kept: fileOf works both out
    // again, so an edit to the data reaches the check it is meant for instead of failing on the
    // CRC.
    std::string type;
    Bytes data;
    bool badCrc = false;
};

std::vector<RawChunk> chunksOf(const Bytes& file) {
    std::vector<RawChunk> chunks;
    // The chunks start after the 8-byte signature. Each takes 12 bytes besides its data: length,
    // type and CRC at 4 bytes each. IHDR with its 13 data bytes thus runs from 8 to 33. The stored
    // length is relied on, so the input must be a well-formed file.
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::size_t length = (std::size_t(file[at]) << 24) | (file[at + 1] << 16) |
                                   (file[at + 2] << 8) | file[at + 3];
        chunks.push_back(
            {std::string(file.begin() + long(at) + 4, file.begin() + long(at) + 8),
             Bytes(file.begin() + long(at) + 8, file.begin() + long(at + 8 + length))});
        at += 12 + length;
    }
    return chunks;
}

void appendBe32(Bytes& out, std::uint32_t v) {
    // High byte first, as PNG wants its integers: 300 becomes 0, 0, 1, 44.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(std::uint8_t(v >> shift));
    }
}

Bytes fileOf(const std::vector<RawChunk>& chunks) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (const RawChunk& chunk : chunks) {
        appendBe32(out, std::uint32_t(chunk.data.size()));
        // The CRC covers type and data but not the length, so the start of the type is noted once
        // the length is written.
        const std::size_t typeAt = out.size();
        out.insert(out.end(), chunk.type.begin(), chunk.type.end());
        out.insert(out.end(), chunk.data.begin(), chunk.data.end());
        const uLong crc = crc32(0, out.data() + typeAt, uInt(out.size() - typeAt));
        // Flipping the lowest bit is sure to make the CRC wrong, whatever the data.
        appendBe32(out, std::uint32_t(crc) ^ (chunk.badCrc ? 1u : 0u));
    }
    return out;
}

std::size_t indexOf(const std::vector<RawChunk>& chunks, const std::string& type) {
    // Gives the first match, or the number of chunks when there is none. Callers use the result as
    // an index without a check, so the type must be present.
    return std::size_t(std::find_if(chunks.begin(), chunks.end(),
                                    [&](const RawChunk& c) { return c.type == type; }) -
                       chunks.begin());
}

// The image data joined and inflated, and a single IDAT chunk in its place.
Bytes filteredRows(const std::vector<RawChunk>& chunks, std::size_t size) {
    // The IDAT chunks are one zlib stream cut at arbitrary places, so they have to be joined
    // before inflating.
    Bytes joined;
    for (const RawChunk& chunk : chunks) {
        if (chunk.type == "IDAT") {
            joined.insert(joined.end(), chunk.data.begin(), chunk.data.end());
        }
    }
    Bytes rows(size);
    uLongf length = size;
    // The buffer must have room for all the rows, or uncompress fails. The result keeps the filter
    // byte in front of each row.
    EXPECT_EQ(uncompress(rows.data(), &length, joined.data(), joined.size()), Z_OK);
    return rows;
}

void replaceImageData(std::vector<RawChunk>& chunks, const Bytes& rows) {
    // compressBound gives the worst case; the vector is cut to the real length afterwards.
    Bytes packed(compressBound(rows.size()));
    uLongf length = packed.size();
    compress(packed.data(), &length, rows.data(), rows.size());
    packed.resize(length);
    // The position is taken before the old chunks go. Nothing in front of the first IDAT is
    // removed, so it still holds afterwards.
    const std::size_t first = indexOf(chunks, "IDAT");
    chunks.erase(std::remove_if(chunks.begin(), chunks.end(),
                                [](const RawChunk& c) { return c.type == "IDAT"; }),
                 chunks.end());
    chunks.insert(chunks.begin() + long(first), RawChunk{"IDAT", packed});
}

// A palette picture with graded alphas, a text chunk and its data over several IDAT chunks.
const Picture kBase{"base", kPalette, 8, 12, 5, PNG_ALL_FILTERS, T::kAlphas, 40, 20};
// Five rows of 12 one-byte samples, each row led by its filter byte: 5 * 13 = 65 bytes.
constexpr std::size_t kBaseFilteredSize = 5 * (12 + 1);

std::vector<RawChunk> baseChunks() {
    std::vector<RawChunk> chunks = chunksOf(encode(kBase));
    // The explicit length keeps the zero byte that parts keyword from text; without it the string
    // would end there.
    const std::string text = std::string("Comment\0made for the test", 26);
    // Placed right after IHDR, the text is chunk 1, which the damage cases below count on.
    chunks.insert(chunks.begin() + 1, RawChunk{"tEXt", Bytes(text.begin(), text.end())});
    return chunks;
}

// A refusal must come with a reason. The other outcome asks for the same pixels as SDL2_image,
// even where the file is damaged.
enum class Outcome { kRefused, kAsSdlImage };

// One edit to the chunks of the base picture, made before they are put back together, and what the
// decoder should do with the result.
struct Damage {
    const char* name;
    std::function<void(std::vector<RawChunk>&)> apply;
    Outcome outcome;
};

void PrintTo(const Damage& damage, std::ostream* os) {
    *os << damage.name;
}

class PngDecoderDamage : public ::testing::TestWithParam<Damage> {};

// Each case starts from a fresh base picture, so edits do not add up. The band reader may accept a
// file that the full decode refuses, and is then held to SDL2_image's pixels.
TEST_P(PngDecoderDamage, RefusesOrMatchesSdlImage) {
    std::vector<RawChunk> chunks = baseChunks();
    GetParam().apply(chunks);
    const Bytes file = fileOf(chunks);
    std::string why;
    const std::optional<Pixels> got = ours(file, &why);
    if (GetParam().outcome == Outcome::kRefused) {
        EXPECT_FALSE(got);
        EXPECT_FALSE(why.empty());
    } else {
        EXPECT_TRUE(samePixels(got, viaSdlImage(file))) << why;
    }
    // Band by band it reads no further than the rows need; what it takes, SDL2_image reads alike.
    if (const std::optional<Pixels> banded = inBands(file, 2)) {
        EXPECT_TRUE(samePixels(banded, viaSdlImage(file)));
    }
}

void badCrcOn(std::vector<RawChunk>& chunks, const std::string& type) {
    // Marks the first chunk of the type; the CRC itself is spoilt when fileOf writes it.
    chunks[indexOf(chunks, type)].badCrc = true;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PngDecoderDamage,
    ::testing::Values(
        Damage{"intact", [](auto&) {}, Outcome::kAsSdlImage},
        Damage{"ihdr_crc", [](auto& c) { badCrcOn(c, "IHDR"); }, Outcome::kRefused},
        Damage{"plte_crc", [](auto& c) { badCrcOn(c, "PLTE"); }, Outcome::kRefused},
        Damage{"idat_crc", [](auto& c) { c[indexOf(c, "IDAT") + 1].badCrc = true; },
               Outcome::kRefused},
        // libpng drops ancillary chunks with a bad CRC, tRNS included, and never reads IEND.
        Damage{"trns_crc", [](auto& c) { badCrcOn(c, "tRNS"); }, Outcome::kAsSdlImage},
        Damage{"text_crc", [](auto& c) { badCrcOn(c, "tEXt"); }, Outcome::kAsSdlImage},
        Damage{"iend_crc", [](auto& c) { badCrcOn(c, "IEND"); }, Outcome::kAsSdlImage},
        Damage{"no_iend", [](auto& c) { c.pop_back(); }, Outcome::kAsSdlImage},
        Damage{"trns_longer_than_palette",
               [](auto& c) { c[indexOf(c, "tRNS")].data.resize(41, 7); }, Outcome::kAsSdlImage},
        Damage{"trns_before_plte",
               [](auto& c) { std::swap(c[indexOf(c, "tRNS")], c[indexOf(c, "PLTE")]); },
               Outcome::kAsSdlImage},
        Damage{"unknown_critical_after_data",
               [](auto& c) {
                   // A capital first letter marks a chunk as critical, one a reader must know.
                   // Here it goes between the image data and IEND, where it does no harm, while
                   // the next case puts the same chunk ahead of the data and is refused.
                   c.insert(c.end() - 1, RawChunk{"ZZZZ", {}});
               },
               Outcome::kAsSdlImage},
        Damage{"unknown_critical_before_data",
               [](auto& c) {
                   c.insert(c.begin() + 1, RawChunk{"ZZZZ", {}});
               },
               Outcome::kRefused},
        Damage{"chunk_type_not_letters",
               [](auto& c) {
                   // Chunk types are four ASCII letters, so the digit makes this one invalid.
                   c.insert(c.begin() + 1, RawChunk{"a1bc", {}});
               },
               Outcome::kRefused},
        Damage{"second_ihdr", [](auto& c) { c.insert(c.begin() + 1, c.front()); },
               Outcome::kRefused},
        Damage{
            "second_plte",
            [](auto& c) { c.insert(c.begin() + long(indexOf(c, "PLTE")), c[indexOf(c, "PLTE")]); },
            Outcome::kRefused},
        Damage{"no_plte", [](auto& c) { c.erase(c.begin() + long(indexOf(c, "PLTE"))); },
               Outcome::kRefused},
        Damage{"plte_too_long", [](auto& c) { c[indexOf(c, "PLTE")].data.resize(3 * 257); },
               Outcome::kRefused},
        Damage{"plte_not_whole_entries", [](auto& c) { c[indexOf(c, "PLTE")].data.pop_back(); },
               Outcome::kRefused},
        Damage{"iend_before_data", [](auto& c) { c.insert(c.begin() + 1, c.back()); },
               Outcome::kRefused},
        Damage{"no_image_data",
               [](auto& c) {
                   // The image data is spread over several chunks, so all of them must go.
                   c.erase(std::remove_if(c.begin(), c.end(),
                                          [](const RawChunk& r) { return r.type == "IDAT"; }),
                           c.end());
               },
               Outcome::kRefused},
        Damage{"image_data_corrupt",
               [](auto& c) {
                   Bytes& data = c[indexOf(c, "IDAT") + 1].data;
                   // One bit is flipped in the second IDAT chunk. The chunk's CRC is worked out
                   // afterwards and fits, which leaves the damage to be found while inflating.
                   data[data.size() / 2] ^= 0x10;
               },
               Outcome::kRefused},
        Damage{"other_chunk_inside_image_data",
               [](auto& c) { c.insert(c.begin() + long(indexOf(c, "IDAT")) + 1, c[1]); },
               Outcome::kRefused},
        Damage{"image_data_a_row_short",
               [](auto& c) {
                   Bytes rows = filteredRows(c, kBaseFilteredSize);
                   // 13 bytes are one filtered row, so 65 become 52: a whole zlib stream that
                   // holds four rows instead of five.
                   rows.resize(rows.size() - 13);
                   replaceImageData(c, rows);
               },
               Outcome::kRefused},
        Damage{"image_data_a_row_long",
               [](auto& c) {
                   Bytes rows = filteredRows(c, kBaseFilteredSize);
                   // The reverse: 78 bytes, a sixth row the header does not announce.
                   rows.insert(rows.end(), 13, 0);
                   replaceImageData(c, rows);
               },
               Outcome::kRefused},
        Damage{"bad_row_filter",
               [](auto& c) {
                   Bytes rows = filteredRows(c, kBaseFilteredSize);
                   // Rows are 13 bytes long, so this is the filter byte of row 3. PNG defines
                   // filters 0 to 4, which makes 5 the first invalid one.
                   rows[3 * 13] = 5;
                   replaceImageData(c, rows);
               },
               Outcome::kRefused},
        Damage{"sample_past_the_palette",
               [](auto& c) {
                   Bytes rows = filteredRows(c, kBaseFilteredSize);
                   rows[0] = 0;  // row 0 unfiltered
                   // The 12 samples become index 250 in a palette of 40 entries. The picture is
                   // still accepted, and its pixels have to be those SDL2_image shows.
                   std::fill(rows.begin() + 1, rows.begin() + 13, 250);
                   replaceImageData(c, rows);
               },
               Outcome::kAsSdlImage},
        Damage{"bytes_after_the_zlib_stream",
               [](auto& c) {
                   // The chunk before IEND is the last IDAT, so the nine bytes come after the end
                   // of the zlib stream but inside a chunk with a valid CRC.
                   c[indexOf(c, "IEND") - 1].data.resize(c[indexOf(c, "IEND") - 1].data.size() + 9,
                                                         0xab);
               },
               Outcome::kAsSdlImage},
        Damage{"far_more_bytes_than_the_picture_needs",
               [](auto& c) { c[indexOf(c, "IEND") - 1].data.resize(70000, 0xab); },
               Outcome::kRefused},
        Damage{"zlib_preset_dictionary",
               [](auto& c) {
                   Bytes& data = c[indexOf(c, "IDAT")].data;
                   data[0] = 0x78;
                   // A zlib header read as a 16-bit number must be a multiple of 31: 0x78bb is
                   // 30907 = 31 * 997. The header is thus valid, and the request for a dictionary
                   // is what gets refused.
                   data[1] = 0xbb;  // FDICT set, check bits valid
               },
               Outcome::kRefused}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST(PngDecoder, TruncatedAnywhereIsRefusedUntilTheImageDataIsWhole) {
    const std::vector<RawChunk> chunks = baseChunks();
    const Bytes file = fileOf(chunks);
    const std::optional<Pixels> whole = viaSdlImage(file);
    ASSERT_TRUE(whole);
    // IEND has no data, so it is 12 bytes: length, type and CRC. A file cut exactly here still
    // holds the last IDAT with its CRC and must decode.
    const std::size_t dataEnd = file.size() - 12;  // everything but IEND
    // Each shorter length is tried, from the empty file up, so a cut falls inside every field of
    // every chunk.
    for (std::size_t size = 0; size < file.size(); ++size) {
        const Bytes cut(file.begin(), file.begin() + long(size));
        const std::optional<Pixels> got = ours(cut);
        if (size < dataEnd) {
            EXPECT_FALSE(got) << "cut at " << size;
        } else {
            EXPECT_TRUE(samePixels(got, whole)) << "cut at " << size;
        }
    }
}

TEST(PngDecoder, LeavesWhatItDoesNotTakeToSdlImage) {
    SDL_Surface* bitmap = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    Bytes bmp(4096);
    SDL_RWops* to = SDL_RWFromMem(bmp.data(), int(bmp.size()));
    // The 0 leaves the stream open, as its position is needed next to learn how many bytes were
    // written.
    SDL_SaveBMP_RW(bitmap, to, 0);
    bmp.resize(std::size_t(SDL_RWtell(to)));
    SDL_RWclose(to);
    SDL_FreeSurface(bitmap);
    // Just the opening bytes of a JPEG file, enough to be told from a PNG but not to be loaded by
    // anyone.
    const Bytes jpegStart = {0xff, 0xd8, 0xff, 0xe0, 0, 16, 'J', 'F', 'I', 'F', 0};
    struct Case {
        const char* name;
        Bytes file;
        bool hasHeader;
    };
    const Case cases[] = {
        {"interlaced", encode(Picture{"interlaced", kRgba, 8, 9, 9, kPaeth, T::kNone, 0, 0, true}),
         true},
        {"16-bit", encode(Picture{"deep", kRgb, 16, 5, 3}), true},
        {"bmp", bmp, false},
        {"jpeg", jpegStart, false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_FALSE(ours(c.file, &why));
        EXPECT_FALSE(why.empty());
        // An interlaced or 16-bit picture is refused by the decoder, yet its header reads well, so
        // its size can be had before SDL2_image loads it.
        EXPECT_EQ(bool(engine::png::readHeader(c.file.data(), c.file.size(), kMaxSide)),
                  c.hasHeader);
        // Comparing with std::string compares the text of the names; two plain literals would
        // compare addresses.
        EXPECT_EQ(bool(viaSdlImage(c.file)),
                  c.name != std::string("jpeg") && c.name != std::string("empty"));
    }
}

TEST(PngDecoder, HeaderChecks) {
    const Bytes good = encode(Picture{"header", kRgb, 8, 300, 200});
    // Changes one byte of the IHDR data: width is at 0 to 3, height at 4 to 7, then depth at 8,
    // colour type at 9, compression at 10, filter method at 11 and interlacing at 12. The rebuilt
    // file has a matching CRC, so the value itself must cause the refusal.
    auto withIhdr = [&](std::size_t offset, std::uint8_t value) {
        std::vector<RawChunk> chunks = chunksOf(good);
        chunks.front().data[offset] = value;
        return fileOf(chunks);
    };
    struct Case {
        const char* name;
        Bytes file;
        int maxSide;
        bool valid;
    };
    Bytes badCrc = good;
    // Signature, length, type and 13 data bytes take 8 + 4 + 4 + 13 = 29 bytes, so the CRC fills
    // bytes 29 to 32 and this one is part of it. The header is therefore complete at 33 bytes and
    // not at 32.
    badCrc[30] ^= 1;
    const Case cases[] = {
        {"good", good, kMaxSide, true},
        {"first 33 bytes", Bytes(good.begin(), good.begin() + 33), kMaxSide, true},
        {"first 32 bytes", Bytes(good.begin(), good.begin() + 32), kMaxSide, false},
        {"as wide as allowed", good, 300, true},
        {"wider than allowed", good, 299, false},
        {"zero width",
         [&] {
             std::vector<RawChunk> c = chunksOf(good);
             // Clears all four width bytes, since a single changed byte would leave 300 = 0x12c
             // nonzero.
             std::fill(c.front().data.begin(), c.front().data.begin() + 4, 0);
             return fileOf(c);
         }(),
         kMaxSide, false},
        {"RGB at 4 bits", withIhdr(8, 4), kMaxSide, false},
        {"colour type 5", withIhdr(9, 5), kMaxSide, false},
        {"compression 1", withIhdr(10, 1), kMaxSide, false},
        {"filter method 1", withIhdr(11, 1), kMaxSide, false},
        {"interlace 2", withIhdr(12, 2), kMaxSide, false},
        {"bad CRC", badCrc, kMaxSide, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto header = engine::png::readHeader(c.file.data(), c.file.size(), c.maxSide);
        EXPECT_EQ(bool(header), c.valid);
        if (!c.valid) {
            // What the header check refuses, decoding must refuse too. The reverse is not asked:
            // the first 33 bytes are a valid header with no picture behind it.
            EXPECT_FALSE(engine::png::decodeRgba(c.file.data(), c.file.size(), c.maxSide));
        }
    }
}

// Sizes are judged from the header, before anything is allocated: past the pixel budget is
// refused as too large, within it the few bytes of data cannot hold the picture.
TEST(PngDecoder, HugeSizesWithLittleDataAreRefusedBeforeAllocating) {
    const struct {
        std::uint32_t width, height;
        const char* reason;
    } cases[] = {
        {16384, 16384, "too large"},  // a 1 GiB surface
        {4097, 4097, "too large"},    // just past 64 MiB
        {4096, 4096, "too short"},    // exactly 64 MiB
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // The image data stays that of a 2x2 picture while the header is made to claim far more.
        std::vector<RawChunk> chunks = chunksOf(encode(Picture{"tiny", kRgba, 8, 2, 2}));
        Bytes& fields = chunks.front().data;
        for (int i = 0; i < 4; ++i) {
            // Big-endian bytes, highest first: 4097 = 0x1001 is written as 0, 0, 0x10, 0x01.
            fields[std::size_t(i)] = std::uint8_t(c.width >> (24 - 8 * i));
            fields[std::size_t(4 + i)] = std::uint8_t(c.height >> (24 - 8 * i));
        }
        const Bytes file = fileOf(chunks);
        // Both sides are within the limit, so the header passes and the refusal below comes from
        // the budget or the data. At 4097 a side the surface needs 67141636 bytes, just over the
        // 67108864 of 64 MiB.
        ASSERT_TRUE(engine::png::readHeader(file.data(), file.size(), kMaxSide));
        std::string why;
        EXPECT_FALSE(ours(file, &why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        // Emptied so that the search below cannot match the reason left by decodeRgba.
        why.clear();
        EXPECT_FALSE(engine::png::BandReader::open(file, kMaxSide, &why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

}  // namespace
