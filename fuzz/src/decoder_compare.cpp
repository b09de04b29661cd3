// Prints, for each of COUNT mutations of the sample planner answers, what the
// planner's decoders make of it, so that two builds of the decoders (one
// before a change of their XML reading, one after) can be compared line by
// line on the same cases:
//
//   decoder_compare SEED COUNT DIR...        # one line per case
//   decoder_compare SEED COUNT DIR... --show < CASES  # those cases' inputs and outcomes
//
// The samples are the files of the DIRs (e.g. fuzz/corpus/trip_list); each
// case takes one of them, mutates it in one to three steps chosen from SEED,
// and decodes it with the trip, journey-detail and location decoders. A line
// reads `CASE DECODER ok HASH` (a hash of the record's rendering),
// `CASE DECODER xml HASH` (refused as not well-formed; the hash of the
// message) or `CASE DECODER refused HASH` (refused by the decoder's rules).
// The same mutations come from the same SEED and samples on every build.
// --ascii-names has each non-ASCII character read as `z`, and
// --no-entity-declarations drops every `<!ENTITY ...>`, for telling apart
// the differences that these explain.
// With --show, only the cases whose numbers standard input lists: a line
// `CASE input TEXT` and a line `CASE DECODER KIND WHAT` for each decoder,
// with the rendering or the message itself, control characters and
// backslashes escaped so that each stays one line.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ascii_names.h"
#include "base/answer_text.h"
#include "vendra/xml_decode.h"

namespace {

// splitmix64: small, and the same everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }

 private:
  std::uint64_t state_;
};

std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

// What a mutation inserts: markup, references of every kind, declarations
// and names of the fifth edition's wider ranges.
constexpr std::array<std::string_view, 40> kTokens = {"<",
                                                      ">",
                                                      "&",
                                                      ";",
                                                      "\"",
                                                      "'",
                                                      "=",
                                                      "/",
                                                      "]]>",
                                                      "<![CDATA[x<&]]>",
                                                      "<!-- c -->",
                                                      "<?pi d?>",
                                                      "&amp;",
                                                      "&lt;",
                                                      "&gt;",
                                                      "&quot;",
                                                      "&apos;",
                                                      "&#65;",
                                                      "&#x1F600;",
                                                      "&#0;",
                                                      "&#xD800;",
                                                      "&stop;",
                                                      "&x;",
                                                      "%pe;",
                                                      "\r\n",
                                                      "\r",
                                                      "\t",
                                                      " ",
                                                      "\xC3\xB8",
                                                      "\xE2\xB0\x80",
                                                      "\xF0\x90\x80\x80",
                                                      "\xCD\xBF",
                                                      "\xEF\xBF\xBE",
                                                      "name=\"v\" ",
                                                      "a=\"&stop;\" ",
                                                      "<Extra a=\"&stop;\">&stop;</Extra>",
                                                      "<\xE2\xB0\x80/>",
                                                      "</x>",
                                                      "<x>",
                                                      "\xEF\xBB\xBF"};

constexpr std::array<std::string_view, 5> kDoctypes = {
    "<!DOCTYPE TripList [ <!ENTITY stop \"Harbour\"> ]>\n",
    "<!DOCTYPE x [ <!ENTITY stop \"a<b\"> <!ENTITY x SYSTEM \"x.ent\"> ]>\n",
    "<!DOCTYPE x SYSTEM \"x.dtd\">\n",
    "<!DOCTYPE x [ <!ATTLIST Leg name CDATA \"d\"> <!ENTITY % pe \"\"> %pe; ]>\n",
    "<!DOCTYPE x [ <!ELEMENT x ANY> <!-- c --> <?p?> ]>\n",
};

// A step of each kind, markup-keeping ones more often.
enum class Step { kByte, kToken, kErase, kRepeat, kDoctype, kName, kInValue };
constexpr std::array<Step, 12> kSteps = {
    Step::kByte,   Step::kToken,   Step::kToken, Step::kToken, Step::kErase,   Step::kRepeat,
    Step::kRepeat, Step::kDoctype, Step::kName,  Step::kName,  Step::kInValue, Step::kInValue};

