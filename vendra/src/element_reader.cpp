#include "element_reader.h"

#include <expat.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "field_value.h"

namespace vendra {
namespace {

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The entity of the reference at `amp` when it is neither predefined nor a
// character reference. The name is looked for where it starts, not
// measured up to its ';': whole answers are looked through this way, and
// most of their references are predefined.
std::optional<std::string_view> undefined_entity_at(std::string_view text, std::size_t amp) {
  const std::string_view rest = text.substr(amp + 1);
  if (rest.starts_with('#')) return std::nullopt;
  for (const std::string_view name : {"lt", "gt", "amp", "apos", "quot"}) {
    if (rest.starts_with(name) && (rest.size() == name.size() || rest[name.size()] == ';')) {
      return std::nullopt;
    }
  }
  return rest.substr(0, rest.find(';'));
}

// The first entity reference from `from` on and starting before `to`
// (which its name may run past) that is neither predefined nor a character
// reference: in an attribute value, in a raw start tag (which holds
// references only in its values) or in a part of the answer.
std::optional<std::string_view> undefined_reference(std::string_view text, std::size_t from = 0,
                                                    std::size_t to = std::string_view::npos) {
  const std::string_view searched = text.substr(0, to);
  for (auto amp = searched.find('&', from); amp != std::string_view::npos;
       amp = searched.find('&', amp + 1)) {
    if (const auto entity = undefined_entity_at(text, amp)) return entity;
  }
  return std::nullopt;
}

struct UndefinedReference {
  std::string_view attribute;
  std::string_view entity;
};

// The attributes of a raw start tag whose values hold a reference to an
// undefined entity, each with the first such entity. The parser has found
// the tag well-formed before reporting it, which this walk relies on.
std::vector<UndefinedReference> undefined_references(std::string_view tag) {
  std::vector<UndefinedReference> found;
  std::size_t i = 1;  // past the '<'
  const auto skip_space = [&] {
    while (i < tag.size() && is_xml_space(tag[i])) ++i;
  };
  while (i < tag.size() && !is_xml_space(tag[i]) && tag[i] != '/' && tag[i] != '>') ++i;
  for (;;) {
    skip_space();
    if (i >= tag.size() || tag[i] == '/' || tag[i] == '>') break;
    const std::size_t name_start = i;
    while (i < tag.size() && tag[i] != '=' && !is_xml_space(tag[i])) ++i;
    const std::string_view name = tag.substr(name_start, i - name_start);
    skip_space();
    if (i < tag.size() && tag[i] == '=') ++i;
    skip_space();
    if (i >= tag.size()) break;
    const char quote = tag[i++];
    const std::size_t close = tag.find(quote, i);
    if (close == std::string_view::npos) break;
    if (const auto entity = undefined_reference(tag.substr(i, close - i))) {
      found.push_back({name, *entity});
    }
    i = close + 1;
  }
  return found;
}

}  // namespace

// Feeds expat's events to the stack of element readers.
class Pump final : TextPlace {
  // Deeper answers make the stack grow once.
  static constexpr std::size_t kUsualDepth = 16;

 public:
  Pump(ElementReader root, std::size_t expected_size)
      // The text is UTF-8 already, whatever the XML declaration claims.
      : parser_(XML_ParserCreate("UTF-8")), root_(root), expected_size_(expected_size) {
    try {
      stack_.reserve(kUsualDepth);
    } catch (...) {
      // No destructor runs for a constructor that throws.
      if (parser_ != nullptr) XML_ParserFree(parser_);
      throw;
    }
    if (parser_ == nullptr) return;
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &Pump::on_start, &Pump::on_end);
    XML_SetEntityDeclHandler(parser_, &Pump::on_entity_decl);
    XML_SetSkippedEntityHandler(parser_, &Pump::on_skipped_entity);
    // As if the document had an external DTD, which is never read: a
    // reference to an entity that no declaration defines is then left out
    // and reported, not fatal, and fails only where a value is read. An
    // expat built without DTD support refuses this and every such reference
    // fails the document, as it did before.
    XML_UseForeignDTD(parser_, XML_TRUE);
  }
  ~Pump() {
    if (parser_ != nullptr) XML_ParserFree(parser_);
  }
  Pump(const Pump&) = delete;
  Pump& operator=(const Pump&) = delete;

  // Whether the pieces still to come can change the outcome.
  bool decided() const { return parser_ == nullptr || halted() || status_ != XML_STATUS_OK; }

