// Figure 8: a 64 MB answer of each kind through the shell, end to end, against
// the curl tool's transfer of the same bytes from the same stand-in; and the
// shell's peak memory over the answer's size. Figure 9: a body alone, of
// 32 to 256 MB, taken by the HTTP layer, CPU time per MB.
// The shell and the fetching program run as child processes, one per
// repetition, against stand-ins in this process.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "child_process.h"
#include "expat_parse.h"
#include "sample_answers.h"
#include "standin/server.h"
#include "summary.h"
#include "trust_file.h"

namespace bench {
namespace {

constexpr std::size_t kAnswerBytes = 64'000'000;
constexpr std::string_view kPlannerPath = "/bin/rest.exe/";

// A generator scaled to about `bytes`: its answer of one unit and of two
// give the size of a unit.
template <class Make>
std::string sized(std::size_t bytes, Make make) {
  const std::size_t one = make(1).size();
  const std::size_t unit = make(2).size() - one;
  return make(bytes > one ? 1 + (bytes - one) / unit : 1);
}

std::string location_answer(std::string_view name, int id) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LocationList>\n  <StopLocation name=\"" +
         std::string(name) + "\" x=\"12565000\" y=\"55673000\" id=\"" + std::to_string(id) +
         "\"/>\n</LocationList>\n";
}

// A location list of `n` stops, each as long as the next, so that `sized`
// hits its size.
std::string location_list_answer(std::size_t n) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LocationList>\n";
  for (std::size_t i = 0; i < n; ++i) {
    std::string number = std::to_string(i);
    number.insert(0, 9 - std::min<std::size_t>(9, number.size()), '0');
    xml += "  <StopLocation name=\"Everywhere Square " + number +
           "\" x=\"12565000\" y=\"55673000\" id=\"" + number + "\"/>\n";
  }
  return xml + "</LocationList>\n";
}

// One kind of answer: the commands that lead to it (the last one measured),
// where curl fetches the same bytes, and the start of the command's output.
struct Kind {
  std::string booking_path;  // the booking service's base path for this kind
  std::vector<std::string> commands;
  std::string url_path;  // of the large answer, from the origin
  bool post = false;
  std::string output_start;
  std::size_t answer_bytes = 0;
  std::string xml;  // the answer, for expat alone; empty for a JSON answer
};

enum KindIndex { kNexts, kDetails, kLoc, kSeats, kJourneys, kOffers, kMatch, kKinds };

