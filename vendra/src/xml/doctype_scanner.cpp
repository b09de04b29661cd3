/*
 * Checks a document type declaration in one forward pass of recursive descent over the bytes from
 * p_ to end_. check() takes the opening, the name and the external identifier, then
 * internal_subset() hands each piece of markup to a method that moves p_ past it. A parsing method
 * that returns false has recorded its fault through fail(), and its callers pass the false
 * straight up, so the scan stops there. Entity names are collected on the way, and references in
 * attribute defaults are checked against those gathered so far, so the order of declarations
 * matters.
 */
#include "doctype_scanner.h"

#include <cstdint>
#include <cstring>

#include "name_chars.h"
#include "utf8_char.h"

namespace vendra::xml {
namespace {

bool is_pubid_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c == ' ' || c == '\r' || c == '\n' || std::strchr("-'()+,./:=?;!*#@$_%", c) != nullptr;
}

constexpr const char* kInvalidToken = "not well-formed (invalid token)";
constexpr const char* kInvalidCharacter = "reference to invalid character number";
constexpr const char* kUndeclaredInDefault = "undefined entity";

// These five may be referred to without a declaration, so reference() does not note them as
// undeclared.
bool is_predefined(std::string_view entity) {
  return entity == "lt" || entity == "gt" || entity == "amp" || entity == "apos" ||
         entity == "quot";
}

}  // namespace

// The header declares these extern, so they stand outside the unnamed namespace.
const char* const kBinaryEntity = "reference to binary entity";
const char* const kExternalEntity = "reference to external entity in attribute";

namespace {}  // namespace

// Returns false so that a caller can record a fault and leave in one statement. A later call
// replaces the earlier fault: reference() relies on this to turn the "syntax error" of name() into
// an invalid token.
bool DoctypeScanner::fail(const char* at, const char* message) {
  fault_at_ = at;
  fault_ = message;
  return false;
}

bool DoctypeScanner::next_is(std::string_view literal) const {
  // The length is compared first, so memcmp never reads past end_.
  return static_cast<std::size_t>(end_ - p_) >= literal.size() &&
         std::memcmp(p_, literal.data(), literal.size()) == 0;
}

// Moves p_ only on a full match, so callers can try one alternative after another from the same
// place.
bool DoctypeScanner::skip(std::string_view literal) {
  if (!next_is(literal)) return false;
  p_ += literal.size();
  return true;
}

bool DoctypeScanner::skip_space() {
  const char* const start = p_;
  while (!at_end() && is_space(*p_)) ++p_;
  return p_ != start;
}

// One character at *at, which it passes; false (with the fault set) when
// it is no Char.
bool DoctypeScanner::character(const char** at) {
  const char* p = *at;
  // The byte is read at once, so callers must have checked that one is left.
  const auto b = static_cast<unsigned char>(*p);
  if (b < 0x80) {
    // Below 0x20 only white space passes: a tab does, 0x01 does not.
    if (b < 0x20 && !is_space(*p)) return fail(p, kInvalidToken);
    *at = p + 1;
    return true;
  }
  const Utf8Char c = decode_non_ascii(p, end_);
  if (c.size == 0 || c.size == Utf8Char::kUnfinished) return fail(p, kInvalidToken);
  *at = p + c.size;
  return true;
}

bool DoctypeScanner::name(std::string_view* out, bool token) {
  const char* const start = p_;
  // A token holds its first character to the same rule as the rest: "1a" is an Nmtoken but not a
  // Name.
  bool first = !token;
  while (!at_end()) {
    const auto b = static_cast<unsigned char>(*p_);
    if (b < 0x80) {
      const std::uint8_t kind = kAsciiName[b];
      // A character that does not fit ends the name without a fault and is left for the caller: on
      // "a>" the name is "a" and p_ stops at '>'. Only an empty name is an error.
      if (kind == 0 || (first && kind != kNameStart)) break;
      ++p_;
    } else {
      const Utf8Char c = decode_non_ascii(p_, end_);
      if (c.size == 0 || c.size == Utf8Char::kUnfinished) break;
      if (first ? !is_name_start_char(c.code) : !is_name_char(c.code)) break;
      p_ += c.size;
    }
    first = false;
  }
  if (p_ == start) return syntax_error();
  if (out != nullptr) *out = std::string_view(start, p_ - start);
  return true;
}

bool DoctypeScanner::literal(std::string_view* out) {
  if (at_end() || (*p_ != '"' && *p_ != '\'')) return syntax_error();
  const char quote = *p_++;
  const char* const start = p_;
  // Only the quote that opened the literal closes it; the other kind, '<' and '&' are plain
  // characters here.
  while (!at_end() && *p_ != quote) {
    if (!character(&p_)) return false;
  }
  if (at_end()) return syntax_error();
  // The view leaves out the quotes and points into the text checked, so it must not outlive that
  // text.
  if (out != nullptr) *out = std::string_view(start, p_ - start);
  ++p_;
  return true;
}

