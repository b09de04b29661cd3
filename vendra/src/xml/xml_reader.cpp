#include "xml_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "attribute_set.h"
#include "byte_classes.h"
#include "doctype_scanner.h"
#include "growing_array.h"
#include "name_chars.h"
#include "text_position.h"
#include "token_end.h"
#include "utf8_char.h"

namespace vendra::xml {
namespace {

// The faults, in the words of the parser the planner's answers were read
// with before, so that its messages stay as they were.
constexpr const char* kInvalidToken = "not well-formed (invalid token)";
constexpr const char* kMismatchedTag = "mismatched tag";
constexpr const char* kDuplicateAttribute = "duplicate attribute";
constexpr const char* kUndefinedEntity = "undefined entity";
constexpr const char* kUnclosedToken = "unclosed token";
constexpr const char* kNoElement = "no element found";
constexpr const char* kJunk = "junk after document element";
constexpr const char* kInvalidCharacter = "reference to invalid character number";
constexpr const char* kSyntaxError = "syntax error";
constexpr const char* kMisplacedDeclaration = "XML or text declaration not at start of entity";
constexpr const char* kBadDeclaration = "XML declaration not well-formed";
constexpr const char* kPartialCharacter = "partial character";
constexpr const char* kUnclosedCdata = "unclosed CDATA section";

enum class Status : std::uint8_t { kOk, kIncomplete, kFault, kStopped };

// A reference as read: a character (predefined entities included) or the
// name of any other entity.
struct Reference {
  char32_t character = 0;
  std::string_view entity;
};

// How far a scan goes before it asks the handler whether to go on.
constexpr std::size_t kAskStep = std::size_t{256} << 10;

std::optional<char32_t> predefined_entity(std::string_view name) {
  switch (name.size()) {
    case 2:
      if (name == "lt") return U'<';
      if (name == "gt") return U'>';
      break;
    case 3:
      if (name == "amp") return U'&';
      break;
    case 4:
      if (name == "apos") return U'\'';
      if (name == "quot") return U'"';
      break;
    default:
      break;
  }
  return std::nullopt;
}

// Compares the bytes from `p` with `literal`: kOk when they match, kIncomplete
// when they match as far as they go; else `*mismatch` is the first that does
// not.
Status match(const char* p, const char* end, std::string_view literal, const char** mismatch) {
  const auto size = std::min(literal.size(), static_cast<std::size_t>(end - p));
  for (std::size_t i = 0; i < size; ++i) {
    if (p[i] != literal[i]) {
      *mismatch = p + i;
      return Status::kFault;
    }
  }
  return size == literal.size() ? Status::kOk : Status::kIncomplete;
}

}  // namespace

class Reader::Impl {
 public:
  explicit Impl(Handler& handler) : handler_(handler) {}

  bool feed(std::string_view piece);
  bool finish();
  const ReadError* error() const { return error_ ? &*error_ : nullptr; }
  bool stopped() const { return stopped_; }
  std::size_t offset() const { return event_offset_; }

 private:
  enum class CarryKind : std::uint8_t {
    // The start of a markup token or a reference, whose end is looked for.
    kToken,
    // A few bytes of text that the next few decide: a CR, "]" or "]]", the
    // start of a character.
    kTextTail,
    // Kept to the end of the text, read then (a safety net: the end of
    // every token is found exactly).
    kAll,
  };

  bool ended() const { return stopped_ || error_.has_value(); }

  // Reads [begin, end) as far as it can: the size read, or npos once
  // reading ended. Past that size lies the start of a token it did not end.
  std::size_t run(const char* begin, const char* end, bool final);
  // Reads the carried bytes; false once reading ended.
  bool run_carry(bool final);
  void carry_from(const char* begin, const char* end);
  void append_carry(const char* begin, const char* end) {
    carry_.append(begin, end);
    carry_end_.advance(begin, end);
  }
  void start_carry();

  const char* scan(const char* p, const char* end, bool final);
  Status text(const char*& p, const char* end, bool final);
  Status space_outside_root(const char*& p, const char* end);
  Status markup(const char*& p, const char* end);
  Status start_tag(const char*& p, const char* end);
  Status attribute_value(const char*& p, const char* end, char quote, Attribute& out);
  Status end_tag(const char*& p, const char* end);
  Status processing_instruction(const char*& p, const char* end);
  Status xml_declaration(std::string_view data);
  Status comment(const char*& p, const char* end);
  Status cdata(const char*& p, const char* end);
  Status doctype(const char*& p, const char* end);
  Status name(const char*& p, const char* end);
  Status any_name(const char*& p, const char* end);
  Status reference(const char*& p, const char* end, Reference& out);
  Status prefix(const char* p, const char* end, std::string_view literal);

