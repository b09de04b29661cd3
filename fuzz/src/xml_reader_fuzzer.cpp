#include <expat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ascii_names.h"
#include "base/answer_text.h"
#include "fuzz_check.h"
#include "xml/xml_reader.h"

// Our reader against expat on the same text: the same verdict on whether it
// is well-formed and, when it is, the same tags, attributes (as written),
// text (adjacent runs merged), references to entities and processing
// instructions. Our reader also reads the text in pieces that the input
// chooses, and must give exactly what it gives for the whole.
//
// The input's first byte says how many bytes after it are piece lengths
// (its value mod 8; 0: the text in one piece); the rest is the body, made
// text by the answer-text rule as the program does.
//
// Where the two may differ, by design (checked, not assumed):
// - names: expat has its own name characters, ours are the fifth edition's.
//   A disagreement on the verdict is put down to names only when it goes away
//   with every non-ASCII character (each a Char) replaced by `z` (`x` could
//   make `xml`).
// - entities a document type declaration declares: expat reads them, ours
//   expands nothing and reports the reference. With a default handler expat
//   reports references to internal entities in content too; in attribute
//   values it still expands them, so a case where the document declares an
//   entity that our reader reports is not compared. Nor is one that declares
//   a parameter entity (expat expands those in the internal subset) or
//   attribute types (expat normalises non-CDATA values further).
// - the first bytes: expat reads UTF-16 when a zero byte is next to the
//   first `<`, and drops a byte-order mark, whatever it is told; such texts
//   (never well-formed as our reader reads them) are not compared.
// - a document that says standalone="yes" and refers to an undeclared
//   entity: expat refuses it; ours reports the reference, as the decoder
//   judges references.
namespace {

struct Events {
  bool well_formed = false;
  std::vector<std::string> events;
  std::string text;  // the run of text not yet closed
  std::set<std::string> referred;
};

void close_text(Events& events) {
  if (events.text.empty()) return;
  events.events.push_back("T" + events.text);
  events.text.clear();
}

// Expat, set up as our reader reads: the declared encoding ignored, a
// foreign DTD so that undeclared entities are skipped, not refused, and
// declared internal ones reported rather than expanded in content.
struct ExpatRun {
  Events out;
  std::set<std::string> general_entities;
  bool parameter_entity = false;
  bool attribute_types = false;
  int depth = 0;
  XML_Error error = XML_ERROR_NONE;
  XML_Parser parser = nullptr;

  static ExpatRun& self(void* data) { return *static_cast<ExpatRun*>(data); }

  static void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& s = self(data);
    close_text(s.out);
    ++s.depth;
    std::string event = std::string("<") + name;
    // Attributes defaulted by the document type declaration are not compared.
    const int specified = XML_GetSpecifiedAttributeCount(s.parser);
    for (int i = 0; i + 1 < specified; i += 2) {
      event += std::string(" ") + attributes[i] + "=" + attributes[i + 1] + '\0';
    }
    s.out.events.push_back(event);
  }
  static void XMLCALL on_end(void* data, const XML_Char* name) {
    auto& s = self(data);
    close_text(s.out);
    --s.depth;
    s.out.events.push_back(std::string("/") + name);
  }
  static void XMLCALL on_text(void* data, const XML_Char* text, int length) {
    self(data).out.text.append(text, static_cast<std::size_t>(length));
  }
  static void XMLCALL on_pi(void* data, const XML_Char* target, const XML_Char* pi_data) {
    auto& s = self(data);
    close_text(s.out);
    s.out.events.push_back(std::string("?") + target + " " + pi_data);
  }
  static void XMLCALL on_skipped(void* data, const XML_Char* name, int parameter) {
    if (parameter != 0) return;
    auto& s = self(data);
    close_text(s.out);
    s.out.events.push_back(std::string("&") + name);
  }
  // With a default handler, references to internal entities in content come
  // here as written instead of being expanded.
  static void XMLCALL on_default(void* data, const XML_Char* text, int length) {
    auto& s = self(data);
    const std::string_view raw(text, static_cast<std::size_t>(length));
    if (s.depth > 0 && raw.size() > 2 && raw.front() == '&' && raw.back() == ';' && raw[1] != '#') {
      close_text(s.out);
      s.out.events.push_back("&" + std::string(raw.substr(1, raw.size() - 2)));
    }
  }
  static void XMLCALL on_entity_decl(void* data, const XML_Char* name, int parameter,
                                     const XML_Char*, int, const XML_Char*, const XML_Char*,
                                     const XML_Char*, const XML_Char*) {
    auto& s = self(data);
    if (parameter != 0) {
      s.parameter_entity = true;
    } else {
      s.general_entities.insert(name);
    }
  }
  static void XMLCALL on_attlist(void* data, const XML_Char*, const XML_Char*, const XML_Char* type,
                                 const XML_Char*, int) {
    if (std::string_view(type) != "CDATA") self(data).attribute_types = true;
  }

