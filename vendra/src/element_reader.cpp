#include "element_reader.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "field_value.h"
#include "xml/xml_reader.h"

namespace vendra {
namespace {}  // namespace

// Feeds the reader's events to the stack of element readers.
class Pump final : xml::Handler, TextPlace {
  // Deeper answers make the stack grow once.
  static constexpr std::size_t kUsualDepth = 16;

 public:
  Pump(ElementReader root, std::size_t expected_size, const base::CancelTarget& scope)
      : reader_(*this), root_(root), expected_size_(expected_size), scope_(scope) {
    stack_.reserve(kUsualDepth);
  }
  Pump(const Pump&) = delete;
  Pump& operator=(const Pump&) = delete;

  // Whether the pieces still to come can change the outcome.
  bool decided() const { return halted() || reader_.error() != nullptr || reader_.stopped(); }
  // Whether the scope was found cancelled within a long token.
  bool cancelled() const { return cancelled_; }

  void feed(std::string_view text) {
    if (decided()) return;
    fed_ += text.size();
    reader_.feed(text);
  }

  Step finish() {
    if (!decided()) reader_.finish();
    if (error_) return base::fail(std::move(*error_));
    if (root_done_) return base::Ok{};
    if (const xml::ReadError* const error = reader_.error()) {
      return step_failed("XML error at line " + std::to_string(error->line) + ", column " +
                         std::to_string(error->column) + ": " + error->message);
    }
    return step_failed("no element found");
  }

  // Ends the reading with `message`, as a fault of the answer would.
  void fail(std::string message) {
    if (halted()) return;
    error_ = XmlError{std::move(message)};
  }

 private:
  std::size_t offset() const override { return reader_.offset(); }
  std::size_t size() const override { return std::max(expected_size_, fed_); }

  bool halted() const { return error_.has_value() || root_done_; }

  bool failed(std::string message) {
    fail(std::move(message));
    return false;
  }

  bool start_element(std::string_view name, std::span<const xml::Attribute> attributes) override {
    if (skip_depth_ > 0) {
      ++skip_depth_;
      return true;
    }
    if (stack_.empty()) {
      stack_.push_back(root_);
    } else {
      auto child = stack_.back().child(name, *this);
      if (!child) return failed(std::move(child.error().message));
      if (child->skips()) {
        skip_depth_ = 1;
        return true;
      }
      if (child->keeps_text()) {
        own_text_.clear();
        keeps_text_ = true;
      }
      stack_.push_back(*child);
    }
    // The reader reads its attributes where it stays.
    ElementReader& reader = stack_.back();
    for (const xml::Attribute& attribute : attributes) {
      auto step =
          attribute.undefined_entity.empty()
              ? reader.attribute(attribute.name, attribute.value)
              : reader.attribute_with_undefined_entity(attribute.name, attribute.undefined_entity);
      if (!step) return failed(std::move(step.error().message));
    }
    return true;
  }

  bool end_element(std::string_view /*name*/) override {
    if (skip_depth_ > 0) {
      --skip_depth_;
      return true;
    }
    const ElementReader& reader = stack_.back();
    std::string_view own_text;
    if (reader.keeps_text()) {
      keeps_text_ = false;
      own_text = trim_xml_space(own_text_);
    }
    auto step = reader.end(own_text);
    stack_.pop_back();
    if (!step) return failed(std::move(step.error().message));
    if (stack_.empty()) {
      // Whatever follows the root element is not read.
      root_done_ = true;
      return false;
    }
    return true;
  }

  // Only a text field's text is kept.
  bool text(std::string_view piece) override {
    if (keeps_text_ && skip_depth_ == 0) own_text_ += piece;
    return true;
  }

  // Inside a skipped element the reference goes with everything else.
  bool entity_reference(std::string_view entity) override {
    if (skip_depth_ > 0 || stack_.empty()) return true;
    auto step = stack_.back().undefined_entity(entity);
    if (!step) return failed(std::move(step.error().message));
    return true;
  }

  // Nothing is read from a parameter entity, and nothing that the document
  // type declaration declares is applied: one that nothing declares changes
  // nothing either (XML makes it a matter of validity, not of form).
  bool undeclared_parameter_entity(std::string_view /*entity*/) override { return true; }

  bool proceed() override {
    cancelled_ = scope_.cancelled();
    return !cancelled_;
  }

  xml::Reader reader_;
  ElementReader root_;
  // The size the whole text is expected to have, 0 when unknown; and the
  // size fed so far.
  std::size_t expected_size_;
  std::size_t fed_ = 0;
  const base::CancelTarget& scope_;
  bool cancelled_ = false;
  std::vector<ElementReader> stack_;
  // The text of the open text field: they never nest, so one buffer serves
  // them all and grows only for a longer text than any before.
  std::string own_text_;
  bool keeps_text_ = false;
  std::size_t skip_depth_ = 0;
  bool root_done_ = false;
  std::optional<XmlError> error_;
};

DocumentReader::DocumentReader(ElementReader root, std::size_t expected_size,
                               base::CancelTarget scope)
    : scope_(std::move(scope)), pump_(std::make_unique<Pump>(root, expected_size, scope_)) {}
DocumentReader::~DocumentReader() = default;

bool DocumentReader::decided() const { return cancelled() || out_of_memory_ || pump_->decided(); }

bool DocumentReader::cancelled() const { return cancelled_ || pump_->cancelled(); }

void DocumentReader::feed(std::string_view text) {
  try {
    while (!text.empty() && !decided()) {
      if (scope_.cancelled()) {
        cancelled_ = true;
        return;
      }
      const std::string_view step = text.substr(0, kCancelStep);
      text.remove_prefix(step.size());
      pump_->feed(step);
    }
  } catch (const std::bad_alloc&) {
    // The reader and the records are left as they were; neither is read
    // again.
    out_of_memory_ = true;
  }
}

Step DocumentReader::finish() {
  // An answer read whole already is not undone by a late cancellation.
  if (!decided() && scope_.cancelled()) cancelled_ = true;
  if (cancelled()) return step_failed(base::kRequestCancelled);
  if (out_of_memory_) return step_failed("out of memory");
  try {
    return pump_->finish();
  } catch (const std::bad_alloc&) {
    out_of_memory_ = true;
    return step_failed("out of memory");
  }
}

Step read_document(std::string_view text, ElementReader root) {
  DocumentReader reader(root, text.size());
  reader.feed(text);
  return reader.finish();
}

}  // namespace vendra