void mutate(std::string& text, Random& random) {
  const std::size_t at = random.below(text.size() + 1);
  switch (kSteps[random.below(kSteps.size())]) {
    case Step::kByte:
      if (!text.empty()) text[random.below(text.size())] = static_cast<char>(random.next());
      break;
    case Step::kToken:
      text.insert(at, kTokens[random.below(kTokens.size())]);
      break;
    case Step::kErase:
      text.erase(at, 1 + random.below(16));
      break;
    case Step::kRepeat: {
      const std::size_t from = random.below(text.size() + 1);
      text.insert(at, text.substr(from, 1 + random.below(64)));
      break;
    }
    case Step::kDoctype: {
      // Where the prolog allows one.
      const std::size_t root = text.find('<', text.starts_with("<?xml") ? 1 : 0);
      text.insert(root == std::string::npos ? 0 : root, kDoctypes[random.below(kDoctypes.size())]);
      break;
    }
    case Step::kName: {
      // A name character of the fifth edition at the end of a tag's name.
      const std::size_t tag = text.find('<', at);
      if (tag != std::string::npos && tag + 1 < text.size() && text[tag + 1] != '/' &&
          text[tag + 1] != '?' && text[tag + 1] != '!') {
        const std::size_t end = text.find_first_of(" />", tag);
        if (end != std::string::npos) text.insert(end, "\xE2\xB0\x80");
      }
      break;
    }
    case Step::kInValue: {
      // A reference at the start of an attribute value.
      constexpr std::array<std::string_view, 5> kReferences = {"&stop;", "&amp;", "&#x41;", "&#0;",
                                                               "&lt;"};
      const std::size_t value = text.find("=\"", at);
      if (value != std::string::npos) {
        text.insert(value + 2, kReferences[random.below(kReferences.size())]);
      }
      break;
    }
  }
}

// The records as their fields stand, in declaration order.
void render(std::string& out, std::string_view text) {
  out += '"';
  out += text;
  out += "\",";
}
void render(std::string& out, const std::string& text) { render(out, std::string_view(text)); }
void render(std::string& out, const vendra::OptionalText& text) {
  if (text) {
    render(out, *text);
  } else {
    out += "-,";
  }
}
template <class Number>
void render(std::string& out, const std::optional<Number>& number) {
  out += number ? std::to_string(*number) : "-";
  out += ',';
}
void render(std::string& out, const vendra::LegLocation& l) {
  render(out, l.name);
  out += std::to_string(static_cast<int>(l.type)) + ",";
  render(out, l.routeIdx);
  render(out, l.time);
  render(out, l.date);
  render(out, l.track);
  render(out, l.rtTime);
  render(out, l.rtDate);
  render(out, l.rtTrack);
}
void render(std::string& out, const std::optional<vendra::MessageList>& messages) {
  if (!messages) {
    out += "-,";
    return;
  }
  out += '[';
  for (const auto& m : *messages) {
    render(out, m.Header);
    render(out, m.Text);
  }
  out += "],";
}
std::string rendering(const vendra::TripList& trips) {
  std::string out;
  for (const auto& trip : trips) {
    out += '[';
    for (const auto& leg : trip) {
      render(out, leg.name);
      out += std::to_string(static_cast<int>(leg.type)) + ",";
      render(out, leg.Origin);
      render(out, leg.Destination);
      leg.Notes ? render(out, leg.Notes->text) : void(out += "-,");
      leg.JourneyDetailRef ? render(out, leg.JourneyDetailRef->ref) : void(out += "-,");
      render(out, leg.MessageList);
    }
    out += ']';
  }
  return out;
}
std::string rendering(const vendra::JourneyDetail& detail) {
  std::string out;
  for (const auto& s : detail.Stop) {
    render(out, s.name);
    out += std::to_string(s.x) + "," + std::to_string(s.y) + ",";
    render(out, s.routeIdx);
    for (const auto* text : {&s.depTime, &s.depDate, &s.arrTime, &s.arrDate, &s.track, &s.rtDepTime,
                             &s.rtDepDate, &s.rtArrTime, &s.rtArrDate, &s.rtTrack}) {
      render(out, *text);
    }
  }
  for (const auto& n : detail.Note) {
    render(out, n.text);
    render(out, n.routeIdxFrom);
    render(out, n.routeIdxTo);
  }
  render(out, detail.MessageList);
  return out;
}
std::string rendering(const vendra::LocationList& locations) {
  std::string out;
  for (const auto& location : locations) {
    if (const auto* stop = std::get_if<vendra::StopLocation>(&location)) {
      out += "S,";
      render(out, stop->name);
      out += std::to_string(stop->x) + "," + std::to_string(stop->y) + "," +
             std::to_string(stop->id) + ",";
    } else {
      const auto& coord = std::get<vendra::CoordLocation>(location);
      out += "C,";
      render(out, coord.name);
      out += std::to_string(coord.x) + "," + std::to_string(coord.y) + ",";
      render(out, coord.type);
    }
  }
  return out;
}

