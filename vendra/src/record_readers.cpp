/*
 * Matches an element's attributes and children against a table of field rules and writes their
 * values into a record through an untyped pointer. One ElementReader serves one element, as a
 * record, a text field, a list or something to skip, and child() returns the reader for a nested
 * element. Attributes and children share the same lookup and given marks, so a field given both
 * ways is a duplicate. Text is assigned and missing fields are noticed only in end(), so that call
 * must close each element.
 */
#include "record_readers.h"

namespace vendra {
namespace {

std::string quoted(std::string_view name) {
  std::string text;
  text.reserve(name.size() + 2);
  text += '`';
  text += name;
  text += '`';
  return text;
}

// The value of a field that is read has lost the text of the reference.
Step undefined_entity_in(std::string_view field, std::string_view entity) {
  return step_failed("undefined entity " + quoted(entity) + " in field " + quoted(field));
}

// Whether `name` is `rule_name`. Most names that differ, differ in their
// size or first letter; the rest are short, compared in place rather than
// through a call.
bool is_named(std::string_view rule_name, std::string_view name) {
  // The emptiness test comes before the first letters are read; an empty name matches no rule.
  if (name.size() != rule_name.size() || name.empty() || rule_name[0] != name[0]) return false;
  for (std::size_t i = 1; i < name.size(); ++i) {
    if (rule_name[i] != name[i]) return false;
  }
  return true;
}

// The name past its namespace prefix.
std::string_view local_name(std::string_view name) {
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace

ElementReader ElementReader::record(const FieldRule* rules, std::size_t count,
                                    std::uint32_t required, void* record) {
  ElementReader reader;
  reader.kind_ = Kind::kRecord;
  reader.rules_ = rules;
  // The count is narrowed to eight bits, so a table may have at most 255 rules.
  reader.rule_count_ = static_cast<std::uint8_t>(count);
  reader.required_ = required;
  reader.target_ = record;
  return reader;
}

ElementReader ElementReader::text(const FieldRule& rule, void* record) {
  ElementReader reader;
  reader.kind_ = Kind::kText;
  // Points at the one rule instead of a table. The rule is not copied, so it must outlive the
  // reader.
  reader.rules_ = &rule;
  reader.target_ = record;
  return reader;
}

ElementReader ElementReader::list(MakeEntry make_entry, void* list, std::string_view empty_error,
                                  EndList end_list) {
  ElementReader reader;
  reader.kind_ = Kind::kList;
  reader.make_entry_ = make_entry;
  reader.end_list_ = end_list;
  reader.target_ = list;
  reader.empty_error_ = empty_error;
  return reader;
}

std::uint8_t ElementReader::find(std::string_view name) {
  // The usual case, kept small enough to be inlined: the rule after the
  // one found last.
  if (const std::uint8_t next = next_rule_;
      next < rule_count_ && is_named(rules_[next].name, name)) {
    // May now equal rule_count_; the next lookup then fails the bound check and starts over from
    // the first rule.
    next_rule_ = next + 1;
    return next;
  }
  return find_elsewhere(name);
}

std::uint8_t ElementReader::find_elsewhere(std::string_view name) {
  // Starts one past next_rule_, which find() has already compared, then wraps round to the rules
  // before it. With four rules and next_rule_ at 2, the order is 3, 0, 1. A name not found leaves
  // next_rule_ alone, so unknown names don't disturb the expected order.
  for (std::uint8_t i = next_rule_ + 1; i < rule_count_; ++i) {
    if (is_named(rules_[i].name, name)) {
      next_rule_ = i + 1;
      return i;
    }
  }
  for (std::uint8_t i = 0; i < next_rule_; ++i) {
    if (is_named(rules_[i].name, name)) {
      next_rule_ = i + 1;
      return i;
    }
  }
  return rule_count_;
}

Step ElementReader::attribute(std::string_view name, std::string_view value) {
  if (kind_ != Kind::kRecord) return base::Ok{};
  const std::uint8_t index = find(name);
  // Unknown attributes are ignored, not refused.
  if (index == rule_count_) return base::Ok{};
  const FieldRule& rule = rules_[index];
  if (given(index)) return step_failed("duplicate field " + quoted(name));
  // Marked before the value is looked at, so an empty optional attribute still counts as given and
  // a second one is a duplicate.
  set_given(index);
  // An empty attribute leaves an optional field absent, whatever its type.
  if (!rule.required && value.empty()) return base::Ok{};
  if (rule.kind != FieldKind::kValue) {
    return step_failed("field " + quoted(name) + " cannot be read from an attribute");
  }
  return rule.assign(rule.name, value, target_);
}

Step ElementReader::attribute_with_undefined_entity(std::string_view name,
                                                    std::string_view entity) {
  if (kind_ != Kind::kRecord) return base::Ok{};
  // A plain scan, not find(), so neither the expected next rule nor the given marks change.
  for (std::size_t i = 0; i < rule_count_; ++i) {
    if (rules_[i].name == name) return undefined_entity_in(name, entity);
  }
  return base::Ok{};
}

ElementReader::Child ElementReader::child(std::string_view name, const TextPlace& place) {
  switch (kind_) {
    case Kind::kSkip:
      return ElementReader();
    case Kind::kRecord:
      return child_of_record(name, place);
    case Kind::kText:
      return base::fail(XmlError{"unexpected element " + quoted(local_name(name)) +
                                 " in text field " + quoted(rules_->name)});
    case Kind::kList:
      // Clearing the message is how end() learns that the list was not empty.
      empty_error_ = {};  // the list has an entry
      return make_entry_(target_, local_name(name));
  }
  return ElementReader();
}

ElementReader::Child ElementReader::child_of_record(std::string_view name, const TextPlace& place) {
  // No rule's name has a prefix, so a prefixed name is looked up again
  // without it; the names planners write mostly have none.
  std::uint8_t index = find(name);
  if (index == rule_count_) {
    if (const std::string_view local = local_name(name); local.size() != name.size()) {
      index = find(local);
    }
  }
  // Taken before previous_child_ is overwritten. A run goes on only while the child just before
  // matched the same rule; an unknown element in between resets that to kNoRule, and the next
  // entry is then refused as a duplicate.
  const bool continues_run = index == previous_child_;
  if (index == rule_count_) {
    previous_child_ = kNoRule;
    return ElementReader();
  }
  previous_child_ = index;
  const FieldRule& rule = rules_[index];
  if (rule.kind == FieldKind::kRun && continues_run) {
    if (run_started_ && rule.expect != nullptr) {
      run_started_ = false;
      // The second entry's offset gives the first one's size. With entries at 100 and 180 in an
      // answer of 1000 bytes, expect gets 80 and 820. Clearing run_started_ keeps this to once per
      // run.
      const std::size_t offset = place.offset();
      if (offset > run_start_) rule.expect(target_, offset - run_start_, place.size() - offset);
    }
    return rule.open(target_);
  }
  if (given(index)) return base::fail(XmlError{"duplicate field " + quoted(rule.name)});
  set_given(index);
  // The value is not assigned here: the returned reader does that at its end, when the text is
  // complete.
  if (rule.kind == FieldKind::kValue) return text(rule, target_);
  if (rule.kind == FieldKind::kRun && rule.expect != nullptr) {
    run_started_ = true;
    run_start_ = place.offset();
  }
  return rule.open(target_);
}

Step ElementReader::undefined_entity(std::string_view entity) const {
  // Only a text field's content is kept, so an undefined reference elsewhere is let through.
  if (kind_ != Kind::kText) return base::Ok{};
  return undefined_entity_in(rules_->name, entity);
}

Step ElementReader::end(std::string_view text) const {
  switch (kind_) {
    case Kind::kSkip:
      return base::Ok{};
    case Kind::kRecord:
      return end_of_record();
    case Kind::kText:
      return rules_->assign(rules_->name, text, target_);
    case Kind::kList:
      // Still set only if no child came. A list made with an empty message may therefore have no
      // entries.
      if (!empty_error_.empty()) return step_failed(std::string(empty_error_));
      if (end_list_ != nullptr) end_list_(target_);
      return base::Ok{};
  }
  return base::Ok{};
}

Step ElementReader::end_of_record() const {
  // Required fields not yet given leave bits set here; the loop runs only to name one of them.
  if ((required_ & ~given_) == 0) return base::Ok{};
  // The first missing field in the order of the rules.
  for (std::size_t i = 0; i < rule_count_; ++i) {
    if (rules_[i].required && !given(i))
      return step_failed("missing field " + quoted(rules_[i].name));
  }
  return base::Ok{};
}

}  // namespace vendra