// The planner and the booking service on one stand-in, each kind's large
// answer on a route of its own.
class Services {
 public:
  Services() {
    if (!server_.start_error().empty()) return;
    const std::pair<std::string, std::string> xml = {"Content-Type", "text/xml; charset=utf-8"};
    const std::pair<std::string, std::string> json = {"Content-Type",
                                                      "application/json; charset=utf-8"};
    const std::string base(kPlannerPath);
    server_.add_route({.path = base});
    const auto location = [&](std::string_view query, std::string_view name, int id) {
      server_.add_route({.path = base + "location",
                         .query = std::string(query),
                         .headers = {xml},
                         .body = location_answer(name, id)});
    };
    location("input=North+Square", "North Square", 1);
    location("input=Island+Quay", "Island Quay", 2);
    location("input=Mill+Bridge", "Mill Bridge", 3);

    // `nexts`: a long trip list. `details 1` and `match` start from a short
    // one, whose journey references lead back here.
    std::string trips = sized(kAnswerBytes, [](std::size_t n) { return trip_answer(n, 4); });
    server_.add_route(
        {.path = base + "trip", .query = "originId=1&destId=2", .headers = {xml}, .body = trips});
    std::string short_trips = trip_answer(1, 4);
    const std::string placeholder = "https://planner.invalid";
    for (auto at = short_trips.find(placeholder); at != std::string::npos;
         at = short_trips.find(placeholder, at)) {
      short_trips.replace(at, placeholder.size(), server_.origin());
    }
    server_.add_route({.path = base + "trip",
                       .query = "originId=3&destId=2",
                       .headers = {xml},
                       .body = short_trips});
    // A unit of eight stops and one note, so that the answer is 64 MB.
    std::string detail =
        sized(kAnswerBytes, [](std::size_t n) { return journey_detail_answer(8 * n, n); });
    server_.add_route({.path = base + "journeyDetail", .headers = {xml}, .body = detail});
    const std::string detail_path = base + "journeyDetail?ref=100000%2F20000&date=03.04.24";

    // `loc`: a long location list, of which the first stop is shown.
    std::string locations = sized(kAnswerBytes, location_list_answer);
    server_.add_route({.path = base + "location",
                       .query = "input=Everywhere",
                       .headers = {xml},
                       .body = locations});

    // The booking service, one base path per kind. The first leg of the
    // short trip leaves at 06:00 on 3 April 2024: the journey `match` finds.
    const std::string small_search = ticket_offers_answer(2, "06:00");
    const std::string small_seats = available_seats_answer(2);
    const auto booking = [&](const std::string& path, std::string search, std::string seats) {
      server_.add_route({.method = "POST",
                         .path = path + "search",
                         .headers = {json},
                         .body = std::move(search)});
      server_.add_route({.path = path + "journeys/4711/0/availableseats",
                         .headers = {json},
                         .body = std::move(seats)});
    };
    const std::string seats =
        sized(kAnswerBytes, [](std::size_t n) { return available_seats_answer(n); });
    const std::string journeys =
        sized(kAnswerBytes, [](std::size_t n) { return journey_search_answer(n); });
    const std::string offers =
        sized(kAnswerBytes, [](std::size_t n) { return ticket_offers_answer(n, "06:00"); });
    booking("/api/seats/", small_search, seats);
    booking("/api/journeys/", journeys, small_seats);
    booking("/api/offers/", offers, small_seats);

    const std::vector<std::string> from_to = {"from North Square", "to Island Quay"};
    const std::vector<std::string> short_trip = {"from Mill Bridge", "to Island Quay", "next"};
    const auto with = [](std::vector<std::string> lines, std::string last) {
      lines.push_back(std::move(last));
      return lines;
    };
    kinds_[kNexts] = {
        "/api/seats/", with(from_to, "nexts"), base + "trip?originId=1&destId=2", false, "",
        trips.size(),  std::move(trips)};
    kinds_[kDetails] = {"/api/seats/",
                        with(short_trip, "details 1"),
                        detail_path,
                        false,
                        "North Square St. [06:00] --(",
                        detail.size(),
                        std::move(detail)};
    kinds_[kLoc] = {"/api/seats/",
                    {"loc Everywhere"},
                    base + "location?input=Everywhere",
                    false,
                    "Some(StopLocation { name: \"Everywhere Square 000000000\"",
                    locations.size(),
                    std::move(locations)};
    kinds_[kSeats] = {
        "/api/seats/", with(from_to, "kolvo"), "/api/seats/journeys/4711/0/availableseats",
        false,         "Journey { id: 0,",     seats.size()};
    kinds_[kJourneys] = {"/api/journeys/",   with(from_to, "kolvo"), "/api/journeys/search", true,
                         "Journey { id: 0,", journeys.size()};
    kinds_[kOffers] = {"/api/offers/", with(from_to, "kolvo"), "/api/offers/search",
                       true,           "Journey { id: 0,",     offers.size()};
    kinds_[kMatch] = {"/api/offers/", with(short_trip, "match"), "/api/offers/search",
                      true,           "Journey { id: 0,",        offers.size()};

    ca_file_ = write_temporary_file(server_.ca_pem());
    ready_ = !ca_file_.empty();
  }

  bool ready() const { return ready_; }
  const Kind& kind(KindIndex index) const { return kinds_[index]; }
  const std::string& ca_file() const { return ca_file_; }
  std::string origin() const { return server_.origin(); }
  std::string planner_url() const { return server_.origin() + std::string(kPlannerPath); }

 private:
  standin::Server server_;
  std::array<Kind, kKinds> kinds_{};
  std::string ca_file_;
  bool ready_ = false;
};

Services& services() {
  static Services instance;
  return instance;
}

struct CommandRun {
  double seconds = 0;
  long rss_before_kb = 0;
  long peak_kb = 0;
  std::size_t output_bytes = 0;
  int peak_reset = 0;
  std::string head;
};

