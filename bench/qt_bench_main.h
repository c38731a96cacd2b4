// The main() of a benchmark that drives the real window: Qt's offscreen
// platform and one QApplication for the whole run, then every benchmark.
//   int main(int argc, char** argv) { return ferrowick::bench::RunWindowBenchmarks(argc, argv); }
#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

namespace ferrowick::bench {

inline int RunWindowBenchmarks(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace ferrowick::bench