bool DoctypeScanner::pubid_literal() {
  if (at_end() || (*p_ != '"' && *p_ != '\'')) return syntax_error();
  const char quote = *p_++;
  while (!at_end() && *p_ != quote) {
    if (!is_pubid_char(*p_)) return fail(p_, kInvalidToken);
    ++p_;
  }
  if (at_end()) return syntax_error();
  ++p_;
  return true;
}

// ExternalID; in a notation declaration a public identifier may stand
// alone.
bool DoctypeScanner::external_id(bool public_alone) {
  if (skip("SYSTEM")) return expect_space() && literal();
  if (!skip("PUBLIC")) return syntax_error();
  if (!expect_space() || !pubid_literal()) return false;
  const char* const after = p_;
  if (!skip_space() || at_end() || (*p_ != '"' && *p_ != '\'')) {
    if (!public_alone) return syntax_error();
    // Gives back the white space tried after the public identifier, so that the caller finds p_
    // right behind the closing quote.
    p_ = after;
    return true;
  }
  return literal();
}

// A general or character reference, as a literal may hold one.
bool DoctypeScanner::reference(bool in_attribute) {
  // Kept so that a fault of the whole reference points at its '&', while a fault of form points at
  // the byte where it shows.
  const char* const amp = p_++;
  if (!at_end() && *p_ == '#') {
    ++p_;
    // Only a lower-case 'x' opens a hexadecimal number; "&#X41;" fails at the 'X'.
    const bool hex = !at_end() && *p_ == 'x';
    if (hex) ++p_;
    char32_t code = 0;
    const char* const digits = p_;
    for (; !at_end() && *p_ != ';'; ++p_) {
      const char c = *p_;
      unsigned digit = 0;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
        // Setting 0x20 folds upper case to lower: 'B' becomes 'b' and gives 11.
        digit = (c | 0x20) - 'a' + 10;
      } else {
        return fail(p_, kInvalidToken);
      }
      // Once past 0x10FFFF the value stays as it is, so no run of digits can wrap round to a valid
      // character. The largest value reached is 0x10FFFF * 16 + 15, which fits in 32 bits.
      code = code > 0x10FFFF ? code : code * (hex ? 16 : 10) + digit;
    }
    // Catches a reference without digits, "&#;", and one cut off before its ';'.
    if (p_ == digits || at_end()) return fail(p_, kInvalidToken);
    ++p_;
    if (!is_xml_char(code) || (code >= 0xD800 && code <= 0xDFFF)) {
      return fail(amp, kInvalidCharacter);
    }
    return true;
  }
  std::string_view entity;
  if (!name(&entity)) return fail(p_, kInvalidToken);
  if (at_end() || *p_ != ';') return fail(p_, kInvalidToken);
  ++p_;
  // Outside an attribute the entity is not looked up at all; only the form of the reference is
  // checked.
  if (in_attribute && is_unparsed(entity)) return fail(amp, kBinaryEntity);
  if (in_attribute && is_external(entity)) return fail(amp, kExternalEntity);
  // An attribute's default may refer only to an entity declared before it;
  // whether that is a fault of form is known at the subset's end.
  if (in_attribute && undeclared_in_default_ == nullptr && !is_predefined(entity) &&
      !general_.contains(std::string(entity))) {
    undeclared_in_default_ = amp;
  }
  return true;
}

// Sets only the cursor and the end. Names, lists and flags gathered by an earlier call would carry
// over, so each declaration needs a scanner of its own.
bool DoctypeScanner::check(const char* begin, const char* end) {
  p_ = begin;
  end_ = end;
  if (!expect("<!DOCTYPE") || !expect_space() || !name()) return false;
  // White space is optional before '[' or '>', as in "<!DOCTYPE a[", but an external identifier
  // must have it in front.
  const bool spaced = skip_space();
  bool external_subset = false;
  if (spaced && (next_is("SYSTEM") || next_is("PUBLIC"))) {
    if (!external_id()) return false;
    external_subset = true;
    skip_space();
  }
  if (skip("[")) {
    if (!internal_subset()) return false;
    skip_space();
  }
  if (!expect(">")) return false;
  // The '>' must be the last byte of the range; anything after it is a fault.
  if (!at_end()) return syntax_error();
  // WFC: Entity Declared. With no external subset and no parameter entity
  // reference, every entity there can be is declared in the internal
  // subset, so a default that names another is not well-formed; otherwise
  // the entity may be declared where nothing is read.
  if (undeclared_in_default_ != nullptr && !external_subset && !parameter_referenced_) {
    return fail(undeclared_in_default_, kUndeclaredInDefault);
  }
  return true;
}