std::optional<CommandRun> run_command(const Services& s, const Kind& kind) {
  std::vector<std::string> argv = {sibling_path("vendra_bench_command"), s.planner_url(),
                                   s.origin() + kind.booking_path, s.ca_file()};
  argv.insert(argv.end(), kind.commands.begin(), kind.commands.end());
  const auto report = run_child(argv, 2);
  if (!report) return std::nullopt;
  CommandRun run;
  if (std::sscanf(report->c_str(), "%lf %ld %ld %zu %d", &run.seconds, &run.rss_before_kb,
                  &run.peak_kb, &run.output_bytes, &run.peak_reset) != 5) {
    return std::nullopt;
  }
  run.head = report->substr(report->find('\n') + 1);
  return run;
}

void command_ours(benchmark::State& state, KindIndex index) {
  const Services& s = services();
  if (!s.ready()) {
    state.SkipWithError("the stand-in could not start");
    return;
  }
  const Kind& kind = s.kind(index);
  double growth_kb = 0;
  double output_bytes = 0;
  for (auto _ : state) {
    const auto run = run_command(s, kind);
    // A failure prints a short line; the right answer begins as planned.
    if (!run || !run->head.starts_with(kind.output_start) || run->output_bytes < 64 ||
        run->head.starts_with("request") || run->head.starts_with("no ")) {
      state.SkipWithError("the command did not run as planned");
      break;
    }
    state.SetIterationTime(run->seconds);
    growth_kb += static_cast<double>(run->peak_kb - run->rss_before_kb);
    output_bytes += static_cast<double>(run->output_bytes);
  }
  state.counters[kBytes] = static_cast<double>(kind.answer_bytes);
  state.counters[kAnswerKb] = static_cast<double>(kind.answer_bytes) / 1024;
  state.counters[kPeakRssKb] = benchmark::Counter(growth_kb, benchmark::Counter::kAvgIterations);
  state.counters["output_mb"] =
      benchmark::Counter(output_bytes / 1e6, benchmark::Counter::kAvgIterations);
}

// curl's own measure of its transfer: from the start of the request (name
// lookup, connection, handshake) to the last byte, without its start-up.
std::optional<double> curl_seconds(const Services& s, const Kind& kind) {
  std::vector<std::string> argv = {"curl",         "-q",          "--silent",
                                   "--show-error", "--noproxy",   "*",
                                   "--cacert",     s.ca_file(),   "--output",
                                   "/dev/null",    "--write-out", "%{time_total} %{size_download}"};
  if (kind.post) argv.insert(argv.end(), {"--data", ""});
  argv.push_back(s.origin() + kind.url_path);
  const auto report = run_child(argv, 1);
  double seconds = 0;
  std::size_t size = 0;
  if (!report || std::sscanf(report->c_str(), "%lf %zu", &seconds, &size) != 2 ||
      size != kind.answer_bytes) {
    return std::nullopt;
  }
  return seconds;
}

void command_curl(benchmark::State& state, KindIndex index) {
  const Services& s = services();
  if (!s.ready()) {
    state.SkipWithError("the stand-in could not start");
    return;
  }
  const Kind& kind = s.kind(index);
  for (auto _ : state) {
    const auto seconds = curl_seconds(s, kind);
    if (!seconds) {
      state.SkipWithError("curl did not fetch the answer");
      break;
    }
    state.SetIterationTime(*seconds);
  }
  state.counters[kBytes] = static_cast<double>(kind.answer_bytes);
}

// The same answer through expat alone, its handlers doing nothing, in this
// process: the speed no command reading it through expat can pass.
void command_expat(benchmark::State& state, KindIndex index) {
  const Services& s = services();
  const Kind& kind = s.kind(index);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool parsed = expat_parse(kind.xml);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!parsed) {
      state.SkipWithError("expat refused the answer");
      break;
    }
  }
  state.counters[kBytes] = static_cast<double>(kind.xml.size());
}

#define VENDRA_LARGE_ANSWER(kind, name)       \
  BENCHMARK_CAPTURE(command_ours, kind, kind) \
      ->Name("large_answer/" name "/ours")    \
      ->ComputeStatistics(kBest, smallest)    \
      ->UseManualTime()                       \
      ->Iterations(1)                         \
      ->Unit(benchmark::kMillisecond);        \
  BENCHMARK_CAPTURE(command_curl, kind, kind) \
      ->Name("large_answer/" name "/curl")    \
      ->ComputeStatistics(kBest, smallest)    \
      ->UseManualTime()                       \
      ->Iterations(1)                         \
      ->Unit(benchmark::kMillisecond)