  void feed(std::string_view text, bool last) {
    if (decided()) return;
    // The parser takes an int length, so a huge text goes in pieces.
    constexpr std::size_t kMaxPiece = std::size_t{1} << 30;
    do {
      const std::string_view piece = text.substr(0, kMaxPiece);
      text.remove_prefix(piece.size());
      status_ = parse(piece, last && text.empty());
    } while (status_ == XML_STATUS_OK && !text.empty());
  }

  Step result() {
    if (parser_ == nullptr) return step_failed("XML parser could not be created");
    if (error_) return base::fail(std::move(*error_));
    if (root_done_) return base::Ok{};
    if (status_ != XML_STATUS_OK) {
      return step_failed("XML error at line " + std::to_string(XML_GetCurrentLineNumber(parser_)) +
                         ", column " + std::to_string(XML_GetCurrentColumnNumber(parser_) + 1) +
                         ": " + XML_ErrorString(XML_GetErrorCode(parser_)));
    }
    return step_failed("no element found");
  }

 private:
  // As XML_Parse, which copies the piece into the parser's buffer and reads
  // it from there. The copy is made here, in steps that fit the cache, and
  // each step is looked through for references to undefined entities while
  // it is there: so the text is read from memory once. Most answers refer
  // to none; their start tags then need no second look. A tag is reported
  // only once all of it is copied, so the look has always come first. A
  // reference cut at a step's end counts as undefined, which only costs
  // that look.
  XML_Status parse(std::string_view piece, bool last) {
    if (piece.empty()) return XML_Parse(parser_, piece.data(), 0, last);
    auto* const buffer = static_cast<char*>(XML_GetBuffer(parser_, static_cast<int>(piece.size())));
    if (buffer == nullptr) return XML_STATUS_ERROR;
    constexpr std::size_t kStep = std::size_t{64} << 10;
    for (std::size_t done = 0; done < piece.size(); done += kStep) {
      const std::string_view step = piece.substr(done, kStep);
      std::memcpy(buffer + done, step.data(), step.size());
      if (!may_drop_references_) may_drop_references_ = undefined_reference(step).has_value();
    }
    fed_ += piece.size();
    return XML_ParseBuffer(parser_, static_cast<int>(piece.size()), last);
  }

  static Pump& self(void* data) { return *static_cast<Pump*>(data); }

  std::size_t offset() const override {
    const auto index = XML_GetCurrentByteIndex(parser_);
    return index < 0 ? 0 : std::min(static_cast<std::size_t>(index), fed_);
  }
  std::size_t size() const override { return std::max(expected_size_, fed_); }

