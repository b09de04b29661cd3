#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vendra::xml {

// The faults of a reference to an entity that it declares unparsed, or
// external in an attribute value.
extern const char* const kBinaryEntity;
extern const char* const kExternalEntity;

// Checks a document type declaration for well-formedness: its external
// identifier and its internal subset's markup declarations, comments,
// processing instructions and parameter-entity references. Nothing it
// declares is kept but the entities' names; nothing external is read.
class DoctypeScanner {
 public:
  struct ProcessingInstruction {
    std::string_view target;
    std::string_view data;
  };

  // Checks the declaration [begin, end), from "<!DOCTYPE" to its last '>'.
  // False when it is not well-formed: fault() and fault_at() say why and
  // where.
  bool check(const char* begin, const char* end);

  const char* fault() const { return fault_; }
  const char* fault_at() const { return fault_at_; }

  // What the declaration holds, views into the text checked.
  bool declares_entity(std::string_view name) const { return general_.contains(std::string(name)); }
  // A general entity declared with an external identifier, which no
  // attribute value may refer to; and one that is unparsed (NDATA), to which
  // no reference at all may be made (WFC: No External Entity References,
  // Parsed Entity).
  bool is_external(std::string_view name) const {
    return !external_.empty() && external_.contains(std::string(name));
  }
  bool is_unparsed(std::string_view name) const {
    return !unparsed_.empty() && unparsed_.contains(std::string(name));
  }
  // Parameter entities referred to before any declaration of them, in
  // order.
  const std::vector<std::string_view>& undeclared_parameter_entities() const {
    return undeclared_parameter_;
  }
  const std::vector<ProcessingInstruction>& processing_instructions() const { return pis_; }

 private:
  bool fail(const char* at, const char* message);
  bool syntax_error() { return fail(p_, "syntax error"); }
  bool at_end() const { return p_ == end_; }
  bool next_is(std::string_view literal) const;
  bool skip(std::string_view literal);
  bool expect(std::string_view literal) { return skip(literal) || syntax_error(); }
  // S?; whether there was any.
  bool skip_space();
  bool expect_space() { return skip_space() || syntax_error(); }
  // A Name (or Nmtoken, which need not start with a NameStartChar).
  bool name(std::string_view* out = nullptr, bool token = false);
  // A quoted literal, each character a Char.
  bool literal(std::string_view* out = nullptr);
  bool pubid_literal();
  bool external_id(bool public_alone = false);
  // `in_attribute`: in an attribute's default value.
  bool reference(bool in_attribute = false);
  bool character(const char** at);

  bool internal_subset();
  bool element_declaration();
  bool content_model();
  bool attlist_declaration();
  bool attribute_type();
  bool enumeration(bool names);
  bool default_value();
  bool entity_declaration();
  bool entity_value();
  bool notation_declaration();
  bool comment();
  bool processing_instruction(bool keep);
  bool parameter_reference();

  const char* p_ = nullptr;
  const char* end_ = nullptr;
  const char* fault_ = nullptr;
  const char* fault_at_ = nullptr;
  std::unordered_set<std::string> general_;
  std::unordered_set<std::string> parameter_;
  std::unordered_set<std::string> external_;
  std::unordered_set<std::string> unparsed_;
  std::vector<std::string_view> undeclared_parameter_;
  // The first reference in an attribute's default to an entity not declared
  // before it, and whether the subset refers to any parameter entity.
  const char* undeclared_in_default_ = nullptr;
  bool parameter_referenced_ = false;
  std::vector<ProcessingInstruction> pis_;
};

}  // namespace vendra::xml