bool DoctypeScanner::internal_subset() {
  for (;;) {
    skip_space();
    if (at_end()) return syntax_error();
    // Looked for only between pieces of markup, so a ']' within a comment or a quoted value does
    // not end the subset.
    if (skip("]")) return true;
    bool ok = false;
    // Comments and processing instructions are only recognised here and step over their own
    // opening; the declaration keywords are skipped here, and each declaration method starts by
    // demanding white space, which rejects "<!ELEMENTS".
    if (*p_ == '%') {
      ok = parameter_reference();
    } else if (next_is("<!--")) {
      ok = comment();
    } else if (next_is("<?")) {
      ok = processing_instruction(true);
    } else if (skip("<!ELEMENT")) {
      ok = element_declaration();
    } else if (skip("<!ATTLIST")) {
      ok = attlist_declaration();
    } else if (skip("<!ENTITY")) {
      ok = entity_declaration();
    } else if (skip("<!NOTATION")) {
      ok = notation_declaration();
    } else {
      ok = syntax_error();
    }
    if (!ok) return false;
  }
}

bool DoctypeScanner::parameter_reference() {
  ++p_;
  std::string_view entity;
  if (!name(&entity)) return false;
  if (!expect(";")) return false;
  parameter_referenced_ = true;
  // Looked up at the moment of the reference, so a declaration further on does not take the name
  // off the list. An entity referred to twice before its declaration is listed twice.
  if (!parameter_.contains(std::string(entity))) undeclared_parameter_.push_back(entity);
  return true;
}

bool DoctypeScanner::comment() {
  p_ += 4;
  for (;;) {
    if (at_end()) return syntax_error();
    // "--" must be followed at once by '>'. In "a--->" the third '-' stands where '>' is due, so
    // the fault is at the first '-'.
    if (*p_ == '-' && end_ - p_ >= 2 && p_[1] == '-') {
      if (end_ - p_ >= 3 && p_[2] == '>') {
        p_ += 3;
        return true;
      }
      return fail(p_, kInvalidToken);
    }
    if (!character(&p_)) return false;
  }
}

bool DoctypeScanner::processing_instruction(bool keep) {
  p_ += 2;
  std::string_view target;
  if (!name(&target)) return false;
  if (is_reserved_target(target.data(), target.size())) {
    return fail(target.data(), "XML or text declaration not at start of entity");
  }
  // With no data, as in "<?a?>", data stays right behind the target and the length below, p_ - 2 -
  // data, comes to 0.
  const char* data = p_;
  if (!skip("?>")) {
    if (!expect_space()) return false;
    data = p_;
    while (!next_is("?>")) {
      if (at_end()) return syntax_error();
      if (!character(&p_)) return false;
    }
    p_ += 2;
  }
  if (keep) pis_.push_back({target, std::string_view(data, p_ - 2 - data)});
  return true;
}

bool DoctypeScanner::element_declaration() {
  if (!expect_space() || !name() || !expect_space()) return false;
  if (!skip("EMPTY") && !skip("ANY")) {
    if (!content_model()) return false;
  }
  skip_space();
  return expect(">");
}

// Mixed or children (3.2.1, 3.2.2), groups nested without recursion.
bool DoctypeScanner::content_model() {
  if (!expect("(")) return false;
  skip_space();
  if (skip("#PCDATA")) {
    skip_space();
    // Without element names the '*' is optional: "(#PCDATA)" and "(#PCDATA)*" both pass.
    if (skip(")")) {
      skip("*");
      return true;
    }
    while (skip("|")) {
      skip_space();
      if (!name()) return false;
      skip_space();
    }
    // Once '|' may have brought in names, the '*' is required: "(#PCDATA|b)" fails.
    return expect(")*");
  }
  // The separator of each open group: 0 until its second particle.
  std::vector<char> groups{0};
  // Each turn takes one particle. In "(a,(b|c)*)" the outer group records ',', the inner one is
  // pushed and records '|', its ')' pops it and takes the '*', and the last ')' empties the stack,
  // which ends the model.
  for (;;) {
    // A particle: a group opens, or a name.
    skip_space();
    if (skip("(")) {
      groups.push_back(0);
      continue;
    }
    if (!name()) return false;
    if (!at_end() && (*p_ == '?' || *p_ == '*' || *p_ == '+')) ++p_;
    // Separators and group ends until the next particle.
    for (;;) {
      skip_space();
      if (at_end()) return syntax_error();
      const char c = *p_;
      if (c == ',' || c == '|') {
        // The first separator settles the group's kind, and each later one must match it:
        // "(a,b|c)" fails at the '|'.
        if (groups.back() == 0) groups.back() = c;
        if (groups.back() != c) return syntax_error();
        ++p_;
        break;
      }
      if (c != ')') return syntax_error();
      ++p_;
      groups.pop_back();
      if (!at_end() && (*p_ == '?' || *p_ == '*' || *p_ == '+')) ++p_;
      // If groups are still open, the one just closed counts as a particle of its parent, so a
      // separator or another ')' must follow.
      if (groups.empty()) return true;
    }
  }
}