  static void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
    self(data).start(name, attributes);
  }
  static void XMLCALL on_end(void* data, const XML_Char* /*name*/) { self(data).end(); }
  static void XMLCALL on_text(void* data, const XML_Char* text, int length) {
    self(data).text(std::string_view(text, static_cast<std::size_t>(length)));
  }
  // Only the predefined entities and character references are read; refusing
  // every declaration also rules out expansion bombs.
  static void XMLCALL on_entity_decl(void* data, const XML_Char* name, int /*parameter*/,
                                     const XML_Char*, int, const XML_Char*, const XML_Char*,
                                     const XML_Char*, const XML_Char*) {
    self(data).fail(std::string("entity declaration `") + name + "` refused");
  }
  // A reference to an undefined entity in text. A parameter entity can only
  // be referred to in a document type declaration, and none is defined.
  static void XMLCALL on_skipped_entity(void* data, const XML_Char* name, int parameter) {
    if (parameter != 0) return self(data).fail(std::string("undefined entity `") + name + "`");
    self(data).skipped_entity(name);
  }

  // The bytes of the event being reported, as they stand in the text.
  std::string_view raw_event() const {
    int offset = 0;
    int size = 0;
    const char* const input = XML_GetInputContext(parser_, &offset, &size);
    const auto count = XML_GetCurrentByteCount(parser_);
    if (input == nullptr || count <= 0 || offset < 0 || offset > size) return {};
    return std::string_view(input, static_cast<std::size_t>(size))
        .substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
  }

  bool halted() const { return error_.has_value() || root_done_; }

  void fail(std::string message) {
    if (halted()) return;
    error_ = XmlError{std::move(message)};
    XML_StopParser(parser_, XML_FALSE);
  }

  void start(const char* name, const XML_Char** attributes) {
    if (halted()) return;
    if (skip_depth_ > 0) {
      ++skip_depth_;
      return;
    }
    if (stack_.empty()) {
      stack_.push_back(root_);
    } else {
      auto child = stack_.back().child(name, *this);
      if (!child) return fail(std::move(child.error().message));
      if (child->skips()) {
        skip_depth_ = 1;
        return;
      }
      if (child->keeps_text()) {
        own_text_.clear();
        // Only a text field's text is read: the blanks between elements,
        // most of the answer's text events, are then not reported at all.
        XML_SetCharacterDataHandler(parser_, &Pump::on_text);
      }
      stack_.push_back(*child);
    }
    // The reader reads its attributes where it stays.
    ElementReader& reader = stack_.back();
    // Attributes defaulted by a DTD are not part of what the planner wrote.
    const int specified = XML_GetSpecifiedAttributeCount(parser_);
    // Expat drops a reference to an undefined entity from an attribute value
    // without reporting it; only the tag as written shows it. Few tags hold a
    // reference at all, fewer an undefined one.
    if (specified > 0 && may_drop_references_) {
      if (const std::string_view tag = raw_event();
          tag.find('&') != std::string_view::npos && undefined_reference(tag)) {
        return start_losing_references(reader, tag, attributes, specified);
      }
    }
    for (int i = 0; i + 1 < specified; i += 2) {
      auto step = reader.attribute(attributes[i], attributes[i + 1]);
      if (!step) return fail(std::move(step.error().message));
    }
  }

  // As the end of `start`, for a tag in which some attribute values lost a
  // reference.
  void start_losing_references(ElementReader& reader, std::string_view tag,
                               const XML_Char** attributes, int specified) {
    const std::vector<UndefinedReference> undefined = undefined_references(tag);
    for (int i = 0; i + 1 < specified; i += 2) {
      const std::string_view name = attributes[i];
      const auto lost = std::find_if(undefined.begin(), undefined.end(),
                                     [&](const auto& u) { return u.attribute == name; });
      auto step = lost == undefined.end()
                      ? reader.attribute(attributes[i], attributes[i + 1])
                      : reader.attribute_with_undefined_entity(name, lost->entity);
      if (!step) return fail(std::move(step.error().message));
    }
  }

  void end() {
    if (halted()) return;
    if (skip_depth_ > 0) {
      --skip_depth_;
      return;
    }
    const ElementReader& reader = stack_.back();
    std::string_view own_text;
    if (reader.keeps_text()) {
      XML_SetCharacterDataHandler(parser_, nullptr);
      own_text = trim_xml_space(own_text_);
    }
    auto step = reader.end(own_text);
    stack_.pop_back();
    if (!step) return fail(std::move(step.error().message));
    if (stack_.empty()) {
      // Whatever follows the root element is not read.
      root_done_ = true;
      XML_StopParser(parser_, XML_FALSE);
    }
  }

  // Reported only while a text field is open.
  void text(std::string_view piece) {
    if (halted()) return;
    own_text_ += piece;
  }

  // Inside a skipped element the reference goes with everything else.
  void skipped_entity(std::string_view entity) {
    if (halted() || skip_depth_ > 0 || stack_.empty()) return;
    auto step = stack_.back().undefined_entity(entity);
    if (!step) fail(std::move(step.error().message));
  }

  XML_Parser parser_;
  ElementReader root_;
  // The size the whole text is expected to have, 0 when unknown; and the
  // size fed so far.
  std::size_t expected_size_;
  std::size_t fed_ = 0;
  XML_Status status_ = XML_STATUS_OK;
  std::vector<ElementReader> stack_;
  // The text of the open text field: they never nest, so one buffer serves
  // them all and grows only for a longer text than any before.
  std::string own_text_;
  std::size_t skip_depth_ = 0;
  bool root_done_ = false;
  bool may_drop_references_ = false;
  std::optional<XmlError> error_;
};

DocumentReader::DocumentReader(ElementReader root, std::size_t expected_size)
    : pump_(std::make_unique<Pump>(root, expected_size)) {}
DocumentReader::~DocumentReader() = default;

bool DocumentReader::decided() const { return pump_->decided(); }

void DocumentReader::feed(std::string_view text) { pump_->feed(text, false); }

Step DocumentReader::finish() {
  pump_->feed({}, true);
  return pump_->result();
}

Step read_document(std::string_view text, ElementReader root) {
  // Whole: the parser takes a text that is all there faster in one piece
  // than in many.
  DocumentReader reader(root, text.size());
  reader.feed(text);
  return reader.finish();
}

}  // namespace vendra
