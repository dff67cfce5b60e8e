// Structural checks on property-list bytes, run before libplist parses them.
//
// Sections: XML (a strict walk over the element tree) and binary (trailer, offset table,
// object extents, then depth and expanded size over the object graph).
#include "storage/PlistCheck.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace engine::plistcheck {

bool looksBinary(const std::uint8_t* data, std::size_t size) {
    return size >= 8 && std::memcmp(data, "bplist00", 8) == 0;
}

// ---------------------------------------------------------------------------------------------
// XML

namespace {

enum class Element { Plist, Dict, Array, Key, String, Integer, Real, Date, Data, True, False };

bool isContainer(Element e) {
    return e == Element::Plist || e == Element::Dict || e == Element::Array;
}
bool isValue(Element e) {
    return e != Element::Plist && e != Element::Key;
}

bool elementNamed(std::string_view name, Element& out) {
    static constexpr std::pair<std::string_view, Element> kNames[] = {
        {"plist", Element::Plist}, {"dict", Element::Dict},     {"array", Element::Array},
        {"key", Element::Key},     {"string", Element::String}, {"integer", Element::Integer},
        {"real", Element::Real},   {"date", Element::Date},     {"data", Element::Data},
        {"true", Element::True},   {"false", Element::False},
    };
    for (const auto& [n, e] : kNames) {
        if (n == name) {
            out = e;
            return true;
        }
    }
    return false;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':' || c == '.' || c == '-';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isSpace(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// libplist reads integers with base detection ("010" would be eight) and saturates; we take
// plain decimal or 0x hex that fits in 64 signed bits, nothing else.
bool isPlainInteger(std::string_view text) {
    std::string_view s = trim(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    } else if (s.size() > 1 && s[0] == '0') {
        return false;
    }
    if (s.empty()) {
        return false;
    }
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
    if (ec != std::errc() || end != s.data() + s.size()) {
        return false;
    }
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    return magnitude <= limit;
}

bool isPlainReal(std::string_view text) {
    std::string_view s = trim(text);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
    }
    if (s.empty()) {
        return false;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Out of range is fine (libplist gives infinity, which readers refuse as a number).
    return (ec == std::errc() || ec == std::errc::result_out_of_range) &&
           end == s.data() + s.size();
}

class XmlChecker {
  public:
    XmlChecker(const std::uint8_t* data, std::size_t size, const PlistLimits& limits)
        : begin_(reinterpret_cast<const char*>(data)),
          p_(begin_),
          end_(begin_ + size),
          limits_(limits) {}

    std::string run() {
        while (error_.empty() && p_ < end_) {
            if (!stack_.empty() && !isContainer(stack_.back().element)) {
                scanText();
            } else {
                scanMarkup();
            }
        }
        if (error_.empty() && (!stack_.empty() || !rootClosed_)) {
            fail("ends before the property list is complete");
        }
        return error_;
    }

  private:
    struct Frame {
        Element element;
        std::size_t children = 0;
        bool expectKey = true;  // dicts alternate key, value
    };

    void fail(const std::string& what) {
        if (error_.empty()) {
            error_ = what + " (at byte " + std::to_string(p_ - begin_) + ")";
        }
    }
    bool startsWith(std::string_view s) const {
        return static_cast<std::size_t>(end_ - p_) >= s.size() &&
               std::memcmp(p_, s.data(), s.size()) == 0;
    }
    // Moves past `terminator`; false when it never comes.
    bool skipPast(std::string_view terminator) {
        const std::string_view rest(p_, static_cast<std::size_t>(end_ - p_));
        const std::size_t at = rest.find(terminator);
        if (at == std::string_view::npos) {
            return false;
        }
        p_ += at + terminator.size();
        return true;
    }

    // Inside key/string/integer/real/date/data/true/false: text (and CDATA) up to the close tag.
    void scanText() {
        const Element element = stack_.back().element;
        const bool keepsText = element == Element::Integer || element == Element::Real ||
                               element == Element::True || element == Element::False;
        std::string text;
        for (;;) {
            const char* lt = static_cast<const char*>(std::memchr(p_, '<', std::size_t(end_ - p_)));
            if (!lt) {
                p_ = end_;
                return;  // run() reports the missing end
            }
            if (keepsText) {
                text.append(p_, lt);
            }
            p_ = lt;
            if (startsWith("<![CDATA[")) {
                if (element != Element::String && element != Element::Key) {
                    return fail("CDATA where a number or data is expected");
                }
                const char* start = p_ + 9;
                if (!skipPast("]]>")) {
                    return fail("unterminated CDATA");
                }
                if (keepsText) {
                    text.append(start, p_ - 3);
                }
                continue;
            }
            break;
        }
        if (!startsWith("</")) {
            return fail("an element inside a text value");
        }
        if ((element == Element::True || element == Element::False) && !trim(text).empty()) {
            return fail("text inside <true/> or <false/>");
        }
        if (element == Element::Integer && !isPlainInteger(text)) {
            return fail("an integer that is not a 64-bit decimal or hex number");
        }
        if (element == Element::Real && !isPlainReal(text)) {
            return fail("a real that is not a number");
        }
        closeTag();
    }

    void scanMarkup() {
        while (p_ < end_ && isSpace(*p_)) {
            ++p_;
        }
        if (p_ == end_) {
            return;
        }
        if (*p_ != '<') {
            return fail("text outside a value");
        }
        if (startsWith("<!--")) {
            p_ += 4;
            if (!skipPast("-->")) {
                fail("unterminated comment");
            }
        } else if (startsWith("<?")) {
            if (!stack_.empty()) {
                return fail("processing instruction inside the property list");
            }
            if (!skipPast("?>")) {
                fail("unterminated processing instruction");
            }
        } else if (startsWith("<!DOCTYPE")) {
            if (!stack_.empty() || rootClosed_) {
                return fail("DOCTYPE inside the property list");
            }
            scanDoctype();
        } else if (startsWith("</")) {
            closeTag();
        } else {
            openTag();
        }
    }

    // An internal subset could declare entities; plists have no use for one.
    void scanDoctype() {
        if (!skipToOutsideQuotes('[', '>')) {
            return fail("unterminated DOCTYPE");
        }
        if (*p_ == '[') {
            return fail("DOCTYPE with an internal subset");
        }
        ++p_;
    }

    // Moves to the first `a` or `b` that no quoted value holds; false at the end of the input.
    bool skipToOutsideQuotes(char a, char b) {
        char quote = 0;
        for (; p_ < end_; ++p_) {
            const char c = *p_;
            if (quote) {
                quote = c == quote ? 0 : quote;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == a || c == b) {
                return true;
            }
        }
        return false;
    }

    std::string_view readName() {
        const char* start = p_;
        while (p_ < end_ && isNameChar(*p_)) {
            ++p_;
        }
        return std::string_view(start, static_cast<std::size_t>(p_ - start));
    }

    void closeTag() {
        p_ += 2;
        const std::string_view name = readName();
        while (p_ < end_ && isSpace(*p_)) {
            ++p_;
        }
        if (p_ == end_ || *p_ != '>') {
            return fail("malformed closing tag");
        }
        ++p_;
        Element element;
        if (stack_.empty() || !elementNamed(name, element) || element != stack_.back().element) {
            return fail("closing tag </" + std::string(name) + "> does not match");
        }
        finishElement();
    }

    void finishElement() {
        const Frame frame = stack_.back();
        if (frame.element == Element::Dict && !frame.expectKey) {
            return fail("a dict key without a value");
        }
        if (frame.element == Element::Plist && frame.children != 1) {
            return fail("<plist> must hold exactly one value");
        }
        if (frame.element != Element::Plist) {
            --valueDepth_;
        }
        stack_.pop_back();
        if (stack_.empty()) {
            rootClosed_ = true;
        }
    }

    void openTag() {
        ++p_;
        const std::string_view name = readName();
        Element element;
        if (name.empty() || !elementNamed(name, element)) {
            return fail("unknown element <" + std::string(name) + ">");
        }
        bool selfClosing = false;
        if (!skipAttributes(selfClosing) || !placeElement(element)) {
            return;
        }
        if (element != Element::Plist) {
            if (++nodes_ > limits_.maxNodes) {
                return fail("more than " + std::to_string(limits_.maxNodes) + " values");
            }
            if (++valueDepth_ > limits_.maxDepth) {
                return fail("nested deeper than " + std::to_string(limits_.maxDepth) + " levels");
            }
        }
        stack_.push_back(Frame{element});
        if (selfClosing) {
            if (element == Element::Integer || element == Element::Real) {
                return fail("an empty number");
            }
            finishElement();
        }
    }

    bool skipAttributes(bool& selfClosing) {
        if (!skipToOutsideQuotes('<', '>') || *p_ == '<') {
            fail("malformed tag");
            return false;
        }
        selfClosing = p_[-1] == '/';
        ++p_;
        return true;
    }

    // Where an element may stand: plist holds one value, arrays hold values, dicts alternate
    // key and value, and the document has one root.
    bool placeElement(Element element) {
        if (stack_.empty()) {
            if (rootClosed_) {
                fail("a second root element");
                return false;
            }
            if (element == Element::Key) {
                fail("a key outside a dict");
                return false;
            }
            return true;
        }
        Frame& parent = stack_.back();
        ++parent.children;
        bool ok = false;
        switch (parent.element) {
            case Element::Plist:
                ok = isValue(element) && parent.children == 1;
                break;
            case Element::Array:
                ok = isValue(element);
                break;
            case Element::Dict:
                ok = parent.expectKey ? element == Element::Key : isValue(element);
                parent.expectKey = !parent.expectKey;
                break;
            default:
                break;
        }
        if (!ok) {
            fail("<" + std::string(elementName(element)) + "> out of place");
        }
        return ok;
    }

    static std::string_view elementName(Element e) {
        static constexpr std::string_view kNames[] = {"plist",  "dict",    "array", "key",
                                                      "string", "integer", "real",  "date",
                                                      "data",   "true",    "false"};
        return kNames[static_cast<int>(e)];
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    const PlistLimits& limits_;
    std::vector<Frame> stack_;
    std::size_t nodes_ = 0;
    int valueDepth_ = 0;
    bool rootClosed_ = false;
    std::string error_;
};

}  // namespace

std::string checkXml(const std::uint8_t* data, std::size_t size, const PlistLimits& limits) {
    return XmlChecker(data, size, limits).run();
}

// ---------------------------------------------------------------------------------------------
// Binary

namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kTrailerSize = 32;

// Offsets, counts and indices were checked against the file's size before they are used, and
// the file is in memory, so they fit a size_t even where it is 32 bits wide.
std::size_t toSize(std::uint64_t value) {
    return static_cast<std::size_t>(value);
}

std::uint64_t readBigEndian(const std::uint8_t* p, std::size_t bytes) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        v = (v << 8) | p[i];
    }
    return v;
}

struct BinaryObject {
    std::vector<std::uint64_t> children;  // keys then values for a dict
    std::size_t keyCount = 0;             // dicts only
};

class BinaryChecker {
  public:
    BinaryChecker(const std::uint8_t* data, std::size_t size, const PlistLimits& limits)
        : data_(data), size_(size), limits_(limits) {}

