// Figure 6: a whole shell session over TLS on loopback, per command, against
// the same GET requests made with libcurl alone on one handle; and the
// connections each opened.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "sample_answers.h"
#include "standin/server.h"
#include "summary.h"
#include "trust_file.h"
#include "vendra-shell/line_source.h"
#include "vendra-shell/run.h"
#include "vendra/xml_decode.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// Ends in a slash because the route names "location" and "trip" are appended to it directly.
constexpr std::string_view kPlannerPath = "/bin/rest.exe/";
constexpr std::string_view kDetailPath = "/bin/rest.exe/journeyDetail";
// 12 rounds of from, to, next, details, then from and to: 50 commands.
constexpr std::size_t kRounds = 12;
// Used both for the generated trips and for picking a leg per round, so every leg asked for exists
// in the first trip.
constexpr std::size_t kLegs = 4;

std::size_t threads_now() {
  std::error_code error;
  std::size_t count = 0;
  // Linux lists one entry per thread of the process in this directory. The error_code overloads
  // keep a failure from throwing; the count then ends at what was seen so far.
  for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
       it.increment(error)) {
    ++count;
  }
  return count;
}

// The ids 1 and 2 given to this function are the ones the trip route expects as originId and
// destId, so they must change together.
std::string location_answer(std::string_view name, int id) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LocationList>\n  <StopLocation name=\"" +
         std::string(name) + "\" x=\"12565000\" y=\"55673000\" id=\"" + std::to_string(id) +
         "\"/>\n  <CoordLocation name=\"" + std::string(name) +
         " 1\" x=\"12565010\" y=\"55673010\" type=\"ADR\"/>\n</LocationList>\n";
}

// The planner's REST service, and the host its journey references name: two
// stand-ins, so that the connections of the shell's one planner client are
// counted apart from those of the journey-detail requests.
class Services {
 public:
  // Sets up the routes first, then the commands with their URLs, then the trust file. Each early
  // return leaves ready_ false, and both benchmarks then skip instead of measuring half a setup.
  Services() {
    if (!planner_.start_error().empty() || !details_.start_error().empty()) return;
    const std::string base = std::string(kPlannerPath);
    const std::pair<std::string, std::string> xml = {"Content-Type", "text/xml; charset=utf-8"};
    // The bare base URL needs an answer too: it is fetched once at the start of a session, and
    // curl_session accepts nothing but status 200.
    planner_.add_route({.path = base});
    planner_.add_route({.path = base + "location",
                        .query = "input=North+Square",
                        .headers = {xml},
                        .body = location_answer("North Square", 1)});
    planner_.add_route({.path = base + "location",
                        .query = "input=Island+Quay",
                        .headers = {xml},
                        .body = location_answer("Island Quay", 2)});
    // Five trips of four legs, the references pointing at the second host.
    std::string trips = trip_answer(5, kLegs);
    const std::string placeholder = "https://planner.invalid";
    // Each search resumes where the last replacement was made, so the text already passed is not
    // scanned again. This has to happen before the answer is handed to the route and decoded
    // below, so that the shell and the libcurl run see the same references.
    for (auto at = trips.find(placeholder); at != std::string::npos;
         at = trips.find(placeholder, at)) {
      trips.replace(at, placeholder.size(), details_.origin());
    }
    planner_.add_route(
        {.path = base + "trip", .query = "originId=1&destId=2", .headers = {xml}, .body = trips});
    // While a `details` command waits for this answer, its threads are counted.
    details_.add_route({.path = std::string(kDetailPath),
                        .respond = [this, xml, body = journey_detail_answer(20, 2)](
                                       const standin::RecordedRequest&) {
                          // The stand-ins' threads are not the program's.
                          const std::size_t ours =
                              threads_now() - standin::Server::running_threads();
                          // Keeps a running maximum without a lock. A failed exchange reloads
                          // `seen`, so the loop ends once this count is stored or another thread
                          // has stored one at least as large.
                          std::size_t seen = most_threads_.load();
                          while (ours > seen && !most_threads_.compare_exchange_weak(seen, ours)) {
                          }
                          return standin::Answer{.headers = {xml}, .body = body};
                        }});

    // Decoding the served XML gives the exact reference URLs, with entities resolved, for the
    // libcurl run to fetch.
    const auto decoded = vendra::decode_trip_list(trips);
    if (!decoded || decoded->empty()) return;
    const std::string location = planner_.origin() + base + "location?input=";
    for (std::size_t round = 0; round < kRounds; ++round) {
      // Twelve rounds go over the four legs three times. The command counts from one, so round 5
      // takes leg 1 and asks for "details 2".
      const std::size_t leg = round % kLegs;
      const auto& ref = decoded->front()[leg].JourneyDetailRef;
      if (!ref) return;
      add("from North Square", location + "North+Square");
      add("to Island Quay", location + "Island+Quay");
      add("next", planner_.origin() + base + "trip?originId=1&destId=2");
      add("details " + std::to_string(leg + 1), ref->ref);
    }
    // These two bring the total to 12 * 4 + 2 = 50 commands.
    add("from North Square", location + "North+Square");
    add("to Island Quay", location + "Island+Quay");
    trust_file_ = write_trust_file(ca_pems());
    ready_ = !trust_file_.empty();
  }

