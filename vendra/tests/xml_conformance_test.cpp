#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/answer_text.h"
#include "xml/xml_reader.h"
#include "xml_conformance_exceptions.h"

// The XML 1.0 documents of the W3C conformance suite (vendra/tests/xmlconf,
// chosen and copied by tools/xmlconf_select.py), each read by the reader
// itself: whole, one byte at a time, and when short cut at every offset.
namespace vendra::xml {
namespace {

using conformance::Exception;
using conformance::Group;
using conformance::Outcome;

constexpr std::size_t kEveryCutBelow = 4096;

struct Document {
  std::string type;  // valid, invalid, not-wf, error
  std::string id;
  std::string uri;
  std::string output;  // empty when the suite gives none
  std::string sections;
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string suite_path(const std::string& relative) {
  return std::string(VENDRA_XMLCONF_DIR) + "/" + relative;
}

std::vector<Document> manifest() {
  std::vector<Document> documents;
  std::istringstream lines(read_file(suite_path("manifest.tsv")));
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      fields.push_back(line.substr(start, tab - start));
    }
    fields.push_back(line.substr(start));
    if (fields.size() != 5) {
      ADD_FAILURE() << "manifest line: " << line;
      continue;
    }
    documents.push_back(
        {fields[0], fields[1], fields[2], fields[3] == "-" ? "" : fields[3], fields[4]});
  }
  return documents;
}

// The text the program would read: the answer-text rule (a byte-order mark
// chooses UTF-16 or UTF-8, else UTF-8), whatever the XML declaration names.
std::string document_text(const Document& document) {
  return base::answer_text(read_file(suite_path(document.uri)), "");
}

// Canonical XML as the suite's OUTPUT files have it (its first form): no
// declaration, document type or comments; attributes sorted by name; an
// empty element as a start and an end tag.
void append_escaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\t':
        out += "&#9;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        out += c;
    }
  }
}

class CanonicalWriter final : public Handler {
 public:
  // The reader whose offsets locate the first element.
  void watch(const Reader& reader) { reader_ = &reader; }

  bool start_element(std::string_view name, std::span<const Attribute> attributes) override {
    if (!seen_element_) {
      seen_element_ = true;
      first_element_offset_ = reader_->offset();
    }
    std::vector<const Attribute*> sorted;
    for (const Attribute& attribute : attributes) {
      sorted.push_back(&attribute);
      if (!attribute.undefined_entity.empty()) referred_entity_ = true;
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const Attribute* a, const Attribute* b) { return a->name < b->name; });
    out_ += '<';
    out_ += name;
    for (const Attribute* attribute : sorted) {
      out_ += ' ';
      out_ += attribute->name;
      out_ += "=\"";
      append_escaped(out_, attribute->value);
      out_ += '"';
    }
    out_ += '>';
    return true;
  }
  bool end_element(std::string_view name) override {
    out_ += "</";
    out_ += name;
    out_ += '>';
    return true;
  }
  bool text(std::string_view text) override {
    append_escaped(out_, text);
    return true;
  }
  bool entity_reference(std::string_view /*name*/) override {
    referred_entity_ = true;
    return true;
  }
  bool processing_instruction(std::string_view target, std::string_view data) override {
    out_ += "<?";
    out_ += target;
    out_ += ' ';
    out_ += data;
    out_ += "?>";
    return true;
  }

  const std::string& out() const { return out_; }
  bool referred_entity() const { return referred_entity_; }
  bool seen_element() const { return seen_element_; }
  std::size_t first_element_offset() const { return first_element_offset_; }

 private:
  const Reader* reader_ = nullptr;
  std::string out_;
  bool referred_entity_ = false;
  bool seen_element_ = false;
  std::size_t first_element_offset_ = 0;
};

// What reading a document came to.
struct Reading {
  bool error = false;
  ReadError fault;        // when error
  std::string canonical;  // when not error
  bool referred_entity = false;
  bool has_doctype = false;

  // The planner's rules hand every reference to an entity other than the
  // predefined ones to the decoder, which refuses it; in a document without
  // a document type declaration no other entity can be declared, so such a
  // reference is a fault of the document (WFC: Entity Declared) and is
  // counted as a refusal here. With a declaration the reader cannot tell
  // declared from undeclared: nothing it declares is read.
  bool refused() const { return error || (referred_entity && !has_doctype); }
};

Reading read(std::string_view text, const std::vector<std::size_t>& cuts) {
  CanonicalWriter writer;
  Reader reader(writer);
  writer.watch(reader);
  std::size_t start = 0;
  bool going = true;
  for (const std::size_t cut : cuts) {
    if (!reader.feed(text.substr(start, cut - start))) {
      going = false;
      break;
    }
    start = cut;
  }
  if (going) reader.feed(text.substr(start));
  Reading result;
  const bool finished = reader.finish();
  EXPECT_FALSE(reader.stopped());
  EXPECT_EQ(finished, reader.error() == nullptr);
  if (!finished && reader.error() != nullptr) {
    result.error = true;
    result.fault = *reader.error();
  } else {
    result.canonical = writer.out();
  }
  result.referred_entity = writer.referred_entity();
  result.has_doctype =
      writer.seen_element() &&
      text.substr(0, writer.first_element_offset()).find("<!DOCTYPE") != std::string_view::npos;
  return result;
}