    std::string run() {
        if (!readTrailer() || !readObjects() || !checkKeys()) {
            return error_;
        }
        std::uint64_t nodes = 0;
        measure(top_, 1, nodes);
        return error_;
    }

  private:
    bool fail(const std::string& what) {
        if (error_.empty()) {
            error_ = what;
        }
        return false;
    }

    bool readTrailer() {
        if (size_ < kHeaderSize + kTrailerSize + 1) {
            return fail("binary property list too short");
        }
        const std::uint8_t* t = data_ + size_ - kTrailerSize;
        offsetSize_ = t[6];
        refSize_ = t[7];
        count_ = readBigEndian(t + 8, 8);
        top_ = readBigEndian(t + 16, 8);
        tableOffset_ = readBigEndian(t + 24, 8);
        const std::uint64_t tableLimit = size_ - kTrailerSize;
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) {
            return fail("binary property list with bad integer sizes");
        }
        if (count_ == 0 || count_ > limits_.maxNodes || top_ >= count_) {
            return fail("binary property list with a bad object count");
        }
        if (tableOffset_ < kHeaderSize || tableOffset_ > tableLimit ||
            count_ > (tableLimit - tableOffset_) / offsetSize_) {
            return fail("binary property list with a bad offset table");
        }
        return true;
    }

