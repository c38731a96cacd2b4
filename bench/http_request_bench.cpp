// The Web request against a bare libcurl easy GET of the same page from the
// same loopback server, measured side by side in one run:
//   - a 20 KB page: median time per request, ratio to bare libcurl (goal: at
//     most 1.15);
//   - a 50 MB body: time ratio to bare libcurl (goal: at most 1.3) and the
//     peak growth of the process's resident memory as a multiple of the body
//     size (goal: at most 3).
// Ratios are reported as counters.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "http/web_request.h"
#include "support/raw_server.h"

namespace {

using ferrowick::http::WebRequest;
using ferrowick::http::WebResponse;
using ferrowick::testing::HttpResponse;
using ferrowick::testing::RawConnection;
using ferrowick::testing::RawServer;
using ferrowick::testing::RecordedRequest;
using Clock = std::chrono::steady_clock;

// Serves `size` bytes of body with a Content-Length, sent in 64 KB pieces of
// one small buffer so the server itself holds no copy of a large body.
class BodyServer {
 public:
  explicit BodyServer(std::size_t size)
      : server_([size](const RecordedRequest&, RawConnection& connection) {
          const std::string piece(64 * 1024, 'x');
          connection.Send(HttpResponse(200, "OK", {"Content-Length: " + std::to_string(size)}));
          for (std::size_t sent = 0; sent < size; sent += piece.size()) {
            const std::size_t n = std::min(piece.size(), size - sent);
            if (!connection.Send(std::string_view(piece).substr(0, n))) return;
          }
        }) {}
  std::string Url() const { return server_.Url("/page"); }

 private:
  RawServer server_;
};

size_t Append(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// A bare libcurl GET with a fresh easy handle, the body appended to a string.
std::string BareGet(const std::string& url) {
  std::string body;
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Append);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  return body;
}

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Kilobytes from a line such as "VmHWM:   1234 kB" of /proc/self/status.
long StatusKb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  }
  return -1;
}

// Resets the peak resident size to the current one (Linux 4.0 and later).
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_Get20KbPage(benchmark::State& state) {
  BodyServer server(20 * 1024);
  std::vector<double> web;
  std::vector<double> bare;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    std::string body = BareGet(server.Url());
    bare.push_back(Seconds(start));
    benchmark::DoNotOptimize(body);
    start = Clock::now();
    WebResponse response = WebRequest(server.Url(), {.method = ferrowick::http::kGet});
    web.push_back(Seconds(start));
    if (response.text.size() != 20 * 1024) state.SkipWithError("short page");
    benchmark::DoNotOptimize(response);
  }
  state.counters["web_median_us"] = Median(web) * 1e6;
  state.counters["bare_median_us"] = Median(bare) * 1e6;
  state.counters["ratio"] = Median(web) / Median(bare);
}
BENCHMARK(BM_Get20KbPage)->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_Get50MbBody(benchmark::State& state) {
  constexpr std::size_t kSize = 50u * 1024 * 1024;
  BodyServer server(kSize);
  std::vector<double> web;
  std::vector<double> bare;
  double peak_ratio = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    {
      std::string body = BareGet(server.Url());
      bare.push_back(Seconds(start));
      benchmark::DoNotOptimize(body);
    }
    ResetPeak();
    const long before_kb = StatusKb("VmRSS");
    start = Clock::now();
    {
      WebResponse response = WebRequest(server.Url(), {.method = ferrowick::http::kGet});
      web.push_back(Seconds(start));
      if (!response.returned_body || response.returned_body->size() != kSize) {
        state.SkipWithError("short body");
      }
      benchmark::DoNotOptimize(response);
      const long peak_kb = StatusKb("VmHWM");
      peak_ratio = std::max(peak_ratio, (peak_kb - before_kb) * 1024.0 / kSize);
    }
  }
  state.counters["web_median_ms"] = Median(web) * 1e3;
  state.counters["bare_median_ms"] = Median(bare) * 1e3;
  state.counters["ratio"] = Median(web) / Median(bare);
  state.counters["peak_memory_x_body"] = peak_ratio;
}
BENCHMARK(BM_Get50MbBody)->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
