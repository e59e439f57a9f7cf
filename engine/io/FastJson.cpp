/*
 * Wraps simdjson's DOM parser behind opaque nodes. Parse copies the text into a padded buffer held
 * by the parser, lets simdjson build its document there, and hands out the root. Find and
 * ForEachElement make further nodes from it. A node is a byte copy of simdjson's small element,
 * which points into the parser's document, so nodes and the string views taken from them die at
 * the next Parse or with the parser. ToJson is the way to keep a value longer, since it copies it
 * into an independent tree.
 */
#include "engine/io/FastJson.h"

#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

namespace qw::engine {

namespace dom = simdjson::dom;

// Nodes carry the element by memcpy, so its size must equal the node's, its alignment must fit and
// a byte copy must be a valid copy. A simdjson whose element differs stops the build here.
static_assert(sizeof(dom::element) == sizeof(FastJsonNode) &&
              alignof(dom::element) <= alignof(FastJsonNode) &&
              std::is_trivially_copyable_v<dom::element>);

namespace {

dom::element Element(const unsigned char* storage) {
  dom::element e;
  std::memcpy(static_cast<void*>(&e), storage, sizeof e);
  return e;
}

FastJsonNode Node(dom::element e) {
  FastJsonNode n;
  std::memcpy(static_cast<void*>(&n), &e, sizeof e);
  return n;
}

// A control character anywhere: ParseJson refuses one inside a text and
// the fast reader may not, so such a text is left to ParseJson.
bool HasControlCharacter(std::string_view text) {
  // Starts at the highest byte value, so an empty text counts as having no control character and
  // is left for the parser to refuse. Tabs and line breaks count too, even between values, so a
  // text spread over several lines is refused.
  unsigned char low = 0xff;
  for (char c : text) low = std::min(low, static_cast<unsigned char>(c));
  return low < 0x20;
}

}  // namespace

struct FastJsonParser::Impl {
  // Owns the document that the nodes point into. Reusing one parser keeps its buffers between
  // calls.
  dom::parser parser;
  // The text copied with the padding the reader needs past its end.
  std::string padded;
};

FastJsonParser::FastJsonParser() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
FastJsonParser::~FastJsonParser() = default;

std::optional<FastJsonNode> FastJsonParser::Parse(std::string_view text) {
  if (HasControlCharacter(text)) return std::nullopt;
  std::string& p = impl_->padded;
  p.resize(text.size() + simdjson::SIMDJSON_PADDING);
  std::memcpy(p.data(), text.data(), text.size());
  std::memset(p.data() + text.size(), 0, simdjson::SIMDJSON_PADDING);
  dom::element root;
  // The false tells simdjson not to make its own padded copy; that is sound only because the
  // padding was added above. The length passed leaves the padding out.
  if (impl_->parser.parse(p.data(), text.size(), false).get(root) != simdjson::SUCCESS)
    return std::nullopt;
  return Node(root);
}

FastJsonNode::Type FastJsonNode::type() const {
  // simdjson uses UINT64 just for integers too large for int64_t: 5 is Int64, 9223372036854775808
  // is Uint64.
  switch (Element(element_).type()) {
    case dom::element_type::ARRAY:
      return Type::Array;
    case dom::element_type::OBJECT:
      return Type::Object;
    case dom::element_type::INT64:
      return Type::Int64;
    case dom::element_type::UINT64:
      return Type::Uint64;
    case dom::element_type::DOUBLE:
      return Type::Double;
    case dom::element_type::STRING:
      return Type::String;
    case dom::element_type::BOOL:
      return Type::Bool;
    case dom::element_type::NULL_VALUE:
      return Type::Null;
  }
  return Type::Null;
}

// These getters skip simdjson's error check, so the caller must have checked type() first; on a
// node of another type the result means nothing.
bool FastJsonNode::GetBool() const { return Element(element_).get_bool().value_unsafe(); }
int64_t FastJsonNode::GetInt64() const { return Element(element_).get_int64().value_unsafe(); }
uint64_t FastJsonNode::GetUint64() const { return Element(element_).get_uint64().value_unsafe(); }

double FastJsonNode::GetDouble() const {
  dom::element e = Element(element_);
  switch (e.type()) {
    case dom::element_type::INT64:
      return static_cast<double>(e.get_int64().value_unsafe());
    case dom::element_type::UINT64:
      return static_cast<double>(e.get_uint64().value_unsafe());
    default:
      return e.get_double().value_unsafe();
  }
}

// The view points into the parser's document, with escapes already decoded. Copy it to keep it
// past the next Parse.
std::string_view FastJsonNode::GetString() const {
  return Element(element_).get_string().value_unsafe();
}

std::optional<FastJsonNode> FastJsonNode::Find(std::string_view key) const {
  dom::object object;
  if (Element(element_).get_object().get(object) != simdjson::SUCCESS) return std::nullopt;
  // Runs on after a match so that the last duplicate wins: in {"a":1,"a":2}, "a" gives 2. Each
  // call scans the whole object.
  std::optional<FastJsonNode> found;
  for (dom::key_value_pair field : object)
    if (field.key == key) found = Node(field.value);
  return found;
}

// The untyped half of ForEach: context is the address of the caller's callable, which fn casts
// back. A node that is not an array makes no calls.
void FastJsonNode::ForEachElement(void (*fn)(void*, const FastJsonNode&), void* context) const {
  dom::array array;
  if (Element(element_).get_array().get(array) != simdjson::SUCCESS) return;
  for (dom::element e : array) fn(context, Node(e));
}

// Recurses once per nesting level.
Json FastJsonNode::ToJson() const {
  dom::element e = Element(element_);
  switch (e.type()) {
    case dom::element_type::ARRAY: {
      Json a = Json::array();
      for (dom::element item : e.get_array().value_unsafe()) a.push_back(Node(item).ToJson());
      return a;
    }
    case dom::element_type::OBJECT: {
      Json o = Json::object();
      // Assigned in order, so of two members with one name the last counts.
      for (dom::key_value_pair field : e.get_object().value_unsafe())
        o[std::string(field.key)] = Node(field.value).ToJson();
      return o;
    }
    case dom::element_type::INT64: {
      // ParseJson's documents hold a number without a sign as unsigned.
      const int64_t v = e.get_int64().value_unsafe();
      // So 7 is stored as unsigned 7, while -7 stays signed.
      return v >= 0 ? Json(static_cast<uint64_t>(v)) : Json(v);
    }
    case dom::element_type::UINT64:
      return e.get_uint64().value_unsafe();
    case dom::element_type::DOUBLE:
      return e.get_double().value_unsafe();
    case dom::element_type::STRING:
      return std::string(e.get_string().value_unsafe());
    case dom::element_type::BOOL:
      return e.get_bool().value_unsafe();
    case dom::element_type::NULL_VALUE:
      break;
  }
  return nullptr;
}

}  // namespace qw::engine