  bool ready() const { return ready_; }
  const standin::Server& planner() const { return planner_; }
  const standin::Server& details() const { return details_; }
  const std::vector<std::string>& commands() const { return commands_; }
  const std::vector<std::string>& urls() const { return urls_; }
  const std::string& trust_file() const { return trust_file_; }
  // The most threads of the program seen while a command ran.
  std::size_t most_threads() const { return most_threads_.load(); }

  vendra_shell::Settings settings() const {
    // Booking requests are directed at the planner's server as well. The shell gets the two CAs as
    // PEM text, whereas curl_session reads its trust from a file.
    return {.planner_base_url = planner_.origin() + std::string(kPlannerPath),
            .booking_base_url = planner_.origin() + "/api/netbutik/",
            .extra_ca_pem = ca_pems()};
  }

 private:
  // Each stand-in makes a CA of its own; both are trusted.
  std::string ca_pems() const { return planner_.ca_pem() + details_.ca_pem(); }

  // The only place that fills the two lists, which keeps them parallel: entry k of urls_ is the
  // request that command k stands for.
  void add(std::string command, std::string url) {
    commands_.push_back(std::move(command));
    urls_.push_back(std::move(url));
  }

  standin::Server planner_;
  standin::Server details_;
  std::atomic<std::size_t> most_threads_{0};
  std::vector<std::string> commands_;
  std::vector<std::string> urls_;
  std::string trust_file_;
  bool ready_ = false;
};

Services& services() {
  // One instance serves both benchmarks, so the servers' connection counts run on from one to the
  // other, and callers must take differences. The details route also holds a pointer to the
  // object, which therefore has to stay where it is.
  static Services instance;
  return instance;
}

// Feeds the commands and times them: the whole run from the first read to
// the end of input, and the `details` and `next` commands apart from the others.
class TimedLines : public vendra_shell::LineSource {
 public:
  // Keeps a reference only, so the list must outlive this object.
  explicit TimedLines(const std::vector<std::string>& lines) : lines_(lines) {}

  std::optional<std::string> read_line(std::string_view /*prompt*/) override {
    // A read means that the previous command has finished, so the time since the last read belongs
    // to the line before this one. Fifty commands therefore take 51 reads, the last of which books
    // the final command and ends the input.
    const auto now = Clock::now();
    if (next_ == 0) {
      first_ = now;
    } else {
      const double seconds = std::chrono::duration<double>(now - previous_).count();
      const std::string& line = lines_[next_ - 1];
      (line.starts_with("details") ? details_seconds_
       : line == "next"            ? next_seconds_
                                   : other_seconds_) += seconds;
    }
    previous_ = now;
    if (next_ == lines_.size()) {
      end_ = now;
      return std::nullopt;
    }
    return lines_[next_++];
  }

  // Meaningful only after read_line has returned nullopt. What the shell does before its first
  // read and after the end of input is not included.
  double seconds() const { return std::chrono::duration<double>(end_ - first_).count(); }
  double details_seconds() const { return details_seconds_; }
  double next_seconds() const { return next_seconds_; }
  double other_seconds() const { return other_seconds_; }

 private:
  const std::vector<std::string>& lines_;
  std::size_t next_ = 0;
  Clock::time_point first_{};
  Clock::time_point previous_{};
  Clock::time_point end_{};
  double details_seconds_ = 0;
  double next_seconds_ = 0;
  double other_seconds_ = 0;
};

void set_connection_counters(benchmark::State& state, std::size_t planner, std::size_t details) {
  const auto per_session = [&](std::size_t total) {
    // The library divides such a counter by the number of iterations, which turns the totals into
    // connections per session.
    return benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
  };
  state.counters[kPlannerConnections] = per_session(planner);
  state.counters[kDetailConnections] = per_session(details);
  state.counters[kItems] = static_cast<double>(services().commands().size());
}

