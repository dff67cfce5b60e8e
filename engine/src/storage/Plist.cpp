// Property lists: our value tree, reading through libplist behind our own checks, writing XML,
// and the "{x,y}" / "{{x,y},{w,h}}" geometry strings of sprite sheets.
#include "engine/storage/Plist.h"

#include <plist/plist.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "engine/storage/FileUtils.h"
#include "storage/PlistCheck.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Values

PlistValue PlistValue::makeString(std::string s) {
    PlistValue v(Type::String);
    v.string_ = std::move(s);
    return v;
}

PlistValue PlistValue::makeInteger(std::int64_t value) {
    PlistValue v(Type::Integer);
    v.integer_ = value;
    return v;
}

PlistValue PlistValue::makeReal(double value) {
    PlistValue v(Type::Real);
    v.real_ = value;
    return v;
}

PlistValue PlistValue::makeBool(bool value) {
    PlistValue v(Type::Bool);
    v.bool_ = value;
    return v;
}

PlistValue PlistValue::makeData(std::vector<std::uint8_t> bytes) {
    PlistValue v(Type::Data);
    v.data_ = std::move(bytes);
    return v;
}

const PlistValue* PlistValue::find(std::string_view key) const {
    if (type_ != Type::Dict) {
        return nullptr;
    }
    const auto it = dict_.find(key);
    return it == dict_.end() ? nullptr : &it->second;
}

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// A whole finite decimal number, nothing before or after it but blanks.
std::optional<double> finiteNumber(std::string_view text) {
    std::string_view s = trimmed(text);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<double> PlistValue::asNumber() const {
    switch (type_) {
        case Type::Integer:
            return static_cast<double>(integer_);
        case Type::Real:
            return std::isfinite(real_) ? std::optional<double>(real_) : std::nullopt;
        case Type::Bool:
            return bool_ ? 1.0 : 0.0;
        case Type::String:
            return finiteNumber(string_);
        default:
            return std::nullopt;
    }
}

std::optional<bool> PlistValue::asBool() const {
    switch (type_) {
        case Type::Bool:
            return bool_;
        case Type::Integer:
            return integer_ != 0;
        case Type::Real:
            return std::isfinite(real_) ? std::optional<bool>(real_ != 0.0) : std::nullopt;
        case Type::String: {
            const std::string_view s = trimmed(string_);
            if (s == "true" || s == "YES" || s == "yes") {
                return true;
            }
            if (s == "false" || s == "NO" || s == "no") {
                return false;
            }
            const std::optional<double> n = finiteNumber(s);
            return n ? std::optional<bool>(*n != 0.0) : std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

// Owns a libplist tree.
struct PlistTree {
    plist_t node = nullptr;
    ~PlistTree() {
        if (node) {
            plist_free(node);
        }
    }
};

// libplist tree -> our tree, with the caps enforced again on what libplist built (its own
// reading of the bytes is what counts). Recursion is bounded by maxDepth.
class Converter {
  public:
    explicit Converter(const PlistLimits& limits) : limits_(limits) {}

    std::optional<PlistValue> convert(plist_t node, int depth) {
        if (!error_.empty()) {
            return std::nullopt;
        }
        if (depth > limits_.maxDepth) {
            return fail("nested deeper than " + std::to_string(limits_.maxDepth) + " levels");
        }
        if (++nodes_ > limits_.maxNodes) {
            return fail("more than " + std::to_string(limits_.maxNodes) + " values");
        }
        switch (plist_get_node_type(node)) {
            case PLIST_DICT:
                return convertDict(node, depth);
            case PLIST_ARRAY:
                return convertArray(node, depth);
            case PLIST_STRING:
            case PLIST_KEY:
                return convertString(node);
            case PLIST_BOOLEAN: {
                std::uint8_t b = 0;
                plist_get_bool_val(node, &b);
                return PlistValue::makeBool(b != 0);
            }
            case PLIST_UINT:
            case PLIST_UID: {
                // The checks admit only values that fit in 64 signed bits; libplist keeps them
                // in the same 64 bits, so the cast is exact.
                std::uint64_t u = 0;
                if (plist_get_node_type(node) == PLIST_UINT) {
                    plist_get_uint_val(node, &u);
                } else {
                    plist_get_uid_val(node, &u);
                }
                return PlistValue::makeInteger(static_cast<std::int64_t>(u));
            }
            case PLIST_REAL: {
                double d = 0;
                plist_get_real_val(node, &d);
                return PlistValue::makeReal(d);
            }
            case PLIST_DATE: {
                std::int32_t sec = 0;
                std::int32_t usec = 0;
                plist_get_date_val(node, &sec, &usec);
                return PlistValue::makeReal(sec + usec / 1e6);
            }
            case PLIST_DATA:
                return convertData(node);
            default:
                return PlistValue();
        }
    }

    const std::string& error() const { return error_; }

  private:
    std::optional<PlistValue> fail(const std::string& what) {
        if (error_.empty()) {
            error_ = what;
        }
        return std::nullopt;
    }

    bool chargeBytes(std::uint64_t n) {
        bytes_ += n;
        if (bytes_ > limits_.maxBytes) {
            fail("more than " + std::to_string(limits_.maxBytes) + " bytes of text and data");
            return false;
        }
        return true;
    }

    std::optional<PlistValue> convertDict(plist_t node, int depth) {
        PlistValue dict = PlistValue::makeDict();
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it) {
            return fail("out of memory");
        }
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            if (!item) {
                std::free(key);
                break;
            }
            std::string name = key ? key : "";
            std::free(key);
            std::optional<PlistValue> value;
            if (chargeBytes(name.size())) {
                value = convert(item, depth + 1);
            }
            if (!value) {
                std::free(it);
                return std::nullopt;
            }
            dict.dict().insert_or_assign(std::move(name), std::move(*value));
        }
        std::free(it);
        return dict;
    }

    std::optional<PlistValue> convertArray(plist_t node, int depth) {
        PlistValue array = PlistValue::makeArray();
        const std::uint32_t size = plist_array_get_size(node);
        array.array().reserve(std::min<std::size_t>(size, limits_.maxNodes));
        for (std::uint32_t i = 0; i < size; ++i) {
            std::optional<PlistValue> value = convert(plist_array_get_item(node, i), depth + 1);
            if (!value) {
                return std::nullopt;
            }
            array.array().push_back(std::move(*value));
        }
        return array;
    }

    std::optional<PlistValue> convertString(plist_t node) {
        std::uint64_t length = 0;
        const char* text =
            plist_get_node_type(node) == PLIST_KEY ? nullptr : plist_get_string_ptr(node, &length);
        if (!text) {
            char* key = nullptr;
            plist_get_key_val(node, &key);
            std::string s = key ? key : "";
            std::free(key);
            return chargeBytes(s.size()) ? std::optional<PlistValue>(PlistValue::makeString(s))
                                         : std::nullopt;
        }
        if (!chargeBytes(length)) {
            return std::nullopt;
        }
        return PlistValue::makeString(std::string(text, static_cast<std::size_t>(length)));
    }

    std::optional<PlistValue> convertData(plist_t node) {
        std::uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        if (!chargeBytes(length)) {
            return std::nullopt;
        }
        const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes);
        return PlistValue::makeData(bytes ? std::vector<std::uint8_t>(begin, begin + length)
                                          : std::vector<std::uint8_t>{});
    }

    const PlistLimits& limits_;
    std::size_t nodes_ = 0;
    std::uint64_t bytes_ = 0;
    std::string error_;
};

PlistResult failure(const std::string& name, const std::string& what) {
    return PlistResult{std::nullopt, name + ": " + what};
}

}  // namespace