  Status fault(const char* at, const char* message);
  Status stop() {
    stopped_ = true;
    return Status::kStopped;
  }
  Status emit_text(const char* begin, const char* end);
  Status emit_character(char32_t c);
  // Whether a reference to `entity`, declared nowhere, is a fault of its
  // own: in a standalone document every entity but the predefined must be
  // declared in the document (WFC: Entity Declared).
  bool must_be_declared(std::string_view entity) const {
    return standalone_ && (doctype_ == nullptr || !doctype_->declares_entity(entity));
  }
  std::size_t offset_of(const char* p) const {
    return buffer_offset_ + static_cast<std::size_t>(p - buffer_);
  }
  // Whether a scan at `p` is due to ask the handler whether to go on; the
  // end of the stretch from `p` it may skip before it asks. A buffer too
  // short to need asking costs the scans nothing more than its end.
  bool due(const char* p) const {
    return asking_ && static_cast<std::size_t>(p - buffer_) >= ask_at_;
  }
  const char* stretch_end(const char* p, const char* end) const {
    if (!asking_) return end;
    const auto at = static_cast<std::size_t>(p - buffer_);
    const std::size_t left = ask_at_ > at ? ask_at_ - at : 0;
    return left < static_cast<std::size_t>(end - p) ? p + left : end;
  }
  Status ask(const char* p) {
    ask_at_ = static_cast<std::size_t>(p - buffer_) + kAskStep;
    return handler_.proceed() ? Status::kOk : stop();
  }
  // Moves `p` to the next of `stops` before `end`, asking whether to go on
  // at each stretch's end: kOk there, kIncomplete at the end.
  Status to_stop(const char*& p, const char*& stretch, const char* end, const ByteClass& stops) {
    for (;;) {
      p = skip_to_stop(p, stretch, stops);
      if (p < stretch) return Status::kOk;
      if (stretch == end) return Status::kIncomplete;
      if (ask(p) != Status::kOk) return Status::kStopped;
      stretch = stretch_end(p, end);
    }
  }
  // Steps past the character at `p`, not ASCII, which must be a Char.
  Status past_char(const char*& p, const char* end) {
    const Utf8Char c = decode_non_ascii(p, end);
    if (c.size == Utf8Char::kUnfinished) return Status::kIncomplete;
    if (c.size == 0) return fault(p, kInvalidToken);
    p += c.size;
    return Status::kOk;
  }

  Handler& handler_;
  std::optional<ReadError> error_;
  bool stopped_ = false;
  bool finished_ = false;

  // The bytes being read and their place in the whole text; the position of
  // their first byte.
  const char* buffer_ = nullptr;
  std::size_t buffer_offset_ = 0;
  TextPosition position_;
  // Where in the buffer a scan next asks the handler whether to go on, if
  // it is long enough to ask at all.
  std::size_t ask_at_ = kAskStep;
  bool asking_ = false;
  std::size_t event_offset_ = 0;

  // Where the document stands: nothing read yet (an XML declaration may
  // come), the root's start tag passed, its end tag passed.
  bool at_start_ = true;
  bool root_started_ = false;
  bool root_ended_ = false;
  bool standalone_ = false;
  std::unique_ptr<DoctypeScanner> doctype_;

  // The names of the open elements, one after another.
  GrowingArray<char> open_names_;
  GrowingArray<std::size_t> open_sizes_;

  // The start of a token that the last piece cut, and how it is carried on.
  // The position at its end is counted as it arrives, while its bytes are
  // at hand, rather than in a pass over a long token once it is read.
  GrowingArray<char> carry_;
  TextPosition carry_end_;
  CarryKind carry_kind_ = CarryKind::kToken;
  TokenEnd token_end_;

