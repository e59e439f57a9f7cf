// A fast JSON reader for texts that are only read, never edited or written
// (map file lines): values are looked at in place in the parsed document,
// not copied into a tree. It refuses whatever it cannot read exactly as
// ParseJson would (a syntax error, a control character, a number wider than
// 64 bits): the caller then reads the text with ParseJson, which reports it.
// One parser per thread; a node is valid until the next Parse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>

#include "engine/io/Json.h"

namespace qw::engine {

class FastJsonNode {
 public:
  enum class Type : uint8_t { Null, Bool, Int64, Uint64, Double, String, Array, Object };

  Type type() const;
  bool is_null() const { return type() == Type::Null; }
  bool is_object() const { return type() == Type::Object; }
  bool is_array() const { return type() == Type::Array; }
  bool is_string() const { return type() == Type::String; }
  bool is_boolean() const { return type() == Type::Bool; }
  bool is_number() const {
    Type t = type();
    return t == Type::Int64 || t == Type::Uint64 || t == Type::Double;
  }
  // The value of a node of that type.
  bool GetBool() const;
  int64_t GetInt64() const;
  uint64_t GetUint64() const;
  // Any number, converted.
  double GetDouble() const;
  std::string_view GetString() const;
  // An object's member; of two with one name the last counts, as in
  // ParseJson's documents.
  std::optional<FastJsonNode> Find(std::string_view key) const;
  // Calls f(node) for each element of an array, in order.
  template <class F>
  void ForEach(F&& f) const {
    using Fn = std::remove_reference_t<F>;
    ForEachElement([](void* c, const FastJsonNode& n) { (*static_cast<Fn*>(c))(n); }, &f);
  }
  // The value as a document, for readers written for ParseJson's.
  Json ToJson() const;

 private:
  friend class FastJsonParser;
  void ForEachElement(void (*fn)(void*, const FastJsonNode&), void* context) const;
  // The reader's element, kept opaque so its header stays out of this one.
  alignas(8) unsigned char element_[16]{};
};

class FastJsonParser {
 public:
  FastJsonParser();
  ~FastJsonParser();
  FastJsonParser(const FastJsonParser&) = delete;
  FastJsonParser& operator=(const FastJsonParser&) = delete;

  // The root of text's document, or none when the fast reader refuses it.
  std::optional<FastJsonNode> Parse(std::string_view text);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qw::engine