PlistResult parsePlist(const std::uint8_t* data, std::size_t size, const std::string& name,
                       const PlistLimits& limits) {
    if (!data || size == 0) {
        return failure(name, "empty file");
    }
    if (size > limits.maxBytes || size > std::numeric_limits<std::uint32_t>::max()) {
        return failure(name, "larger than " + std::to_string(limits.maxBytes) + " bytes");
    }
    const bool binary = plistcheck::looksBinary(data, size);
    const std::string problem = binary ? plistcheck::checkBinary(data, size, limits)
                                       : plistcheck::checkXml(data, size, limits);
    if (!problem.empty()) {
        return failure(name, problem);
    }
    // A terminated copy: libplist's text routines must not run past the end of our buffer.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    PlistTree tree;
    const auto length = static_cast<std::uint32_t>(size);
    if (binary) {
        plist_from_bin(bytes.c_str(), length, &tree.node);
    } else {
        plist_from_xml(bytes.c_str(), length, &tree.node);
    }
    if (!tree.node) {
        return failure(
            name, binary ? "not a valid binary property list" : "not a valid XML property list");
    }
    Converter converter(limits);
    std::optional<PlistValue> value = converter.convert(tree.node, 1);
    if (!value) {
        return failure(name, converter.error());
    }
    return PlistResult{std::move(value), ""};
}

