#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/cancel_scope.h"
#include "base/result.h"
#include "vendra/xml_decode.h"

namespace vendra {

using Step = base::Result<base::Ok, XmlError>;

inline Step step_failed(std::string message) { return base::fail(XmlError{std::move(message)}); }

struct FieldRule;

// Where in the answer the reader stands, asked for only by the few readers
// that need it.
class TextPlace {
 public:
  // The offset of the event being reported.
  virtual std::size_t offset() const = 0;
  // The size of the whole answer.
  virtual std::size_t size() const = 0;

 protected:
  ~TextPlace() = default;
};

// Reads one element of an answer as the XML reader meets it, without a tree.
// A reader is a small value of one of a few kinds: the pump keeps one per
// open element on a stack, so reading an element allocates nothing.
class ElementReader {
 public:
  using Child = base::Result<ElementReader, XmlError>;
  // Adds an entry for a child element of that name to the list and returns
  // its reader, or why there can be no such entry.
  using MakeEntry = Child (*)(void* list, std::string_view local_name);
  // Done with a list once its last entry is read.
  using EndList = void (*)(void* list);

  // Skips the element with all inside.
  ElementReader() = default;
  // Reads a record's fields from the element's attributes and child
  // elements, each matched by name; everything else is skipped. At most 32
  // rules, of which `required` has a bit set for each that must be given;
  // they and the record must outlive the reader.
  static ElementReader record(const FieldRule* rules, std::size_t count, std::uint32_t required,
                              void* record);
  // Reads the element's text into the field of `rule`.
  static ElementReader text(const FieldRule& rule, void* record);
  // Reads every child element as one entry of a list and ignores
  // attributes. A non-empty `empty_error` (a literal) is the failure of a
  // list without entries. `end_list`, when given, ends a list read whole.
  static ElementReader list(MakeEntry make_entry, void* list, std::string_view empty_error = {},
                            EndList end_list = nullptr);

  bool skips() const { return kind_ == Kind::kSkip; }
  // Only a reader of a text field keeps the element's own text.
  bool keeps_text() const { return kind_ == Kind::kText; }

  // Each attribute written on the element, in document order.
  Step attribute(std::string_view name, std::string_view value);
  // An attribute whose value held a reference to an undefined entity, in
  // place of `attribute`: the reader left the reference out of the value.
  Step attribute_with_undefined_entity(std::string_view name, std::string_view entity);
  // A child element by its name as written, matched by its local name (past
  // any namespace prefix), starting at `place`; a skipping reader skips it.
  Child child(std::string_view name, const TextPlace& place);
  // A reference to an undefined entity in the element's own text, which the
  // reader leaves out. Only a reader that keeps the text has lost part of it.
  Step undefined_entity(std::string_view entity) const;
  // The element's end, with its own text when it keeps it (trimmed): what
  // it read must be complete now.
  Step end(std::string_view text) const;

 private:
  enum class Kind : std::uint8_t { kSkip, kRecord, kText, kList };
  static constexpr std::uint8_t kNoRule = 32;

  // The index of the rule named `name`, or rule_count_. Attributes mostly
  // come in the order of the rules, so the search starts after the rule
  // found last.
  std::uint8_t find(std::string_view name);
  // As find, past the rule after the one found last.
  std::uint8_t find_elsewhere(std::string_view name);
  bool given(std::size_t index) const { return (given_ >> index) & 1u; }
  void set_given(std::size_t index) { given_ |= std::uint32_t{1} << index; }
  Child child_of_record(std::string_view name, const TextPlace& place);
  Step end_of_record() const;

  Kind kind_ = Kind::kSkip;
  std::uint8_t rule_count_ = 0;
  // Where the next search for a rule starts.
  std::uint8_t next_rule_ = 0;
  // The rule of the last child element, for runs; kNoRule before the first
  // child and after one that no rule reads (a run only matters for a rule).
  std::uint8_t previous_child_ = kNoRule;
  // Whether the offset of a run's first entry is kept in run_start_.
  bool run_started_ = false;
  std::uint32_t given_ = 0;
  std::uint32_t required_ = 0;
  // A record's rules, or a text field's one rule.
  const FieldRule* rules_ = nullptr;
  // The record or the list filled.
  void* target_ = nullptr;
  MakeEntry make_entry_ = nullptr;
  EndList end_list_ = nullptr;
  std::string_view empty_error_;
  // Where the first entry of the record's run began, until the second
  // begins: the size of the first tells how many entries to expect.
  std::size_t run_start_ = 0;
};

class Pump;

// Runs an answer text that arrives in pieces through `root`, which reads the
// first element; the outcome is the same however the text is cut. Nothing
// after that element's end is read. Memory running out fails the reading,
// with "out of memory"; no exception leaves it.
class DocumentReader {
 public:
  // `expected_size`, the size the whole text is expected to have (0 when
  // unknown), sizes the room made for long runs of entries. Once `scope` is
  // cancelled, which is looked at every kCancelStep of text (within a long
  // token too), nothing more is read and the outcome is "request cancelled".
  DocumentReader(ElementReader root, std::size_t expected_size, base::CancelTarget scope = {});
  ~DocumentReader();
  DocumentReader(const DocumentReader&) = delete;
  DocumentReader& operator=(const DocumentReader&) = delete;

  // Small enough to be read in well under a tenth of a second.
  static constexpr std::size_t kCancelStep = std::size_t{256} << 10;

  // Whether the outcome is known already: the pieces still to come are then
  // not read.
  bool decided() const;
  // Whether the reading ended because the scope was cancelled.
  bool cancelled() const;
  void feed(std::string_view text);
  // The end of the text.
  Step finish();
  // Fails the reading for want of memory met outside it (turning the
  // answer into text, say).
  void out_of_memory() { out_of_memory_ = true; }

 private:
  // Declared before the pump, which looks at it.
  base::CancelTarget scope_;
  std::unique_ptr<Pump> pump_;
  bool cancelled_ = false;
  bool out_of_memory_ = false;
};

// Runs a complete answer text through `root`, as one DocumentReader.
Step read_document(std::string_view text, ElementReader root);

}  // namespace vendra
