// The Account file's INI layer on a large "user.ini" (about 200 KB of other
// sections, the account entry last) against the least work the same job
// needs, measured side by side in one run:
//   - read: ReadProfileString against reading the whole file and cutting the
//     value after a plain find of its key line; vs_whole_read (goal: at most 3);
//   - write: WriteProfileString against reading the whole file, writing it to
//     a temporary file and renaming that over it; vs_whole_write (goal: at most 2).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "account/profile_file.h"
#include "text/codecs.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using ferrowick::account::ReadProfileString;
using ferrowick::account::WriteProfileString;

constexpr int kRepeats = 20;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

std::string ReadAll(const fs::path& file) {
  std::string content;
  std::FILE* in = std::fopen(file.c_str(), "rb");
  char buffer[8192];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
    content.append(buffer, n);
  std::fclose(in);
  return content;
}

void WriteAll(const fs::path& file, const std::string& content) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  std::fwrite(content.data(), 1, content.size(), out);
  std::fclose(out);
}

// A run directory holding a user.ini with 200 other sections of 20 keys each
// and the account entry at the end.
class LargeFile {
 public:
  LargeFile() {
    char pattern[] = "/tmp/ferrowick-bench-XXXXXX";
    dir_ = mkdtemp(pattern);
    file_ = dir_ / "user.ini";
    std::string content;
    for (int s = 0; s < 200; ++s) {
      content += "[section" + std::to_string(s) + "]\r\n";
      for (int k = 0; k < 20; ++k) content += "key" + std::to_string(k) + "=some value text\r\n";
    }
    content += "[" + section_ + "]\r\n" + key_ + "=admin----====http://127.0.0.1/blog\r\n";
    WriteAll(file_, content);
  }
  ~LargeFile() { fs::remove_all(dir_); }

  const fs::path& file() const { return file_; }
  const std::string& section() const { return section_; }
  const std::string& key() const { return key_; }

 private:
  fs::path dir_;
  fs::path file_;
  const std::string section_ = ferrowick::text::Utf8ToText("账号");
  const std::string key_ = ferrowick::text::Utf8ToText("密码");
};

// The baseline read: the whole file, a find of the key line, the rest of it.
std::string FindValue(const fs::path& file, const std::string& key) {
  const std::string content = ReadAll(file);
  const std::string marker = "\n" + key + "=";
  const std::size_t at = content.rfind(marker);
  if (at == std::string::npos) return std::string();
  const std::size_t begin = at + marker.size();
  return content.substr(begin, content.find('\r', begin) - begin);
}

void BM_ReadAgainstWholeRead(benchmark::State& state) {
  const LargeFile large;
  double ours = 0, baseline = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (int i = 0; i < kRepeats; ++i)
      benchmark::DoNotOptimize(FindValue(large.file(), large.key()));
    const double whole = Seconds(start);
    start = Clock::now();
    for (int i = 0; i < kRepeats; ++i) {
      benchmark::DoNotOptimize(
          ReadProfileString(large.file(), large.section(), large.key(), 10240));
    }
    const double profile = Seconds(start);
    state.SetIterationTime(profile);
    ours += profile;
    baseline += whole;
  }
  if (ReadProfileString(large.file(), large.section(), large.key(), 10240) !=
      FindValue(large.file(), large.key())) {
    state.SkipWithError("the profile read and the baseline disagree");
  }
  state.counters["vs_whole_read"] = baseline > 0 ? ours / baseline : 0;
}
BENCHMARK(BM_ReadAgainstWholeRead)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_WriteAgainstWholeWrite(benchmark::State& state) {
  const LargeFile large;
  const fs::path temp = large.file().string() + ".baseline";
  double ours = 0, baseline = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (int i = 0; i < kRepeats; ++i) {
      WriteAll(temp, ReadAll(large.file()));
      fs::rename(temp, large.file());
    }
    const double whole = Seconds(start);
    start = Clock::now();
    for (int i = 0; i < kRepeats; ++i) {
      WriteProfileString(large.file(), large.section(), large.key(),
                         "admin----====http://127.0.0.1/blog" + std::to_string(i % 2));
    }
    const double profile = Seconds(start);
    state.SetIterationTime(profile);
    ours += profile;
    baseline += whole;
  }
  state.counters["vs_whole_write"] = baseline > 0 ? ours / baseline : 0;
}
BENCHMARK(BM_WriteAgainstWholeWrite)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