  // A tag's attributes, and the values that had to change: room for all of
  // them is made before the tag is read (none is longer than its text), so
  // an attribute points at its value at once.
  GrowingArray<Attribute> attributes_;
  GrowingArray<char> values_;
  AttributeSet attribute_set_;
  std::string normalised_;
};

// Feeding -------------------------------------------------------------------

bool Reader::Impl::feed(std::string_view piece) {
  if (ended() || finished_) return false;
  const char* p = piece.data();
  const char* const end = p + piece.size();
  while (!carry_.empty() && p < end) {
    switch (carry_kind_) {
      case CarryKind::kAll:
        append_carry(p, end);
        return true;
      case CarryKind::kToken: {
        const std::size_t size = token_end_.find(std::string_view(p, end - p));
        if (size == std::string_view::npos) {
          append_carry(p, end);
          return true;
        }
        append_carry(p, p + size);
        p += size;
        if (!run_carry(false)) return false;
        break;
      }
      case CarryKind::kTextTail: {
        // At most a few bytes decide the tail: they are read again in place.
        constexpr std::size_t kTaken = 8;
        const std::size_t taken = std::min(kTaken, static_cast<std::size_t>(end - p));
        const std::size_t before = carry_.size();
        append_carry(p, p + taken);
        const std::size_t read = run(carry_.data(), carry_.data() + carry_.size(), false);
        if (read == std::string_view::npos) return false;
        if (read >= before) {
          p += read - before;
          carry_.clear();
        } else {
          p += taken;
          carry_.erase_front(read);
          start_carry();
        }
        break;
      }
    }
  }
  if (p == end) return true;
  const std::size_t read = run(p, end, false);
  if (read == std::string_view::npos) return false;
  carry_from(p + read, end);
  return true;
}

bool Reader::Impl::finish() {
  if (finished_ || ended()) return !error_.has_value();
  finished_ = true;
  if (!carry_.empty()) return run_carry(true) || stopped_;
  static constexpr char kNothing[] = "";
  return run(kNothing, kNothing, true) != std::string_view::npos || stopped_;
}

std::size_t Reader::Impl::run(const char* begin, const char* end, bool final) {
  buffer_ = begin;
  ask_at_ = kAskStep;
  asking_ = static_cast<std::size_t>(end - begin) > kAskStep;
  const char* const read = scan(begin, end, final);
  if (read == nullptr) return std::string_view::npos;
  // All of the carry read: its end's position is known already.
  if (begin == carry_.data() && read == end) {
    position_ = carry_end_;
  } else {
    position_.advance(begin, read);
  }
  buffer_offset_ += static_cast<std::size_t>(read - begin);
  return static_cast<std::size_t>(read - begin);
}

bool Reader::Impl::run_carry(bool final) {
  const std::size_t read = run(carry_.data(), carry_.data() + carry_.size(), final);
  if (read == std::string_view::npos) return false;
  if (read == carry_.size()) {
    carry_.clear();
  } else if (read == 0) {
    carry_kind_ = CarryKind::kAll;
  } else {
    carry_.erase_front(read);
    start_carry();
  }
  return true;
}

void Reader::Impl::carry_from(const char* begin, const char* end) {
  if (begin == end) return;
  carry_.clear();
  carry_end_ = position_;
  append_carry(begin, end);
  start_carry();
}

void Reader::Impl::start_carry() {
  if (carry_[0] != '<' && carry_[0] != '&') {
    carry_kind_ = CarryKind::kTextTail;
    return;
  }
  carry_kind_ = CarryKind::kToken;
  token_end_.start();
  if (token_end_.find(std::string_view(carry_.data(), carry_.size())) != std::string_view::npos) {
    carry_kind_ = CarryKind::kAll;
  }
}

// Events and faults -----------------------------------------------------------

Status Reader::Impl::fault(const char* at, const char* message) {
  TextPosition position = position_;
  position.advance(buffer_, at);
  error_ = ReadError{position.line(), position.column(), message};
  return Status::kFault;
}

Status Reader::Impl::emit_text(const char* begin, const char* end) {
  if (begin == end) return Status::kOk;
  event_offset_ = offset_of(begin);
  return handler_.text(std::string_view(begin, end - begin)) ? Status::kOk : stop();
}

Status Reader::Impl::emit_character(char32_t c) {
  char bytes[4];
  const std::size_t size = encode_utf8(c, bytes);
  return handler_.text(std::string_view(bytes, size)) ? Status::kOk : stop();
}

// The document ------------------------------------------------------------

const char* Reader::Impl::scan(const char* p, const char* end, bool final) {
  for (;;) {
    if (p == end) {
      if (!final || root_ended_) return p;
      fault(p, kNoElement);
      return nullptr;
    }
    if (at_start_ && static_cast<unsigned char>(*p) == 0xEF) {
      // A byte-order mark that the text kept is no part of the document.
      const char* mismatch = nullptr;
      const Status bom = match(p, end, "\xEF\xBB\xBF", &mismatch);
      if (bom == Status::kIncomplete && !final) return p;
      if (bom == Status::kOk) {
        p += 3;
        continue;
      }
    }
    if (due(p) && ask(p) != Status::kOk) return nullptr;
    const char* const token = p;
    Status status = Status::kOk;
    if (*p == '<') {
      status = markup(p, end);
    } else if (open_sizes_.empty()) {
      status = space_outside_root(p, end);
    } else {
      status = text(p, end, final);
    }
    switch (status) {
      case Status::kOk:
        at_start_ = false;
        break;
      case Status::kIncomplete:
        if (!final) return p;
        if (std::string_view(token, end - token).starts_with("<![CDATA[")) {
          fault(end, kUnclosedCdata);
        } else {
          fault(p, *token == '<' ? kUnclosedToken : kPartialCharacter);
        }
        return nullptr;
      case Status::kFault:
      case Status::kStopped:
        return nullptr;
    }
  }
}

// Character data up to the next markup; on kIncomplete `p` is where the
// undecided tail starts, all before it given to the handler.
Status Reader::Impl::text(const char*& p, const char* end, bool final) {
  const char* run = p;
  // Past `stretch` (the end, unless the buffer is long) a skip looks at
  // nothing, so reaching it is the one test of the hot path.
  const char* stretch = stretch_end(p, end);
  for (;;) {
    p = skip_text(p, stretch);
    if (p >= stretch) {
      if (stretch == end) return emit_text(run, p);
      if (const Status status = emit_text(run, p); status != Status::kOk) return status;
      if (ask(p) != Status::kOk) return Status::kStopped;
      run = p;
      stretch = stretch_end(p, end);
      continue;
    }
    const auto byte = static_cast<unsigned char>(*p);
    Status status = Status::kOk;
    switch (byte) {
      case '\t':
      case '\n':
        ++p;
        break;
      case '<':
        return emit_text(run, p);
      case '&': {
        if ((status = emit_text(run, p)) != Status::kOk) return status;
        const char* const amp = p;
        Reference ref;
        if ((status = reference(p, end, ref)) != Status::kOk) {
          if (status == Status::kIncomplete) p = amp;
          return status;
        }
        if (!ref.entity.empty()) {
          if (must_be_declared(ref.entity)) return fault(amp, kUndefinedEntity);
          if (doctype_ != nullptr && doctype_->is_unparsed(ref.entity)) {
            return fault(amp, kBinaryEntity);
          }
          event_offset_ = offset_of(amp);
          if (!handler_.entity_reference(ref.entity)) return stop();
        } else {
          event_offset_ = offset_of(amp);
          if ((status = emit_character(ref.character)) != Status::kOk) return status;
        }
        run = p;
        break;
      }
      case '\r':
        if ((status = emit_text(run, p)) != Status::kOk) return status;
        if (p + 1 == end && !final) return Status::kIncomplete;
        ++p;
        run = p;
        // CR LF is the LF alone; a lone CR becomes one.
        if (p == end || *p != '\n') {
          if ((status = emit_character(U'\n')) != Status::kOk) return status;
        }
        break;
      case ']':
        if (end - p >= 3) {
          if (p[1] == ']' && p[2] == '>') return fault(p + 2, kInvalidToken);
        } else if (!final && (p + 1 == end || p[1] == ']')) {
          if ((status = emit_text(run, p)) != Status::kOk) return status;
          return Status::kIncomplete;
        }
        ++p;
        break;
      default: {
        if (byte < 0x80) return fault(p, kInvalidToken);
        const Utf8Char c = decode_non_ascii(p, end);
        if (c.size == Utf8Char::kUnfinished && !final) {
          if ((status = emit_text(run, p)) != Status::kOk) return status;
          return Status::kIncomplete;
        }
        if (c.size == 0 || c.size == Utf8Char::kUnfinished) return fault(p, kInvalidToken);
        p += c.size;
        break;
      }
    }
  }
}

// Outside the root element only white space may stand between markup.
Status Reader::Impl::space_outside_root(const char*& p, const char* end) {
  while (p < end && is_space(*p)) ++p;
  if (p == end || *p == '<') return Status::kOk;
  return fault(p, root_ended_ ? kJunk : kSyntaxError);
}

Status Reader::Impl::prefix(const char* p, const char* end, std::string_view literal) {
  const char* mismatch = nullptr;
  const Status status = match(p, end, literal, &mismatch);
  return status == Status::kFault ? fault(mismatch, kInvalidToken) : status;
}

Status Reader::Impl::markup(const char*& p, const char* end) {
  if (end - p < 2) return Status::kIncomplete;
  switch (p[1]) {
    case '/':
      return end_tag(p, end);
    case '?':
      return processing_instruction(p, end);
    case '!':
      if (end - p < 3) return Status::kIncomplete;
      if (p[2] == '-') return comment(p, end);
      if (p[2] == '[') return cdata(p, end);
      return doctype(p, end);
    default:
      return start_tag(p, end);
  }
}

inline Status Reader::Impl::name(const char*& p, const char* end) {
  // Most names are ASCII, and end at an ASCII byte.
  const char* q = p;
  if (q < end && kAsciiName[static_cast<unsigned char>(*q)] == kNameStart) {
    ++q;
    while (q < end && kAsciiName[static_cast<unsigned char>(*q)] != 0) ++q;
    if (q < end && static_cast<unsigned char>(*q) < 0x80) {
      p = q;
      return Status::kOk;
    }
  }
  return any_name(p, end);
}

Status Reader::Impl::any_name(const char*& p, const char* end) {
  if (p == end) return Status::kIncomplete;
  bool first = true;
  while (p < end) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte < 0x80) {
      const std::uint8_t kind = kAsciiName[byte];
      if (first ? kind != kNameStart : kind == 0) {
        return first ? fault(p, kInvalidToken) : Status::kOk;
      }
      ++p;
    } else {
      const Utf8Char c = decode_non_ascii(p, end);
      if (c.size == Utf8Char::kUnfinished) return Status::kIncomplete;
      if (c.size == 0 || !(first ? is_name_start_char(c.code) : is_name_char(c.code))) {
        return first ? fault(p, kInvalidToken) : Status::kOk;
      }
      p += c.size;
    }
    first = false;
  }
  return Status::kIncomplete;
}