void session_ours(benchmark::State& state) {
  Services& s = services();
  if (!s.ready()) {
    state.SkipWithError("the stand-in services could not start");
    return;
  }
  {
    // Every command must have succeeded for the time to mean anything.
    std::ostringstream out;
    // A trial run outside the measured loop. Its output is searched for signs of failure, since a
    // command that fails early would look fast.
    TimedLines lines(s.commands());
    vendra_shell::run(lines, out, s.settings());
    const std::string text = out.str();
    if (!text.starts_with("Connected!") || text.find("fail") != std::string::npos ||
        text.find("no such") != std::string::npos) {
      state.SkipWithError("the session did not run as planned");
      return;
    }
  }
  std::size_t planner = 0;
  std::size_t details = 0;
  double details_seconds = 0;
  double next_seconds = 0;
  double other_seconds = 0;
  for (auto _ : state) {
    // The servers only count upwards, so each session's share is the difference around the whole
    // run. It includes connections opened during start-up, although the time reported below leaves
    // start-up out.
    const std::size_t planner_before = s.planner().accepted_connections();
    const std::size_t details_before = s.details().accepted_connections();
    std::ostringstream out;
    TimedLines lines(s.commands());
    vendra_shell::run(lines, out, s.settings());
    // Hands over the time between first and last read, which UseManualTime makes the reported
    // figure.
    state.SetIterationTime(lines.seconds());
    planner += s.planner().accepted_connections() - planner_before;
    details += s.details().accepted_connections() - details_before;
    details_seconds += lines.details_seconds();
    next_seconds += lines.next_seconds();
    other_seconds += lines.other_seconds();
  }
  set_connection_counters(state, planner, details);
  // Per command of each kind, in milliseconds.
  const auto iterations = static_cast<double>(state.iterations());
  // Each session has kRounds `details` and as many `next` commands; the remaining 50 - 24 = 26 are
  // `from` and `to`.
  state.counters[kDetailsMs] = details_seconds * 1e3 / (iterations * kRounds);
  state.counters[kNextMs] = next_seconds * 1e3 / (iterations * kRounds);
  state.counters["other_ms"] =
      other_seconds * 1e3 / (iterations * static_cast<double>(s.commands().size() - 2 * kRounds));
  // A maximum over all runs so far, the trial run included, not an average.
  state.counters[kThreads] = static_cast<double>(s.most_threads());
}

size_t keep_body(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  // libcurl takes any other return value as a write error and aborts the transfer.
  return size * count;
}

// The same GETs on one libcurl handle, after one GET of the base URL as the
// shell's start-up makes. Nothing is decoded. The time of the GETs only.
std::optional<double> curl_session(const Services& s) {
  CURL* easy = curl_easy_init();
  if (easy == nullptr) return std::nullopt;
  std::string body;
  curl_easy_setopt(easy, CURLOPT_CAINFO, s.trust_file().c_str());
  // An empty string turns proxies off, including those named in environment variables, so the
  // requests go straight to the local servers.
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &keep_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  const auto get = [&](const std::string& url) {
    // One buffer serves all requests, and keep_body appends, so it has to be emptied before each.
    body.clear();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    long status = 0;
    // A transfer with an HTTP error status still counts as CURLE_OK, hence the separate check for
    // 200.
    return curl_easy_perform(easy) == CURLE_OK &&
           curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
  };
  // Done before the clock starts, so the first planner connection and its TLS handshake are not
  // timed. The handle keeps the connection open for the GETs that follow.
  bool ok = get(s.planner().origin() + std::string(kPlannerPath));
  const auto start = Clock::now();
  // After a failure the remaining URLs are skipped, and the result is discarded below.
  for (const auto& url : s.urls()) ok = ok && get(url);
  const auto end = Clock::now();
  // Runs on success and failure alike, and closes the kept connections, so each session opens its
  // own.
  curl_easy_cleanup(easy);
  if (!ok) return std::nullopt;
  return std::chrono::duration<double>(end - start).count();
}

void session_libcurl(benchmark::State& state) {
  Services& s = services();
  if (!s.ready()) {
    state.SkipWithError("the stand-in services could not start");
    return;
  }
  std::size_t planner = 0;
  std::size_t details = 0;
  for (auto _ : state) {
    const std::size_t planner_before = s.planner().accepted_connections();
    const std::size_t details_before = s.details().accepted_connections();
    const auto seconds = curl_session(s);
    if (!seconds) {
      state.SkipWithError("a libcurl GET failed");
      // SkipWithError does not leave the loop by itself, and without a time there is nothing to
      // record for this iteration.
      break;
    }
    state.SetIterationTime(*seconds);
    planner += s.planner().accepted_connections() - planner_before;
    details += s.details().accepted_connections() - details_before;
  }
  set_connection_counters(state, planner, details);
}

// Both benchmarks report manual time, since wall time around an iteration would also contain the
// start-up and teardown they leave out.
BENCHMARK(session_ours)
    ->Name("session/ours")
    ->ComputeStatistics(kBest, smallest)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(session_libcurl)
    ->Name("session/libcurl")
    ->ComputeStatistics(kBest, smallest)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