  explicit ExpatRun(std::string_view text) {
    parser = XML_ParserCreate("UTF-8");
    FUZZ_CHECK(parser != nullptr);
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &on_start, &on_end);
    XML_SetCharacterDataHandler(parser, &on_text);
    XML_SetProcessingInstructionHandler(parser, &on_pi);
    XML_SetSkippedEntityHandler(parser, &on_skipped);
    XML_SetDefaultHandler(parser, &on_default);
    XML_SetEntityDeclHandler(parser, &on_entity_decl);
    XML_SetAttlistDeclHandler(parser, &on_attlist);
    XML_UseForeignDTD(parser, XML_TRUE);
    const bool ok =
        XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
    if (!ok) error = XML_GetErrorCode(parser);
    close_text(out);
    out.well_formed = ok;
    XML_ParserFree(parser);
  }
};

// Our reader's events, in the same notation.
class Recorder final : public vendra::xml::Handler {
 public:
  explicit Recorder(std::string_view text) : text_(text) {}
  void watch(const vendra::xml::Reader& reader) { reader_ = &reader; }

  bool start_element(std::string_view name,
                     std::span<const vendra::xml::Attribute> attributes) override {
    FUZZ_CHECK(reader_->offset() < text_.size() && text_[reader_->offset()] == '<');
    close_text(out);
    std::string event = "<" + std::string(name);
    for (const auto& attribute : attributes) {
      event += " " + std::string(attribute.name) + "=" + std::string(attribute.value) + '\0';
      if (!attribute.undefined_entity.empty()) {
        out.referred.insert(std::string(attribute.undefined_entity));
      }
    }
    out.events.push_back(event);
    return true;
  }
  bool end_element(std::string_view name) override {
    close_text(out);
    out.events.push_back("/" + std::string(name));
    return true;
  }
  bool text(std::string_view text) override {
    FUZZ_CHECK(!text.empty());
    out.text += text;
    return true;
  }
  bool entity_reference(std::string_view name) override {
    close_text(out);
    out.events.push_back("&" + std::string(name));
    out.referred.insert(std::string(name));
    return true;
  }
  bool processing_instruction(std::string_view target, std::string_view data) override {
    close_text(out);
    out.events.push_back("?" + std::string(target) + " " + std::string(data));
    return true;
  }

  Events out;

 private:
  std::string_view text_;
  const vendra::xml::Reader* reader_ = nullptr;
};

struct OursRun {
  Events out;
  vendra::xml::ReadError error;
};

OursRun read_ours(std::string_view text, const std::vector<std::size_t>& lengths) {
  Recorder recorder(text);
  vendra::xml::Reader reader(recorder);
  recorder.watch(reader);
  std::size_t at = 0;
  bool going = true;
  for (std::size_t i = 0; going && at < text.size(); ++i) {
    const std::size_t length = lengths.empty() ? text.size() : lengths[i % lengths.size()];
    going = reader.feed(text.substr(at, length));
    at += length;
  }
  const bool ok = reader.finish();
  FUZZ_CHECK(!reader.stopped());
  FUZZ_CHECK(ok == (reader.error() == nullptr));
  close_text(recorder.out);
  OursRun run{std::move(recorder.out), {}};
  run.out.well_formed = ok;
  if (!ok) run.error = *reader.error();
  return run;
}