// From the '&' to past the ';'.
Status Reader::Impl::reference(const char*& p, const char* end, Reference& out) {
  const char* const amp = p++;
  if (p == end) return Status::kIncomplete;
  if (*p != '#') {
    const char* const start = p;
    if (const Status status = name(p, end); status != Status::kOk) return status;
    if (*p != ';') return fault(p, kInvalidToken);
    const std::string_view entity(start, p - start);
    ++p;
    if (const auto c = predefined_entity(entity)) {
      out.character = *c;
    } else {
      out.entity = entity;
    }
    return Status::kOk;
  }
  ++p;
  if (p == end) return Status::kIncomplete;
  const bool hex = *p == 'x';
  if (hex) ++p;
  const char* const digits = p;
  char32_t code = 0;
  for (;; ++p) {
    if (p == end) return Status::kIncomplete;
    const char c = *p;
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
      digit = static_cast<unsigned>((c | 0x20) - 'a' + 10);
    } else if (c == ';' && p != digits) {
      break;
    } else {
      return fault(p, kInvalidToken);
    }
    if (code <= 0x10FFFF) code = code * (hex ? 16 : 10) + digit;
  }
  ++p;
  if (!is_xml_char(code) || (code >= 0xD800 && code <= 0xDFFF)) {
    return fault(amp, kInvalidCharacter);
  }
  out.character = code;
  return Status::kOk;
}