    // Reads a length: the low nibble, or 0xF followed by an integer object.
    bool readLength(std::uint64_t& at, std::uint8_t nibble, std::uint64_t& length) {
        if (nibble != 0x0F) {
            length = nibble;
            return true;
        }
        if (at >= tableOffset_ || (data_[at] & 0xF0) != 0x10 || (data_[at] & 0x0F) > 3) {
            return fail("binary property list with a bad length");
        }
        const std::uint64_t bytes = 1u << (data_[at] & 0x0F);
        if (bytes > tableOffset_ - at - 1) {
            return fail("binary property list with a truncated length");
        }
        length = readBigEndian(data_ + at + 1, toSize(bytes));
        at += 1 + bytes;
        return true;
    }

    bool fits(std::uint64_t at, std::uint64_t count, std::uint64_t unit) {
        if (at > tableOffset_ || (unit != 0 && count > (tableOffset_ - at) / unit)) {
            return fail("binary property list object runs past its data");
        }
        return true;
    }

    bool readObject(std::uint64_t offset, BinaryObject& object, bool& isString) {
        const std::uint8_t marker = data_[offset];
        const std::uint8_t high = marker >> 4;
        const std::uint8_t low = marker & 0x0F;
        std::uint64_t at = offset + 1;
        std::uint64_t length = 0;
        isString = false;
        switch (high) {
            case 0x0:  // null, false, true
                return low == 0x0 || low == 0x8 || low == 0x9 ||
                       fail("binary property list with an unknown marker");
            case 0x1:  // integer of 1, 2, 4, 8 or 16 bytes
                if (low > 4 || !fits(at, 1u << low, 1)) {
                    return fail("binary property list with a bad integer");
                }
                // Sixteen bytes is how unsigned values past 2^63 are written; refuse those.
                return low != 4 ||
                       (readBigEndian(data_ + at, 8) == 0 && (data_[at + 8] & 0x80) == 0) ||
                       fail("binary property list integer out of range");
            case 0x2:  // real of 4 or 8 bytes
                return ((low == 2 || low == 3) && fits(at, 1u << low, 1)) ||
                       fail("binary property list with a bad real");
            case 0x3:  // date
                return (low == 3 && fits(at, 8, 1)) || fail("binary property list with a bad date");
            case 0x4:  // data
                return readLength(at, low, length) && fits(at, length, 1);
            case 0x5:  // ASCII string
                isString = true;
                return readLength(at, low, length) && fits(at, length, 1) && plainAscii(at, length);
            case 0x6:  // UTF-16 string
                isString = true;
                return readLength(at, low, length) && fits(at, length, 2) &&
                       wellFormedUtf16(at, length);
            case 0x8:  // UID
                return fits(at, low + 1u, 1);
            case 0xA:  // array
                return readLength(at, low, length) && readRefs(at, length, object);
            case 0xD:  // dict: keys, then values
                if (!readLength(at, low, length) || length > tableOffset_) {
                    return fail("binary property list dict too large");
                }
                object.keyCount = toSize(length);
                return readRefs(at, length * 2, object);
            default:
                return fail("binary property list with an unsupported object type");
        }
    }

