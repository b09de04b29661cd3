// The shell, run on a list of commands against the services named on the
// command line, with its output going to standard output as the program's
// does. The last command is measured: its wall time, the process's resident
// memory before it and its peak while it ran, and the bytes it printed. The
// figures go to standard error on one line, then the first bytes the command
// printed, so that the caller can tell it ran as planned.
//
//   vendra_bench_command <planner base URL> <booking base URL> <CA PEM file>
//                        <command>...

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "process_status.h"
#include "vendra-shell/line_source.h"
#include "vendra-shell/run.h"

namespace {

using Clock = std::chrono::steady_clock;

// Standard output in 64 KiB writes, as a program's buffered output goes,
// counting the bytes and keeping the first ones since the last mark.
class CountingOutput : public std::streambuf {
 public:
  CountingOutput() { setp(buffer_.data(), buffer_.data() + buffer_.size()); }
  ~CountingOutput() override { flush(); }

  void mark() {
    flush();
    counted_ = 0;
    head_.clear();
  }
  std::size_t counted() {
    flush();
    return counted_;
  }
  const std::string& head() const { return head_; }

 protected:
  int_type overflow(int_type c) override {
    if (!flush()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }
  int sync() override { return flush() ? 0 : -1; }

 private:
  static constexpr std::size_t kHeadSize = 120;

  bool flush() {
    const char* data = pbase();
    const auto size = static_cast<std::size_t>(pptr() - pbase());
    if (head_.size() < kHeadSize) head_.append(data, std::min(size, kHeadSize - head_.size()));
    counted_ += size;
    for (std::size_t done = 0; done < size;) {
      const ssize_t wrote = write(1, data + done, size - done);
      if (wrote <= 0) return false;
      done += static_cast<std::size_t>(wrote);
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return true;
  }

  std::array<char, std::size_t{64} * 1024> buffer_{};
  std::size_t counted_ = 0;
  std::string head_;
};

// The commands, the last one measured.
class MeasuredLines : public vendra_shell::LineSource {
 public:
  MeasuredLines(std::vector<std::string> lines, CountingOutput& output)
      : lines_(std::move(lines)), output_(output) {}

  std::optional<std::string> read_line(std::string_view /*prompt*/) override {
    if (next_ + 1 == lines_.size()) {
      output_.mark();
      rss_before_kb_ = bench::status_kb("VmRSS");
      peak_reset_ = bench::reset_peak_resident();
      start_ = Clock::now();
    } else if (next_ == lines_.size() && !measured_) {
      bytes_ = output_.counted();  // written out before the clock stops
      seconds_ = std::chrono::duration<double>(Clock::now() - start_).count();
      peak_kb_ = bench::status_kb("VmHWM");
      measured_ = true;
    }
    if (next_ == lines_.size()) return std::nullopt;
    return lines_[next_++];
  }

  bool report() const {
    if (!measured_) return false;
    std::fprintf(stderr, "%.9f %ld %ld %zu %d\n", seconds_, rss_before_kb_, peak_kb_, bytes_,
                 peak_reset_ ? 1 : 0);
    std::fwrite(output_.head().data(), 1, output_.head().size(), stderr);
    return true;
  }

 private:
  std::vector<std::string> lines_;
  CountingOutput& output_;
  std::size_t next_ = 0;
  Clock::time_point start_{};
  double seconds_ = 0;
  long rss_before_kb_ = 0;
  long peak_kb_ = 0;
  std::size_t bytes_ = 0;
  bool peak_reset_ = false;
  bool measured_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fputs("usage: vendra_bench_command <planner URL> <booking URL> <CA file> <command>...\n",
               stderr);
    return 2;
  }
  const vendra_shell::Settings settings{
      .planner_base_url = argv[1],
      .booking_base_url = argv[2],
      .extra_ca_pem = bench::read_file(argv[3]),
  };
  CountingOutput output;
  std::ostream out(&output);
  MeasuredLines lines(std::vector<std::string>(argv + 4, argv + argc), output);
  const int status = vendra_shell::run(lines, out, settings);
  out.flush();
  if (!lines.report()) return 1;
  return status;
}