// A planner answer is also read through expat alone.
#define VENDRA_LARGE_XML_ANSWER(kind, name)    \
  VENDRA_LARGE_ANSWER(kind, name);             \
  BENCHMARK_CAPTURE(command_expat, kind, kind) \
      ->Name("large_answer/" name "/expat")    \
      ->ComputeStatistics(kBest, smallest)     \
      ->UseManualTime()                        \
      ->Iterations(1)                          \
      ->Unit(benchmark::kMillisecond)

VENDRA_LARGE_XML_ANSWER(kNexts, "nexts");
VENDRA_LARGE_XML_ANSWER(kDetails, "details");
VENDRA_LARGE_XML_ANSWER(kLoc, "loc");
VENDRA_LARGE_ANSWER(kSeats, "kolvo_seats");
VENDRA_LARGE_ANSWER(kJourneys, "kolvo_journeys");
VENDRA_LARGE_ANSWER(kOffers, "kolvo_offers");
VENDRA_LARGE_ANSWER(kMatch, "match");

// Figure 9: bodies of 32 to 256 MB through the HTTP layer alone, measured in
// the fetching program's CPU time (both its threads) per MB.
class Bodies {
 public:
  Bodies() {
    if (!server_.start_error().empty()) return;
    std::string body(256u << 20, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 23);
    for (const std::size_t megabytes : {32u, 64u, 128u, 256u}) {
      server_.add_route(
          {.path = "/body/" + std::to_string(megabytes), .body = body.substr(0, megabytes << 20)});
    }
    ca_file_ = write_temporary_file(server_.ca_pem());
  }
  bool ready() const { return !ca_file_.empty(); }
  std::string url(std::size_t megabytes) const {
    return server_.origin() + "/body/" + std::to_string(megabytes);
  }
  const std::string& ca_file() const { return ca_file_; }

 private:
  standin::Server server_;
  std::string ca_file_;
};

Bodies& bodies() {
  static Bodies instance;
  return instance;
}

void body_fetch(benchmark::State& state, std::size_t megabytes) {
  const Bodies& b = bodies();
  if (!b.ready()) {
    state.SkipWithError("the stand-in could not start");
    return;
  }
  double peak_kb = 0;
  for (auto _ : state) {
    const auto report =
        run_child({sibling_path("vendra_bench_fetch"), b.url(megabytes), b.ca_file(), b.url(0)}, 2);
    double cpu_seconds = 0;
    long rss_before_kb = 0;
    long peak = 0;
    std::size_t size = 0;
    if (!report ||
        std::sscanf(report->c_str(), "%lf %ld %ld %zu", &cpu_seconds, &rss_before_kb, &peak,
                    &size) != 4 ||
        size != megabytes << 20) {
      state.SkipWithError("the body did not arrive whole");
      break;
    }
    state.SetIterationTime(cpu_seconds);
    peak_kb += static_cast<double>(peak - rss_before_kb);
  }
  state.counters[kItems] = static_cast<double>(megabytes << 20) / 1e6;  // per MB
  state.counters[kAnswerKb] = static_cast<double>(megabytes << 10);
  state.counters[kPeakRssKb] = benchmark::Counter(peak_kb, benchmark::Counter::kAvgIterations);
}

// Each size a benchmark of its own name, as the table finds runs by name.
#define VENDRA_BODY_FETCH(megabytes)                  \
  BENCHMARK_CAPTURE(body_fetch, megabytes, megabytes) \
      ->Name("body_fetch/" #megabytes "MB")           \
      ->ComputeStatistics(kBest, smallest)            \
      ->UseManualTime()                               \
      ->Iterations(1)                                 \
      ->Unit(benchmark::kMillisecond)

VENDRA_BODY_FETCH(32);
VENDRA_BODY_FETCH(64);
VENDRA_BODY_FETCH(128);
VENDRA_BODY_FETCH(256);

}  // namespace
}  // namespace bench
