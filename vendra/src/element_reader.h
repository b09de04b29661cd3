#pragma once

#include <memory>
#include <string_view>

#include "base/result.h"
#include "vendra/xml_decode.h"

namespace vendra {

using Step = base::Result<base::Ok, XmlError>;

inline Step step_failed(std::string message) { return base::fail(XmlError{std::move(message)}); }

// Reads one element of an answer as the parser meets it, without a tree.
class ElementReader {
 public:
  using Child = base::Result<std::unique_ptr<ElementReader>, XmlError>;

  virtual ~ElementReader() = default;

  // Each attribute written on the element, in document order.
  virtual Step attribute(std::string_view /*name*/, std::string_view /*value*/) {
    return base::Ok{};
  }
  // A child element by its local name; a null reader skips it with all inside.
  virtual Child child(std::string_view /*local_name*/) { return std::unique_ptr<ElementReader>(); }
  // One piece of the element's own text; pieces arrive around references and CDATA.
  virtual void text(std::string_view /*piece*/) {}
  // A reference to an undefined entity in the element's own text, which the
  // parser leaves out. Only a reader that keeps the text has lost part of it.
  virtual Step undefined_entity(std::string_view /*entity*/) { return base::Ok{}; }
  // An attribute whose value held a reference to an undefined entity, in
  // place of `attribute`: the parser left the reference out of the value.
  virtual Step attribute_with_undefined_entity(std::string_view /*name*/,
                                               std::string_view /*entity*/) {
    return base::Ok{};
  }
  // The element's end: whatever it read must be complete now.
  virtual Step end() = 0;
};

// Runs a complete answer text through `root`, which reads the first element.
// Nothing after that element's end is read.
Step read_document(std::string_view text, std::unique_ptr<ElementReader> root);

}  // namespace vendra
