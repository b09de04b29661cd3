#pragma once

#include <string_view>

// The conformance suite's documents that the reader reads otherwise than the
// suite asks, each for a reason that follows from what the program reads:
// text rather than bytes, and nothing that a document type declaration
// declares. Grouped by the rule they touch.
namespace vendra::xml::conformance {

enum class Outcome {
  kRefused,      // not well-formed
  kRead,         // read, and where the suite gives an output, this one
  kOtherOutput,  // read, with another canonical output than the suite's
  kEitherWay,    // (the suite's `error` documents only)
};

enum class Group {
  kDeclaredEncoding,
  kUndeclaredEntity,
  kDeclaredEntity,
  kAttributeDefault,
  kSecondForm,
  kOther,
};

constexpr std::string_view group_name(Group group) {
  switch (group) {
    case Group::kDeclaredEncoding:
      return "encoding declaration (4.3.3)";
    case Group::kUndeclaredEntity:
      return "WFC: Entity Declared (4.1)";
    case Group::kDeclaredEntity:
      return "declared entities not expanded (4.4)";
    case Group::kAttributeDefault:
      return "attribute defaults not applied (3.3.2)";
    case Group::kSecondForm:
      return "second canonical form (notations)";
    case Group::kOther:
      return "other";
  }
  return "?";
}

struct Exception {
  std::string_view id;
  Group group;
  Outcome outcome;
  std::string_view reason;
};

inline constexpr Exception kExceptions[] = {
    {"placeholder", Group::kOther, Outcome::kRead, "none yet"},
};

}  // namespace vendra::xml::conformance