PlistResult loadPlistFile(const std::string& filename, const PlistLimits& limits) {
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(filename);
    if (path.empty() || !files->isFileExist(path)) {
        return failure(filename, "file not found");
    }
    const auto bytes = files->getDataFromFile(path, limits.maxBytes);
    if (!bytes) {
        return failure(filename,
                       "unreadable or larger than " + std::to_string(limits.maxBytes) + " bytes");
    }
    return parsePlist(bytes->data(), bytes->size(), filename, limits);
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

plist_t toNode(const PlistValue& value) {
    switch (value.type()) {
        case PlistValue::Type::Dict: {
            plist_t dict = plist_new_dict();
            for (const auto& [key, item] : value.dict()) {
                plist_dict_set_item(dict, key.c_str(), toNode(item));
            }
            return dict;
        }
        case PlistValue::Type::Array: {
            plist_t array = plist_new_array();
            for (const PlistValue& item : value.array()) {
                plist_array_append_item(array, toNode(item));
            }
            return array;
        }
        case PlistValue::Type::String:
            return plist_new_string(value.string().c_str());
        case PlistValue::Type::Integer:
            // libplist keeps the 64 bits and writes them back signed.
            return plist_new_uint(static_cast<std::uint64_t>(value.integer()));
        case PlistValue::Type::Real:
            return plist_new_real(value.real());
        case PlistValue::Type::Bool:
            return plist_new_bool(value.boolean() ? 1 : 0);
        case PlistValue::Type::Data:
            return plist_new_data(reinterpret_cast<const char*>(value.data().data()),
                                  value.data().size());
        case PlistValue::Type::Null:
            break;
    }
    // XML plists have no null; an empty string is the nearest harmless stand-in.
    return plist_new_string("");
}

}  // namespace

std::string toXmlPlist(const PlistValue& value) {
    PlistTree tree;
    tree.node = toNode(value);
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(tree.node, &xml, &length);
    std::string out = xml ? std::string(xml, length) : std::string();
    std::free(xml);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Geometry strings

namespace {

// A tiny cursor over "{...}" text; every step fails softly.
class GeometryReader {
  public:
    explicit GeometryReader(std::string_view text) : s_(text) {}

    bool expect(char c) {
        skipBlanks();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    bool number(double& out) {
        skipBlanks();
        if (pos_ < s_.size() && s_[pos_] == '+') {
            ++pos_;
        }
        const char* begin = s_.data() + pos_;
        const char* end = s_.data() + s_.size();
        const auto [stop, ec] = std::from_chars(begin, end, out);
        if (ec != std::errc() || stop == begin || !std::isfinite(out)) {
            return false;
        }
        pos_ += static_cast<std::size_t>(stop - begin);
        return true;
    }

    bool pair(double& a, double& b) {
        return expect('{') && number(a) && expect(',') && number(b) && expect('}');
    }

    bool atEnd() {
        skipBlanks();
        return pos_ == s_.size();
    }

  private:
    void skipBlanks() {
        while (pos_ < s_.size() && isBlank(s_[pos_])) {
            ++pos_;
        }
    }
    std::string_view s_;
    std::size_t pos_ = 0;
};

}  // namespace

std::optional<std::pair<double, double>> parsePlistPair(const std::string& text) {
    GeometryReader reader(text);
    double x = 0;
    double y = 0;
    if (!reader.pair(x, y) || !reader.atEnd()) {
        return std::nullopt;
    }
    return std::make_pair(x, y);
}

std::optional<std::array<double, 4>> parsePlistRect(const std::string& text) {
    GeometryReader reader(text);
    std::array<double, 4> r{};
    if (!reader.expect('{') || !reader.pair(r[0], r[1]) || !reader.expect(',') ||
        !reader.pair(r[2], r[3]) || !reader.expect('}') || !reader.atEnd()) {
        return std::nullopt;
    }
    return r;
}

}  // namespace engine