// `ok`, `xml` or `refused`, and what the hash is taken of.
template <class Decoded>
std::pair<std::string_view, std::string> outcome(const Decoded& decoded) {
  if (decoded) return {"ok", rendering(*decoded)};
  const std::string& message = decoded.error().message;
  return {message.starts_with("XML error") ? "xml" : "refused", message};
}

std::vector<std::string> samples_of(const std::vector<std::string>& directories) {
  std::vector<std::filesystem::path> paths;
  for (const auto& directory : directories) {
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      if (entry.is_regular_file()) paths.push_back(entry.path());
    }
  }
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> samples;
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    samples.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return samples;
}

// The text without its entity declarations: what a reader that declares
// nothing makes of it.
std::string without_entity_declarations(std::string text) {
  for (std::size_t at = text.find("<!ENTITY"); at != std::string::npos;
       at = text.find("<!ENTITY", at)) {
    const std::size_t end = text.find('>', at);
    text.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
  }
  return text;
}

std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      std::array<char, 8> hex{};
      std::snprintf(hex.data(), hex.size(), "\\x%02x", static_cast<unsigned>(c));
      out += hex.data();
    } else {
      out += c;
    }
  }
  return out;
}

int run(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: decoder_compare SEED COUNT DIR... [--ascii-names] "
                 "[--no-entity-declarations] [--show < CASES]\n");
    return 2;
  }
  const std::uint64_t seed = std::strtoull(argv[1], nullptr, 10);
  const std::uint64_t count = std::strtoull(argv[2], nullptr, 10);
  std::vector<std::string> directories;
  bool show = false;
  bool names = false;
  bool entities = false;
  std::set<std::uint64_t> shown;
  for (int i = 3; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--ascii-names") {
      names = true;
    } else if (std::string_view(argv[i]) == "--no-entity-declarations") {
      entities = true;
    } else if (std::string_view(argv[i]) == "--show") {
      show = true;
      for (unsigned long long n = 0; std::scanf("%llu", &n) == 1;) shown.insert(n);
    } else {
      directories.emplace_back(argv[i]);
    }
  }
  const std::vector<std::string> samples = samples_of(directories);
  if (samples.empty()) {
    std::fprintf(stderr, "decoder_compare: no samples\n");
    return 2;
  }
  for (std::uint64_t n = 0; n < count; ++n) {
    if (show && shown.count(n) == 0) continue;
    Random random(seed * 0x2545F4914F6CDD1DULL + n);
    std::string body = samples[random.below(samples.size())];
    for (std::size_t steps = 1 + random.below(3); steps > 0; --steps) mutate(body, random);
    std::string text = base::answer_text(body, "text/xml");
    if (names) text = fuzz::ascii_names(text);
    if (entities) text = without_entity_declarations(std::move(text));
    const std::pair<std::string_view, std::string> outcomes[] = {
        outcome(vendra::decode_trip_list(text)),
        outcome(vendra::decode_journey_detail(text)),
        outcome(vendra::decode_location_list(text)),
    };
    constexpr std::string_view kDecoders[] = {"trip", "detail", "location"};
    const auto number = static_cast<unsigned long long>(n);
    if (show) std::printf("%llu input %s\n", number, escaped(text).c_str());
    for (std::size_t d = 0; d < std::size(outcomes); ++d) {
      const auto& [kind, what] = outcomes[d];
      if (show) {
        std::printf("%llu %s %s %s\n", number, kDecoders[d].data(), kind.data(),
                    escaped(what).c_str());
      } else {
        std::printf("%llu %s %s %016llx\n", number, kDecoders[d].data(), kind.data(),
                    static_cast<unsigned long long>(fnv1a(what)));
      }
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "decoder_compare: %s\n", e.what());
    return 1;
  }
}