// Tags ------------------------------------------------------------------------

Status Reader::Impl::start_tag(const char*& p0, const char* end) {
  const char* const tag = p0;
  if (root_ended_) return fault(tag, kJunk);
  const char* p = tag + 1;
  if (const Status status = name(p, end); status != Status::kOk) return status;
  const std::string_view element(tag + 1, p - tag - 1);
  attributes_.clear();
  values_.clear();
  values_.reserve(static_cast<std::size_t>(end - p));
  bool empty = false;
  for (;;) {
    const char* const before = p;
    while (p < end && is_space(*p)) ++p;
    if (p == end) return Status::kIncomplete;
    if (*p == '>') {
      ++p;
      break;
    }
    if (*p == '/') {
      if (p + 1 == end) return Status::kIncomplete;
      if (p[1] != '>') return fault(p + 1, kInvalidToken);
      p += 2;
      empty = true;
      break;
    }
    if (p == before) return fault(p, kInvalidToken);
    Attribute& attribute = attributes_.emplace_back();
    const char* const name_start = p;
    if (const Status status = name(p, end); status != Status::kOk) return status;
    attribute.name = std::string_view(name_start, p - name_start);
    while (p < end && is_space(*p)) ++p;
    if (p == end) return Status::kIncomplete;
    if (*p != '=') return fault(p, kInvalidToken);
    ++p;
    while (p < end && is_space(*p)) ++p;
    if (p == end) return Status::kIncomplete;
    if (*p != '"' && *p != '\'') return fault(p, kInvalidToken);
    const char quote = *p++;
    if (const Status status = attribute_value(p, end, quote, attribute); status != Status::kOk) {
      return status;
    }
  }
  const std::size_t repeated = attribute_set_.first_repeated(
      [this](std::size_t i) { return attributes_[i].name; }, attributes_.size());
  if (repeated != std::string_view::npos) {
    return fault(attributes_[repeated].name.data(), kDuplicateAttribute);
  }
  if (standalone_) {
    for (const Attribute& attribute : attributes_) {
      if (!attribute.undefined_entity.empty() && must_be_declared(attribute.undefined_entity)) {
        return fault(tag, kUndefinedEntity);
      }
    }
  }
  p0 = p;
  event_offset_ = offset_of(tag);
  root_started_ = true;
  if (!handler_.start_element(element, std::span(attributes_.data(), attributes_.size()))) {
    return stop();
  }
  if (empty) {
    if (open_sizes_.empty()) root_ended_ = true;
    return handler_.end_element(element) ? Status::kOk : stop();
  }
  open_names_.append(element.data(), element.data() + element.size());
  open_sizes_.push_back(element.size());
  return Status::kOk;
}