// What each made of the text, for the log of a failed check.
void describe(const OursRun& ours, const ExpatRun& expat) {
  std::fprintf(stderr, "ours: %s", ours.out.well_formed ? "well-formed" : "refused");
  if (!ours.out.well_formed) {
    std::fprintf(stderr, " at %zu:%zu: %s", ours.error.line, ours.error.column,
                 ours.error.message.c_str());
  }
  std::fprintf(stderr, ", %zu events\nexpat: %s, %zu events\n", ours.out.events.size(),
               expat.out.well_formed ? "well-formed" : XML_ErrorString(expat.error),
               expat.out.events.size());
  for (std::size_t i = 0; i < std::max(ours.out.events.size(), expat.out.events.size()); ++i) {
    const std::string none = "(none)";
    const std::string& a = i < ours.out.events.size() ? ours.out.events[i] : none;
    const std::string& b = i < expat.out.events.size() ? expat.out.events[i] : none;
    if (a != b) {
      std::fprintf(stderr, "first difference, event %zu:\n  ours:  %s\n  expat: %s\n", i, a.c_str(),
                   b.c_str());
      break;
    }
  }
}

enum class Comparison { kAgree, kNotCompared, kVerdictsDiffer, kEventsDiffer };

// Our reading of `text` (whole) against expat's, within the exceptions above
// but the one of names.
Comparison compare(std::string_view text, const OursRun& ours, bool log) {
  // expat looks at the first bytes whatever encoding it is told: `<` and a
  // zero byte make it read UTF-16, and a byte-order mark (a second one, the
  // answer-text rule having dropped the first) it drops.
  if (text.starts_with(std::string_view("<\0", 2)) ||
      text.starts_with(std::string_view("\0<", 2)) || text.starts_with("\xEF\xBB\xBF")) {
    return Comparison::kNotCompared;
  }
  const ExpatRun expat(text);
  bool declared_referred = expat.parameter_entity || expat.attribute_types;
  for (const auto& name : ours.out.referred) {
    if (expat.general_entities.count(name) != 0) declared_referred = true;
  }
  if (declared_referred) return Comparison::kNotCompared;
  if (!expat.out.well_formed && expat.error == XML_ERROR_UNDEFINED_ENTITY &&
      !ours.out.referred.empty()) {
    return Comparison::kNotCompared;
  }
  Comparison result = Comparison::kAgree;
  if (ours.out.well_formed != expat.out.well_formed) {
    result = Comparison::kVerdictsDiffer;
  } else if (ours.out.well_formed && ours.out.events != expat.out.events) {
    result = Comparison::kEventsDiffer;
  }
  if (log && result != Comparison::kAgree) describe(ours, expat);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t count = std::min<std::size_t>(data[0] % 8, size - 1);
  std::vector<std::size_t> lengths;
  for (std::size_t i = 0; i < count; ++i) lengths.push_back(1 + data[1 + i]);
  const std::string_view body(reinterpret_cast<const char*>(data) + 1 + count, size - 1 - count);
  const std::string text = base::answer_text(body, "");

  const OursRun whole = read_ours(text, {});
  const OursRun pieces = read_ours(text, lengths.empty() ? std::vector<std::size_t>{1} : lengths);
  FUZZ_CHECK(pieces.out.well_formed == whole.out.well_formed);
  if (whole.out.well_formed) {
    FUZZ_CHECK(pieces.out.events == whole.out.events);
  } else {
    FUZZ_CHECK(pieces.error == whole.error);
  }

  const Comparison comparison = compare(text, whole, false);
  if (comparison == Comparison::kVerdictsDiffer) {
    // Names alone, or a fault.
    const std::string ascii = fuzz::ascii_names(text);
    const bool names = ascii != text && [&] {
      const Comparison again = compare(ascii, read_ours(ascii, {}), false);
      return again == Comparison::kAgree || again == Comparison::kNotCompared;
    }();
    if (!names) compare(text, whole, true);
    FUZZ_CHECK(names);
  }
  if (comparison == Comparison::kEventsDiffer) compare(text, whole, true);
  FUZZ_CHECK(comparison != Comparison::kEventsDiffer);
  return 0;
}
