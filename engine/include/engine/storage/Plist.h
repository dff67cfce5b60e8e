// Property lists (XML and binary) read into our own value tree, through libplist.
// Malformed or hostile input yields an error naming the file, never a crash.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class PlistValue {
  public:
    enum class Type { Null, Dict, Array, String, Integer, Real, Bool, Data };
    using Dict = std::map<std::string, PlistValue, std::less<>>;  // looked up without copies
    using Array = std::vector<PlistValue>;

    PlistValue() = default;
    static PlistValue makeDict() { return PlistValue(Type::Dict); }
    static PlistValue makeArray() { return PlistValue(Type::Array); }
    static PlistValue makeString(std::string s);
    static PlistValue makeInteger(std::int64_t v);
    static PlistValue makeReal(double v);
    static PlistValue makeBool(bool v);
    static PlistValue makeData(std::vector<std::uint8_t> bytes);

    Type type() const { return type_; }
    bool isDict() const { return type_ == Type::Dict; }
    bool isArray() const { return type_ == Type::Array; }
    bool isString() const { return type_ == Type::String; }

    const Dict& dict() const { return dict_; }
    Dict& dict() { return dict_; }
    const Array& array() const { return array_; }
    Array& array() { return array_; }
    const std::string& string() const { return string_; }
    std::int64_t integer() const { return integer_; }
    double real() const { return real_; }
    bool boolean() const { return bool_; }
    const std::vector<std::uint8_t>& data() const { return data_; }

    // Dict lookup; null when absent or when this is not a dict.
    const PlistValue* find(std::string_view key) const;

    // Numbers from integers, reals, booleans or numeric strings; nullopt for anything else and
    // for NaN or infinity.
    std::optional<double> asNumber() const;
    std::optional<bool> asBool() const;

  private:
    explicit PlistValue(Type t) : type_(t) {}
    Type type_ = Type::Null;
    Dict dict_;
    Array array_;
    std::string string_;
    std::int64_t integer_ = 0;
    double real_ = 0.0;
    bool bool_ = false;
    std::vector<std::uint8_t> data_;
};

struct PlistLimits {
    std::size_t maxBytes = 16u << 20;
    int maxDepth = 32;
    std::size_t maxNodes = 1u << 20;
};

struct PlistResult {
    std::optional<PlistValue> value;
    std::string error;  // "<name>: <what is wrong>" when value is empty
    explicit operator bool() const { return value.has_value(); }
};

// `name` is used in error messages (a file name).
PlistResult parsePlist(const std::uint8_t* data, std::size_t size, const std::string& name,
                       const PlistLimits& limits = {});
// Resolves the name through FileUtils.
PlistResult loadPlistFile(const std::string& filename, const PlistLimits& limits = {});
// XML form of a value (used by the settings store).
std::string toXmlPlist(const PlistValue& value);

// Sprite-sheet geometry strings: "{x,y}" and "{{x,y},{w,h}}". nullopt when malformed or not
// finite.
std::optional<std::pair<double, double>> parsePlistPair(const std::string& text);
std::optional<std::array<double, 4>> parsePlistRect(const std::string& text);

}  // namespace engine