// From past the opening quote to past the closing one.
Status Reader::Impl::attribute_value(const char*& p, const char* end, char quote, Attribute& out) {
  const char* run = p;
  bool changed = false;
  const std::size_t offset = values_.size();
  const auto change = [&](const char* run_end) {
    changed = true;
    values_.append(run, run_end);
  };
  const char* stretch = stretch_end(p, end);
  for (;;) {
    p = skip_value(p, stretch, quote);
    if (p >= stretch) {
      if (stretch == end) return Status::kIncomplete;
      if (ask(p) != Status::kOk) return Status::kStopped;
      stretch = stretch_end(p, end);
      continue;
    }
    const auto byte = static_cast<unsigned char>(*p);
    if (byte == static_cast<unsigned char>(quote)) {
      if (changed) {
        values_.append(run, p);
        out.value = std::string_view(values_.data() + offset, values_.size() - offset);
      } else {
        out.value = std::string_view(run, p - run);
      }
      ++p;
      return Status::kOk;
    }
    switch (byte) {
      case '"':
      case '\'':
        ++p;
        break;
      case '<':
        return fault(p, kInvalidToken);
      case '&': {
        change(p);
        const char* const amp = p;
        Reference ref;
        if (const Status status = reference(p, end, ref); status != Status::kOk) return status;
        if (!ref.entity.empty() && doctype_ != nullptr) {
          if (doctype_->is_unparsed(ref.entity)) return fault(amp, kBinaryEntity);
          if (doctype_->is_external(ref.entity)) return fault(amp, kExternalEntity);
        }
        if (!ref.entity.empty()) {
          if (out.undefined_entity.empty()) out.undefined_entity = ref.entity;
        } else {
          char bytes[4];
          values_.append(bytes, bytes + encode_utf8(ref.character, bytes));
        }
        run = p;
        break;
      }
      case '\t':
      case '\n':
        change(p);
        values_.push_back(' ');
        run = ++p;
        break;
      case '\r':
        if (p + 1 == end) return Status::kIncomplete;
        change(p);
        values_.push_back(' ');
        p += p[1] == '\n' ? 2 : 1;
        run = p;
        break;
      default: {
        if (byte < 0x80) return fault(p, kInvalidToken);
        if (const Status status = past_char(p, end); status != Status::kOk) return status;
        break;
      }
    }
  }
}

Status Reader::Impl::end_tag(const char*& p0, const char* end) {
  const char* const tag = p0;
  const char* p = tag + 2;
  if (const Status status = name(p, end); status != Status::kOk) return status;
  const std::string_view element(tag + 2, p - tag - 2);
  while (p < end && is_space(*p)) ++p;
  if (p == end) return Status::kIncomplete;
  if (*p != '>') return fault(p, kInvalidToken);
  ++p;
  if (open_sizes_.empty()) return root_ended_ ? fault(tag, kJunk) : fault(tag + 1, kInvalidToken);
  const std::size_t size = open_sizes_.back();
  const char* const open = open_names_.data() + open_names_.size() - size;
  // Names are short: compared in place rather than through a call.
  bool same = size == element.size();
  for (std::size_t i = 0; same && i < size; ++i) same = open[i] == element[i];
  if (!same) return fault(element.data(), kMismatchedTag);
  open_sizes_.truncate(open_sizes_.size() - 1);
  open_names_.truncate(open_names_.size() - size);
  if (open_sizes_.empty()) root_ended_ = true;
  p0 = p;
  event_offset_ = offset_of(tag);
  return handler_.end_element(element) ? Status::kOk : stop();
}

