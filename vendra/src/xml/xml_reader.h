#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace vendra::xml {

// One attribute of a start tag, as XML 1.0 reads it: the value normalised
// as for a CDATA attribute (3.3.3), character references and the five
// predefined entities replaced.
struct Attribute {
  std::string_view name;
  // A reference to any other entity is left out of the value; the first
  // such name is kept here (empty when there is none), for the caller to
  // judge.
  std::string_view value;
  std::string_view undefined_entity;
};

// What a Reader reports, in document order. Views are valid only during
// the call. Each call returns false when the handler has decided and wants
// nothing more: the reader then stops at once and reads nothing further.
class Handler {
 public:
  // A start tag or an empty-element tag (which is followed by its end at
  // once). Attribute names are unique.
  virtual bool start_element(std::string_view name, std::span<const Attribute> attributes) = 0;
  virtual bool end_element(std::string_view name) = 0;
  // Character data of content, CDATA sections included, line ends
  // normalised (2.11) and references replaced. A run of text may come in
  // several calls, cut anywhere but inside a character.
  virtual bool text(std::string_view text) = 0;
  // A reference in content to an entity other than the five predefined
  // ones: nothing the document declares is expanded.
  virtual bool entity_reference(std::string_view name) = 0;
  // Processing instructions after the XML declaration, in the prolog,
  // content or after the root element. Most handlers ignore them.
  virtual bool processing_instruction(std::string_view /*target*/, std::string_view /*data*/) {
    return true;
  }
  // A reference between the declarations of the document type declaration
  // to a parameter entity that none before it declares. Nothing is read
  // from it either way.
  virtual bool undeclared_parameter_entity(std::string_view /*name*/) { return true; }
  // Asked every few hundred kilobytes of a long token or run of markup,
  // so that a reading that is no longer wanted can end within one: false
  // stops it as the other calls' false does.
  virtual bool proceed() { return true; }

 protected:
  ~Handler() = default;
};

// Why a text is not a well-formed document: where (line and column from 1,
// columns counted in characters) and what, in a short fixed phrase.
struct ReadError {
  std::size_t line = 0;
  std::size_t column = 0;
  std::string message;
  bool operator==(const ReadError&) const = default;
};

// Reads one XML 1.0 document that arrives as text in pieces of any size,
// one byte included, and gives the handler the same events however the
// text is cut. A token that spans pieces is kept, never scanned again, so
// time and memory are linear in the text. Nothing external is ever read;
// a document type declaration is checked for well-formedness and otherwise
// ignored. No recursion: nesting depth costs heap, not stack.
class Reader {
 public:
  explicit Reader(Handler& handler);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Reads the next piece. False once reading has ended: a fault was found
  // (error() says which) or the handler stopped it; later pieces are then
  // ignored.
  bool feed(std::string_view piece);
  // The end of the text: true when the document was complete and
  // well-formed (or the handler stopped it before), else error() says why.
  bool finish();

  // The fault found, or null.
  const ReadError* error() const;
  // Whether the handler stopped the reading.
  bool stopped() const;
  // The offset in the whole text of the first byte of the markup being
  // reported (the `<` of a tag), valid during a handler call.
  std::size_t offset() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vendra::xml
