#pragma once

#include <string_view>

// The conformance suite's documents that the reader reads otherwise than the
// suite asks, each for a reason that follows from what the program reads:
// text rather than bytes, and nothing that a document type declaration
// declares. Grouped by the rule they touch; each states what the reader does
// instead, which the test checks.
namespace vendra::xml::conformance {

enum class Outcome {
  kRefused,      // not well-formed
  kRead,         // read, and where the suite gives an output, this one
  kOtherOutput,  // read, with another canonical output than the suite's
  kEitherWay,    // (the suite's `error` documents only)
};

enum class Group {
  // The encoding that a declaration or byte-order mark names plays no part:
  // the reader receives text, made by the answer-text rule.
  kDeclaredEncoding,
  // Bytes that are not UTF-8 (surrogates written in UTF-8, sequences beyond
  // U+10FFFF) became U+FFFD in that text, which is a Char and a name
  // character: the fault never reaches the reader.
  kNotUtf8,
  // A reference to an undeclared entity in a document with a document type
  // declaration: the reader reports every reference to an entity other than
  // the predefined ones and cannot tell declared from undeclared; the
  // planner's decoder judges them. (The test counts a reported reference as
  // a refusal when the document has no document type declaration.)
  kUndeclaredEntity,
  // A fault that lies in, or arises from, a declared entity's replacement
  // text (recursion, an external entity reached through another, markup the
  // text leaves open): nothing declared is ever expanded.
  kReplacementText,
  // A fault in a default value of an attribute-list declaration: entities
  // that refer to each other in a circle. Defaults are never used, so what
  // they refer to is never expanded.
  kDefaultValue,
  // Valid documents whose output needs declared entities expanded.
  kExpansionOutput,
  // Valid documents whose output holds attributes that the declaration
  // defaults: none is applied.
  kAttributeDefault,
  // Valid documents whose output normalises tokenized attribute values
  // (NMTOKENS, ID, ...) further than CDATA ones (3.3.3): every value is
  // read as CDATA.
  kTokenizedValue,
  // Outputs in the suite's second canonical form, which adds the notations
  // a declaration declares; only the first form is written here.
  kSecondForm,
  kOther,
};

constexpr std::string_view group_name(Group group) {
  switch (group) {
    case Group::kDeclaredEncoding:
      return "encoding named, not used (4.3.3)";
    case Group::kNotUtf8:
      return "bytes not UTF-8, read as U+FFFD (2.2)";
    case Group::kUndeclaredEntity:
      return "WFC: Entity Declared, with a DTD (4.1)";
    case Group::kReplacementText:
      return "faults in replacement text never expanded (4.1, 4.3.2, 3.1)";
    case Group::kDefaultValue:
      return "entities in default values never expanded (3.3.2, 4.1)";
    case Group::kExpansionOutput:
      return "output needs declared entities expanded (4.4)";
    case Group::kAttributeDefault:
      return "output needs attribute defaults applied (3.3.2)";
    case Group::kTokenizedValue:
      return "output normalises tokenized values (3.3.3)";
    case Group::kSecondForm:
      return "output in the second canonical form (notations)";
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
    {"rmt-e2e-61", Group::kDeclaredEncoding, Outcome::kRead,
     "declares UTF-16 but has no byte-order mark; read as the UTF-8 it is"},
    {"hst-lhs-007", Group::kDeclaredEncoding, Outcome::kRead,
     "a UTF-8 byte-order mark and a declaration of ISO-8859-1"},
    {"hst-lhs-008", Group::kDeclaredEncoding, Outcome::kRead,
     "a UTF-16 byte-order mark and a declaration of UTF-8"},
    {"not-wf-sa-168", Group::kNotUtf8, Outcome::kRead, "a surrogate (D800) written in UTF-8"},
    {"not-wf-sa-169", Group::kNotUtf8, Outcome::kRead, "a surrogate (DC00) written in UTF-8"},
    {"not-wf-sa-170", Group::kNotUtf8, Outcome::kRead, "a four-byte sequence above U+10FFFF"},
    {"ibm-not-wf-P02-ibm02n30.xml", Group::kNotUtf8, Outcome::kRead,
     "a surrogate (D800) in a comment"},
    {"ibm-not-wf-P02-ibm02n31.xml", Group::kNotUtf8, Outcome::kRead,
     "a surrogate in a processing instruction"},
    {"rmt-e2e-27", Group::kNotUtf8, Outcome::kRead,
     "a surrogate pair written as two three-byte sequences"},
    {"x-ibm-1-0.5-not-wf-P04-ibm04n21.xml", Group::kNotUtf8, Outcome::kRead,
     "a surrogate as a name start character"},
    {"x-ibm-1-0.5-not-wf-P04-ibm04n22.xml", Group::kNotUtf8, Outcome::kRead,
     "a surrogate as a name start character"},
    {"x-ibm-1-0.5-not-wf-P04-ibm04n23.xml", Group::kNotUtf8, Outcome::kRead,
     "a surrogate as a name start character"},
    {"x-ibm-1-0.5-not-wf-P04-ibm04n24.xml", Group::kNotUtf8, Outcome::kRead,
     "a surrogate as a name start character"},
    {"x-ibm-1-0.5-not-wf-P04a-ibm04an21.xml", Group::kNotUtf8, Outcome::kRead,
     "a surrogate as a name character"},
    {"x-ibm-1-0.5-not-wf-P04a-ibm04an22.xml", Group::kNotUtf8, Outcome::kRead,
     "a surrogate as a name character"},
    {"x-ibm-1-0.5-not-wf-P04a-ibm04an23.xml", Group::kNotUtf8, Outcome::kRead,
     "a surrogate as a name character"},
    {"x-ibm-1-0.5-not-wf-P04a-ibm04an24.xml", Group::kNotUtf8, Outcome::kRead,
     "a surrogate as a name character"},
    {"not-wf-sa-073", Group::kUndeclaredEntity, Outcome::kRead,
     "content refers to `f`; the subset declares only `e`"},
    {"ibm-not-wf-P68-ibm68n04.xml", Group::kUndeclaredEntity, Outcome::kRead,
     "an attribute value refers to `aAa`; the subset declares `aaa`"},
    {"ibm-not-wf-P68-ibm68n05.xml", Group::kUndeclaredEntity, Outcome::kRead,
     "content refers to `aaa`, which the subset does not declare"},
    {"not-wf-sa-071", Group::kReplacementText, Outcome::kRead,
     "entities that refer to each other in a circle, referred to in content"},
    {"not-wf-sa-074", Group::kReplacementText, Outcome::kRead,
     "replacement text `</foo><foo>` splits an element"},
    {"not-wf-sa-075", Group::kReplacementText, Outcome::kRead,
     "entities in a circle, referred to in an attribute value"},
    {"not-wf-sa-077", Group::kReplacementText, Outcome::kRead,
     "replacement text refers to an undeclared entity"},
    {"not-wf-sa-090", Group::kReplacementText, Outcome::kRead,
     "replacement text puts `<` in an attribute value"},
    {"not-wf-sa-092", Group::kReplacementText, Outcome::kRead,
     "replacement text puts a lone `&` in an attribute value"},
    {"not-wf-sa-103", Group::kReplacementText, Outcome::kRead,
     "replacement text `<foo>` opens an element it does not close"},
    {"not-wf-sa-115", Group::kReplacementText, Outcome::kRead,
     "replacement text `&` in an attribute value"},
    {"not-wf-sa-116", Group::kReplacementText, Outcome::kRead,
     "replacement text `&#9` completed by the text after the reference"},
    {"not-wf-sa-117", Group::kReplacementText, Outcome::kRead,
     "replacement text `&` completed by the text after the reference"},
    {"not-wf-sa-119", Group::kReplacementText, Outcome::kRead,
     "replacement text `&` completed by the text after the reference"},
    {"not-wf-sa-120", Group::kReplacementText, Outcome::kRead,
     "replacement text `&`: a reference left open"},
    {"not-wf-sa-153", Group::kReplacementText, Outcome::kRead,
     "replacement text holds an XML declaration"},
    {"not-wf-sa-182", Group::kReplacementText, Outcome::kRead,
     "replacement text opens a comment that the content closes"},
    {"ibm-not-wf-P41-ibm41n11.xml", Group::kReplacementText, Outcome::kRead,
     "an attribute value refers to an external entity through another"},
    {"ibm-not-wf-P41-ibm41n13.xml", Group::kReplacementText, Outcome::kRead,
     "replacement text puts `<` in an attribute value"},
    {"ibm-not-wf-P41-ibm41n14.xml", Group::kReplacementText, Outcome::kRead,
     "replacement text puts `<` in an attribute value, through another entity"},
    {"ibm-not-wf-P60-ibm60n07.xml", Group::kReplacementText, Outcome::kRead,
     "replacement text puts `<` in an attribute value"},
    {"ibm-not-wf-P68-ibm68n09.xml", Group::kReplacementText, Outcome::kRead,
     "two entities that refer to each other, referred to in content"},
    {"ibm-not-wf-P68-ibm68n10.xml", Group::kReplacementText, Outcome::kRead,
     "five entities in a circle, referred to in content"},
    {"not-wf-sa-079", Group::kDefaultValue, Outcome::kRead,
     "a default value refers to entities in a circle"},
    {"not-wf-sa-080", Group::kDefaultValue, Outcome::kRead,
     "a #FIXED value refers to entities in a circle"},
    {"valid-sa-024", Group::kExpansionOutput, Outcome::kOtherOutput,
     "`&e;` stands for `<foo></foo>`"},
    {"valid-sa-053", Group::kExpansionOutput, Outcome::kOtherOutput, "`&e;` stands for `<e/>`"},
    {"valid-sa-066", Group::kExpansionOutput, Outcome::kOtherOutput,
     "an attribute value of `&e1;`, a double quote"},
    {"valid-sa-068", Group::kExpansionOutput, Outcome::kOtherOutput,
     "`&e;` stands for a carriage return"},
    {"valid-sa-087", Group::kExpansionOutput, Outcome::kOtherOutput, "`&e;` stands for `<foo/>`"},
    {"valid-sa-088", Group::kExpansionOutput, Outcome::kOtherOutput, "`&e;` stands for `&lt;foo>`"},
    {"valid-sa-089", Group::kExpansionOutput, Outcome::kOtherOutput,
     "`&e;` stands for characters beyond the BMP"},
    {"valid-sa-108", Group::kExpansionOutput, Outcome::kOtherOutput,
     "an attribute value with `&e;`, a line end"},
    {"valid-sa-110", Group::kExpansionOutput, Outcome::kOtherOutput,
     "an attribute value with `&e;`, CR LF"},
    {"valid-sa-114", Group::kExpansionOutput, Outcome::kOtherOutput,
     "`&e;` stands for a CDATA section"},
    {"valid-sa-115", Group::kExpansionOutput, Outcome::kOtherOutput, "`&e1;` stands for `&e2;`"},
    {"valid-sa-117", Group::kExpansionOutput, Outcome::kOtherOutput, "`&rsqb;` stands for `]`"},
    {"valid-sa-118", Group::kExpansionOutput, Outcome::kOtherOutput, "`&rsqb;` stands for `]]`"},
    {"v-pe03", Group::kExpansionOutput, Outcome::kOtherOutput, "`&example;` stands for an element"},
    {"ibm-valid-P09-ibm09v02.xml", Group::kExpansionOutput, Outcome::kOtherOutput,
     "content refers to a declared entity"},
    {"ibm-valid-P09-ibm09v04.xml", Group::kExpansionOutput, Outcome::kOtherOutput,
     "content refers to a declared entity"},
    {"ibm-valid-P10-ibm10v03.xml", Group::kExpansionOutput, Outcome::kOtherOutput,
     "content refers to declared entities"},
    {"ibm-valid-P10-ibm10v04.xml", Group::kExpansionOutput, Outcome::kOtherOutput,
     "content refers to declared entities"},
    {"ibm-valid-P10-ibm10v05.xml", Group::kExpansionOutput, Outcome::kOtherOutput,
     "content and attribute values refer to declared entities"},
    {"ibm-valid-P10-ibm10v06.xml", Group::kExpansionOutput, Outcome::kOtherOutput,
     "content and attribute values refer to declared entities"},
    {"ibm-valid-P10-ibm10v07.xml", Group::kExpansionOutput, Outcome::kOtherOutput,
     "content and attribute values refer to declared entities"},
    {"ibm-valid-P10-ibm10v08.xml", Group::kExpansionOutput, Outcome::kOtherOutput,
     "content and attribute values refer to declared entities"},
    {"ibm-valid-P29-ibm29v01.xml", Group::kExpansionOutput, Outcome::kOtherOutput,
     "content refers to a declared entity (and the output is in the second form)"},
    {"ibm-valid-P43-ibm43v01.xml", Group::kExpansionOutput, Outcome::kOtherOutput,
     "content refers to a declared entity"},
    {"ibm-valid-P67-ibm67v01.xml", Group::kExpansionOutput, Outcome::kOtherOutput,
     "content and an attribute value refer to a declared entity"},
    {"valid-sa-044", Group::kAttributeDefault, Outcome::kOtherOutput, "defaults of a1 and a2"},
    {"valid-sa-045", Group::kAttributeDefault, Outcome::kOtherOutput,
     "the default of a1 (the first of two declarations)"},
    {"valid-sa-046", Group::kAttributeDefault, Outcome::kOtherOutput,
     "defaults from two attribute-list declarations"},
    {"valid-sa-080", Group::kAttributeDefault, Outcome::kOtherOutput, "a #FIXED value"},
    {"valid-sa-094", Group::kAttributeDefault, Outcome::kOtherOutput, "a default value `%e;`"},
    {"valid-sa-096", Group::kAttributeDefault, Outcome::kOtherOutput,
     "an NMTOKENS default, normalised"},
    {"v-sgml01", Group::kAttributeDefault, Outcome::kOtherOutput,
     "defaults of two enumerated attributes"},
    {"ibm-invalid-P56-ibm56i03.xml", Group::kAttributeDefault, Outcome::kOtherOutput,
     "a #FIXED ID value"},
    {"valid-sa-058", Group::kTokenizedValue, Outcome::kOtherOutput, "an NMTOKENS value"},
    {"valid-sa-111", Group::kTokenizedValue, Outcome::kOtherOutput,
     "an NMTOKENS value made of character references"},
    {"sa02", Group::kTokenizedValue, Outcome::kOtherOutput,
     "values of every tokenized type (and the output is in the second form)"},
    {"valid-sa-069", Group::kSecondForm, Outcome::kOtherOutput, "a notation"},
    {"valid-sa-076", Group::kSecondForm, Outcome::kOtherOutput, "two notations"},
    {"valid-sa-090", Group::kSecondForm, Outcome::kOtherOutput, "a notation"},
    {"valid-sa-091", Group::kSecondForm, Outcome::kOtherOutput,
     "a notation, and the default of an ENTITY attribute"},
    {"ibm-invalid-P58-ibm58i01.xml", Group::kSecondForm, Outcome::kOtherOutput, "three notations"},
    {"ibm-invalid-P58-ibm58i02.xml", Group::kSecondForm, Outcome::kOtherOutput, "two notations"},
    {"ibm-valid-P56-ibm56v08.xml", Group::kSecondForm, Outcome::kOtherOutput, "a notation"},
    {"ibm-valid-P57-ibm57v01.xml", Group::kSecondForm, Outcome::kOtherOutput, "two notations"},
    {"ibm-valid-P58-ibm58v01.xml", Group::kSecondForm, Outcome::kOtherOutput, "two notations"},
    {"ibm-valid-P58-ibm58v02.xml", Group::kSecondForm, Outcome::kOtherOutput, "three notations"},
    {"ibm-valid-P82-ibm82v01.xml", Group::kSecondForm, Outcome::kOtherOutput, "a notation"},
    {"rmt-e2e-50", Group::kOther, Outcome::kRefused,
     "an XML 1.1 document (VERSION 1.1 in the catalogue) whose NEL line end, in ISO-8859-1, is "
     "neither white space nor a name character in XML 1.0 (and becomes U+FFFD as text)"},
};

}  // namespace vendra::xml::conformance