    // libplist aborts on a dict key whose text is shorter than its length, which is what a
    // NUL or a broken surrogate pair gives; no string of ours has either.
    bool plainAscii(std::uint64_t at, std::uint64_t length) {
        return std::memchr(data_ + at, 0, toSize(length)) == nullptr ||
               fail("binary property list string with a NUL byte");
    }

    bool wellFormedUtf16(std::uint64_t at, std::uint64_t units) {
        for (std::uint64_t i = 0; i < units; ++i) {
            const auto unit = static_cast<std::uint16_t>(readBigEndian(data_ + at + i * 2, 2));
            if (unit == 0) {
                return fail("binary property list string with a NUL character");
            }
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                return fail("binary property list string with a broken surrogate pair");
            }
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                const auto next =
                    i + 1 < units
                        ? static_cast<std::uint16_t>(readBigEndian(data_ + at + (i + 1) * 2, 2))
                        : 0;
                if (next < 0xDC00 || next > 0xDFFF) {
                    return fail("binary property list string with a broken surrogate pair");
                }
                ++i;
            }
        }
        return true;
    }

    bool readRefs(std::uint64_t at, std::uint64_t count, BinaryObject& object) {
        if (!fits(at, count, refSize_)) {
            return false;
        }
        object.children.reserve(toSize(count));
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t ref = readBigEndian(data_ + at + i * refSize_, refSize_);
            if (ref >= count_) {
                return fail("binary property list with a reference out of range");
            }
            object.children.push_back(ref);
        }
        return true;
    }

    bool readObjects() {
        objects_.resize(toSize(count_));
        isString_.assign(toSize(count_), false);
        for (std::uint64_t i = 0; i < count_; ++i) {
            const std::uint64_t offset =
                readBigEndian(data_ + tableOffset_ + i * offsetSize_, offsetSize_);
            if (offset < kHeaderSize || offset >= tableOffset_) {
                return fail("binary property list with an offset out of range");
            }
            bool isString = false;
            if (!readObject(offset, objects_[toSize(i)], isString)) {
                return false;
            }
            isString_[toSize(i)] = isString;
        }
        return true;
    }

    bool checkKeys() {
        for (const BinaryObject& object : objects_) {
            for (std::size_t k = 0; k < object.keyCount; ++k) {
                if (!isString_[toSize(object.children[k])]) {
                    return fail("binary property list dict key that is not a string");
                }
            }
        }
        return true;
    }

    // libplist builds one node per reference, so a shared object counts once per use; cycles
    // are refused. Recursion depth is bounded by maxDepth. Returns the levels at and below
    // `index` (0 once an error is set).
    int measure(std::uint64_t index, int depth, std::uint64_t& nodes) {
        if (!error_.empty()) {
            return 0;
        }
        const std::size_t slot = toSize(index);
        if (visiting_.empty()) {
            visiting_.assign(toSize(count_), false);
            expanded_.assign(toSize(count_), 0);
            height_.assign(toSize(count_), 0);
        }
        if (expanded_[slot] == 0) {
            if (visiting_[slot]) {
                fail("binary property list with a cycle");
                return 0;
            }
            if (depth > limits_.maxDepth) {
                fail("nested deeper than " + std::to_string(limits_.maxDepth) + " levels");
                return 0;
            }
            visiting_[slot] = true;
            std::uint64_t own = 1;
            int below = 0;
            const BinaryObject& object = objects_[slot];
            for (std::size_t i = 0; i < object.children.size() && error_.empty(); ++i) {
                below = std::max(below, measure(object.children[i], depth + 1, own));
            }
            visiting_[slot] = false;
            if (!error_.empty()) {
                return 0;
            }
            expanded_[slot] = own;
            height_[slot] = below + 1;
        } else if (depth + height_[slot] - 1 > limits_.maxDepth) {
            fail("nested deeper than " + std::to_string(limits_.maxDepth) + " levels");
            return 0;
        }
        addNodes(nodes, expanded_[slot]);
        return height_[slot];
    }

    void addNodes(std::uint64_t& nodes, std::uint64_t more) {
        nodes += more;
        if (nodes > limits_.maxNodes) {
            fail("more than " + std::to_string(limits_.maxNodes) + " values");
        }
    }

    const std::uint8_t* data_;
    std::size_t size_;
    const PlistLimits& limits_;
    std::uint8_t offsetSize_ = 0;
    std::uint8_t refSize_ = 0;
    std::uint64_t count_ = 0;
    std::uint64_t top_ = 0;
    std::uint64_t tableOffset_ = 0;
    std::vector<BinaryObject> objects_;
    std::vector<bool> isString_;
    std::vector<bool> visiting_;
    // Per object, once measured: nodes libplist will build for it, and levels below it.
    std::vector<std::uint64_t> expanded_;
    std::vector<int> height_;
    std::string error_;
};

}  // namespace

std::string checkBinary(const std::uint8_t* data, std::size_t size, const PlistLimits& limits) {
    return BinaryChecker(data, size, limits).run();
}

}  // namespace engine::plistcheck