// Other markup ------------------------------------------------------------------

Status Reader::Impl::processing_instruction(const char*& p0, const char* end) {
  const char* const tag = p0;
  const char* p = tag + 2;
  if (const Status status = name(p, end); status != Status::kOk) return status;
  const std::string_view target(tag + 2, p - tag - 2);
  if (p == end || (end - p < 2 && *p == '?')) return Status::kIncomplete;
  const char* data = p;
  bool has_cr = false;
  if (p[0] == '?' && p[1] == '>') {
    p += 2;
  } else {
    if (!is_space(*p)) return fault(p, kInvalidToken);
    while (p < end && is_space(*p)) ++p;
    data = p;
    const char* stretch = stretch_end(p, end);
    for (;;) {
      if (const Status status = to_stop(p, stretch, end, kPiStops); status != Status::kOk) {
        return status;
      }
      const auto byte = static_cast<unsigned char>(*p);
      if (byte == '?') {
        if (p + 1 == end) return Status::kIncomplete;
        if (p[1] == '>') break;
        ++p;
      } else if (byte == '\r') {
        has_cr = true;
        ++p;
      } else if (byte < 0x80) {
        return fault(p, kInvalidToken);
      } else if (const Status status = past_char(p, end); status != Status::kOk) {
        return status;
      }
    }
    p += 2;
  }
  std::string_view text(data, p - 2 - data);
  if (is_reserved_target(target.data(), target.size())) {
    if (target != "xml") return fault(target.data() + target.size(), kInvalidToken);
    if (!at_start_) return fault(tag, kMisplacedDeclaration);
    if (const Status status = xml_declaration(text); status != Status::kOk) return status;
    p0 = p;
    return Status::kOk;
  }
  if (has_cr) {
    normalised_.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\r') {
        normalised_ += text[i];
      } else if (i + 1 == text.size() || text[i + 1] != '\n') {
        normalised_ += '\n';
      }
    }
    text = normalised_;
  }
  p0 = p;
  event_offset_ = offset_of(tag);
  return handler_.processing_instruction(target, text) ? Status::kOk : stop();
}

// version, then encoding and standalone, each optional, in this order
// (2.8); the encoding named plays no part, as the text is read already.
Status Reader::Impl::xml_declaration(std::string_view data) {
  std::size_t i = 0;
  // At the pseudo-attribute's value when it is that, else where the
  // declaration stops fitting.
  std::size_t value_at = std::string_view::npos;
  const auto bad = [&] {
    return fault(value_at != std::string_view::npos ? data.data() + value_at
                                                    : data.data() + std::min(i, data.size()),
                 kBadDeclaration);
  };
  // One pseudo-attribute: its name, '=' and its quoted value.
  const auto pair = [&](std::string_view name, std::string_view& value) {
    if (data.substr(i, name.size()) != name) return false;
    i += name.size();
    while (i < data.size() && is_space(data[i])) ++i;
    if (i == data.size() || data[i] != '=') return false;
    ++i;
    while (i < data.size() && is_space(data[i])) ++i;
    if (i == data.size() || (data[i] != '"' && data[i] != '\'')) return false;
    const std::size_t close = data.find(data[i], i + 1);
    if (close == std::string_view::npos) return false;
    value = data.substr(i + 1, close - i - 1);
    value_at = i + 1;
    i = close + 1;
    return true;
  };
  // Between pairs and after the last, a space must come before a next one.
  const auto space = [&] {
    const std::size_t start = i;
    while (i < data.size() && is_space(data[i])) ++i;
    return i > start;
  };
  // The version is held only to the characters that the reader the
  // answers were read with before allowed (letters, digits, '.', '_' and
  // '-'), which every "1.x" of the fifth edition is made of: an answer it
  // took is taken still.
  std::string_view version;
  if (!pair("version", version)) return bad();
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (const char c : version) {
    if (!letter(c) && !digit(c) && c != '_' && c != '.' && c != '-') return bad();
  }
  bool spaced = space();
  value_at = std::string_view::npos;
  std::string_view value;
  if (spaced && data.substr(i).starts_with("encoding")) {
    if (!pair("encoding", value) || value.empty()) return bad();
    if (!letter(value[0])) return bad();
    for (const char c : value.substr(1)) {
      if (!letter(c) && !digit(c) && c != '.' && c != '_' && c != '-') return bad();
    }
    value_at = std::string_view::npos;
    spaced = space();
  }
  if (spaced && data.substr(i).starts_with("standalone")) {
    if (!pair("standalone", value) || (value != "yes" && value != "no")) return bad();
    standalone_ = value == "yes";
    value_at = std::string_view::npos;
    space();
  }
  if (i != data.size()) return bad();
  return Status::kOk;
}