bool DoctypeScanner::attlist_declaration() {
  if (!expect_space() || !name()) return false;
  for (;;) {
    // White space may be missing before '>' but not before an attribute's name.
    const bool spaced = skip_space();
    if (skip(">")) return true;
    if (!spaced) return syntax_error();
    if (!name() || !expect_space() || !attribute_type() || !expect_space() || !default_value()) {
      return false;
    }
  }
}

bool DoctypeScanner::attribute_type() {
  if (!at_end() && *p_ == '(') return enumeration(false);
  const char* const start = p_;
  while (!at_end() && *p_ >= 'A' && *p_ <= 'Z') ++p_;
  // The whole run of capitals is compared, so "IDREFS" is not taken for "ID" with something left
  // over.
  const std::string_view word(start, p_ - start);
  if (word == "NOTATION") return expect_space() && enumeration(true);
  for (const std::string_view type :
       {"CDATA", "ID", "IDREF", "IDREFS", "ENTITY", "ENTITIES", "NMTOKEN", "NMTOKENS"}) {
    if (word == type) return true;
  }
  // Puts the fault at the start of the unknown word, not behind it.
  p_ = start;
  return syntax_error();
}

// '(' S? Name or Nmtoken (S? '|' S? ...)* S? ')'
bool DoctypeScanner::enumeration(bool names) {
  if (!expect("(")) return false;
  for (;;) {
    skip_space();
    if (!name(nullptr, !names)) return false;
    skip_space();
    if (skip(")")) return true;
    if (!expect("|")) return false;
  }
}

bool DoctypeScanner::default_value() {
  if (skip("#REQUIRED") || skip("#IMPLIED")) return true;
  // "#FIXED" goes on to a quoted value; without a keyword the value must start right here.
  if (skip("#FIXED") && !expect_space()) return false;
  if (at_end() || (*p_ != '"' && *p_ != '\'')) return syntax_error();
  const char quote = *p_++;
  while (!at_end() && *p_ != quote) {
    // '<' is refused in a default value, though literal() and entity_value() let it pass.
    if (*p_ == '<') return fail(p_, kInvalidToken);
    if (*p_ == '&') {
      if (!reference(true)) return false;
    } else if (!character(&p_)) {
      return false;
    }
  }
  if (at_end()) return syntax_error();
  ++p_;
  return true;
}

bool DoctypeScanner::entity_declaration() {
  if (!expect_space()) return false;
  const bool parameter = skip("%");
  if (parameter && !expect_space()) return false;
  std::string_view entity;
  if (!name(&entity) || !expect_space()) return false;
  bool external = false;
  bool unparsed = false;
  if (!at_end() && (*p_ == '"' || *p_ == '\'')) {
    if (!entity_value()) return false;
  } else {
    if (!external_id()) return false;
    external = true;
    if (!parameter) {
      // White space before '>' is allowed even without NDATA, so the look ahead is undone when the
      // keyword does not follow.
      const char* const after = p_;
      if (skip_space() && skip("NDATA")) {
        if (!expect_space() || !name()) return false;
        unparsed = true;
      } else {
        p_ = after;
      }
    }
  }
  skip_space();
  if (!expect(">")) return false;
  // Parameter entities have their own set, so "%a;" and "&a;" can name different entities.
  if (parameter) {
    parameter_.emplace(entity);
    return true;
  }
  // The first declaration of an entity is the one that binds (4.2).
  if (general_.emplace(entity).second) {
    // Passed over for a repeated declaration: an entity first given a quoted value stays internal
    // even if a later declaration has a SYSTEM identifier.
    if (external) external_.emplace(entity);
    if (unparsed) unparsed_.emplace(entity);
  }
  return true;
}

// In the internal subset a parameter-entity reference may not stand
// inside a declaration (WFC: PEs in Internal Subset).
bool DoctypeScanner::entity_value() {
  // The caller has already seen the quote here.
  const char quote = *p_++;
  while (!at_end() && *p_ != quote) {
    if (*p_ == '%') return fail(p_, "illegal parameter entity reference");
    if (*p_ == '&') {
      if (!reference()) return false;
    } else if (!character(&p_)) {
      return false;
    }
  }
  if (at_end()) return syntax_error();
  ++p_;
  return true;
}

bool DoctypeScanner::notation_declaration() {
  // Passes true so that a public identifier may stand without a system literal.
  if (!expect_space() || !name() || !expect_space() || !external_id(true)) return false;
  skip_space();
  return expect(">");
}

}  // namespace vendra::xml