std::string describe(const Reading& reading) {
  if (reading.error) {
    return "refused at " + std::to_string(reading.fault.line) + ":" +
           std::to_string(reading.fault.column) + ": " + reading.fault.message;
  }
  if (reading.refused()) return "refused: a reference to an undeclared entity";
  return "read: " + reading.canonical;
}

const Exception* exception_of(std::string_view id) {
  for (const Exception& exception : conformance::kExceptions) {
    if (exception.id == id) return &exception;
  }
  return nullptr;
}

// What the suite asks of the document, before any exception.
Outcome suite_outcome(const Document& document) {
  if (document.type == "not-wf") return Outcome::kRefused;
  if (document.type == "error") return Outcome::kEitherWay;
  return Outcome::kRead;
}

// The outcome the reader gives: refused, read with the suite's canonical
// output (or with none to compare), or read with another output.
Outcome outcome_of(const Document& document, const Reading& reading) {
  if (reading.refused()) return Outcome::kRefused;
  if (document.output.empty()) return Outcome::kRead;
  return reading.canonical == read_file(suite_path(document.output)) ? Outcome::kRead
                                                                     : Outcome::kOtherOutput;
}

bool meets(Outcome wanted, Outcome got) {
  if (wanted == Outcome::kEitherWay) return true;
  return wanted == got;
}

TEST(XmlConformance, EachDocumentAsTheSuiteAsksOrAsItsExceptionSays) {
  const std::vector<Document> documents = manifest();
  ASSERT_FALSE(documents.empty()) << "no manifest under " << VENDRA_XMLCONF_DIR;
  std::map<std::string, int> types;
  std::map<Group, int> excepted;
  std::map<std::string_view, bool> used;
  int refused_for_reference = 0;
  for (const Document& document : documents) {
    ++types[document.type];
    const std::string text = document_text(document);
    const Reading reading = read(text, {});
    if (reading.refused() && !reading.error) ++refused_for_reference;
    const Outcome got = outcome_of(document, reading);
    const Exception* exception = exception_of(document.id);
    if (exception != nullptr) {
      used[exception->id] = true;
      ++excepted[exception->group];
      // An exception states what the reader does instead, so one that no
      // longer holds shows up here.
      EXPECT_EQ(got, exception->outcome)
          << document.id << " (" << document.uri << ", exception: " << exception->reason << ") now "
          << describe(reading);
      continue;
    }
    EXPECT_TRUE(meets(suite_outcome(document), got))
        << document.type << " " << document.id << " (" << document.uri << ", " << document.sections
        << "): " << describe(reading);
  }
  for (const Exception& exception : conformance::kExceptions) {
    EXPECT_TRUE(used[exception.id]) << "exception for a document not read: " << exception.id;
  }

  std::ostringstream summary;
  summary << "xmlconf: " << documents.size() << " documents";
  for (const auto& [type, count] : types) summary << ", " << count << " " << type;
  summary << "; " << refused_for_reference
          << " refused for a reference to an entity without a document type declaration";
  int total = 0;
  for (const auto& [group, count] : excepted) total += count;
  summary << "; " << total << " exceptions";
  for (const auto& [group, count] : excepted) {
    summary << "; " << conformance::group_name(group) << ": " << count;
  }
  std::cout << summary.str() << "\n";
}

// The reader gives the same outcome, and when it reads a document the same
// output, however the text is cut.
TEST(XmlConformance, PiecesGiveWhatTheWholeGives) {
  const std::vector<Document> documents = manifest();
  ASSERT_FALSE(documents.empty()) << "no manifest under " << VENDRA_XMLCONF_DIR;
  std::size_t cut_readings = 0;
  for (const Document& document : documents) {
    const std::string text = document_text(document);
    const std::string whole = describe(read(text, {}));
    std::vector<std::size_t> bytes;
    for (std::size_t i = 1; i < text.size(); ++i) bytes.push_back(i);
    EXPECT_EQ(describe(read(text, bytes)), whole) << document.id << " one byte at a time";
    if (text.size() >= kEveryCutBelow) continue;
    for (std::size_t cut = 1; cut < text.size(); ++cut) {
      const std::string pieces = describe(read(text, {cut}));
      ++cut_readings;
      if (pieces != whole) {
        ADD_FAILURE() << document.id << " cut at " << cut << ": " << pieces << "\nwhole: " << whole;
        break;
      }
    }
  }
  std::cout << "xmlconf: " << documents.size() << " documents one byte at a time, " << cut_readings
            << " cut in two\n";
}

}  // namespace
}  // namespace vendra::xml