Status Reader::Impl::comment(const char*& p0, const char* end) {
  const char* p = p0;
  if (const Status status = prefix(p, end, "<!--"); status != Status::kOk) return status;
  p += 4;
  const char* stretch = stretch_end(p, end);
  for (;;) {
    if (const Status status = to_stop(p, stretch, end, kCommentStops); status != Status::kOk) {
      return status;
    }
    const auto byte = static_cast<unsigned char>(*p);
    if (byte == '-') {
      if (end - p < 2) return Status::kIncomplete;
      if (p[1] != '-') {
        ++p;
        continue;
      }
      if (end - p < 3) return Status::kIncomplete;
      if (p[2] != '>') return fault(p + 2, kInvalidToken);
      p0 = p + 3;
      return Status::kOk;
    }
    if (byte == '\r') {
      ++p;
    } else if (byte < 0x80) {
      return fault(p, kInvalidToken);
    } else if (const Status status = past_char(p, end); status != Status::kOk) {
      return status;
    }
  }
}

Status Reader::Impl::cdata(const char*& p0, const char* end) {
  const char* p = p0;
  if (open_sizes_.empty()) return fault(p, root_ended_ ? kJunk : kSyntaxError);
  if (const Status status = prefix(p, end, "<![CDATA["); status != Status::kOk) return status;
  p += 9;
  const char* const body = p;
  bool has_cr = false;
  const char* stretch = stretch_end(p, end);
  for (;;) {
    if (const Status status = to_stop(p, stretch, end, kCdataStops); status != Status::kOk) {
      return status;
    }
    const auto byte = static_cast<unsigned char>(*p);
    if (byte == ']') {
      if (end - p < 3) return Status::kIncomplete;
      if (p[1] == ']' && p[2] == '>') break;
      ++p;
    } else if (byte == '\r') {
      has_cr = true;
      ++p;
    } else if (byte < 0x80) {
      return fault(p, kInvalidToken);
    } else if (const Status status = past_char(p, end); status != Status::kOk) {
      return status;
    }
  }
  const char* const body_end = p;
  p0 = p + 3;
  if (!has_cr) return emit_text(body, body_end);
  const char* run = body;
  for (const char* q = body; q < body_end; ++q) {
    if (*q != '\r') continue;
    if (const Status status = emit_text(run, q); status != Status::kOk) return status;
    run = q + 1;
    if (run == body_end || *run != '\n') {
      if (const Status status = emit_character(U'\n'); status != Status::kOk) return status;
    }
  }
  return emit_text(run, body_end);
}

Status Reader::Impl::doctype(const char*& p0, const char* end) {
  const char* const tag = p0;
  if (!open_sizes_.empty()) return fault(tag + 2, kInvalidToken);
  if (root_ended_) return fault(tag, kJunk);
  if (const Status status = prefix(tag, end, "<!DOCTYPE"); status != Status::kOk) return status;
  if (root_started_ || doctype_ != nullptr) return fault(tag, kSyntaxError);
  TokenEnd token_end;
  token_end.start();
  const std::size_t size = token_end.find(std::string_view(tag, end - tag));
  if (size == std::string_view::npos) return Status::kIncomplete;
  auto scanner = std::make_unique<DoctypeScanner>();
  if (!scanner->check(tag, tag + size)) return fault(scanner->fault_at(), scanner->fault());
  p0 = tag + size;
  event_offset_ = offset_of(tag);
  for (const auto& pi : scanner->processing_instructions()) {
    if (!handler_.processing_instruction(pi.target, pi.data)) return stop();
  }
  for (const std::string_view entity : scanner->undeclared_parameter_entities()) {
    if (!handler_.undeclared_parameter_entity(entity)) return stop();
  }
  doctype_ = std::move(scanner);
  return Status::kOk;
}

// The interface ---------------------------------------------------------------

Reader::Reader(Handler& handler) : impl_(std::make_unique<Impl>(handler)) {}
Reader::~Reader() = default;
bool Reader::feed(std::string_view piece) { return impl_->feed(piece); }
bool Reader::finish() { return impl_->finish(); }
const ReadError* Reader::error() const { return impl_->error(); }
bool Reader::stopped() const { return impl_->stopped(); }
std::size_t Reader::offset() const { return impl_->offset(); }

}  // namespace vendra::xml
