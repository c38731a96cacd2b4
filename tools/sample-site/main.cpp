// ferrowick-sample-site: serves the sample source site on 127.0.0.1 until
// interrupted.
//   ferrowick-sample-site [--port 18631] [--pages 3] [--articles 1]
//                         [--size 4096] [--delay 0] [--connect-delay-ms 0]
//                         [--tls] [--connection-close] [--flaky]
// --port 0 takes a free port; the address served is printed on stdout, and
// with --tls the path of the certificate to trust on the line after it.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sample_site.h"

namespace {

// Writes to stderr even for --help, so stdout carries nothing but the address lines a calling
// script may read.
void Usage() {
  std::fprintf(stderr,
               "usage: ferrowick-sample-site [--port N] [--pages N] [--articles N] [--size BYTES] "
               "[--delay MS]\n"
               "                             [--connect-delay-ms MS] [--tls] [--connection-close]\n"
               "                             [--flaky]\n"
               "  --port              port on 127.0.0.1 (default 18631, 0: a free one)\n"
               "  --pages             numbered list pages list-1.html … list-N.html (default 3)\n"
               "  --articles          article links on each list page (default 1)\n"
               "  --size              approximate bytes of each article page (default 4096)\n"
               "  --delay             milliseconds before each article answer (default 0)\n"
               "  --connect-delay-ms  milliseconds each new connection waits before its first\n"
               "                      request is read (default 0)\n"
               "  --tls               https, with a certificate made at start; its path is\n"
               "                      printed after the address\n"
               "  --connection-close  answer every request with Connection: close\n"
               "  --flaky             fail on purpose: 503, cut-off bodies, 429 with\n"
               "                      Retry-After: 2 and 500 on the first tries of some articles\n");
}

// Takes a whole decimal number of zero or more: "12x", "" and "-1" all fail. `out` is written even
// then, so use it only when the result is true.
bool ReadNumber(const char* text, long& out) {
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  using ferrowick::sample_site::SampleSite;
  ferrowick::sample_site::SiteOptions options;
  long port = 18631;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    long value = 0;
    if (flag == "--help" || flag == "-h") {
      Usage();
      return 0;
    }
    if (flag == "--tls") {
      options.tls = true;
      continue;
    }
    if (flag == "--connection-close") {
      options.connection_close = true;
      continue;
    }
    if (flag == "--flaky") {
      // With this set, the article route asks Fail before it serves a page, and tries are counted
      // per article: article 7 answers 500, then 503, then its page.
      options.failure_for = ferrowick::sample_site::FlakyFailure;
      continue;
    }
    // Every flag from here on needs a number after it, so an unknown flag also ends in the usage
    // text, here or in the last branch below.
    if (i + 1 >= argc || !ReadNumber(argv[i + 1], value)) {
      Usage();
      return 2;
    }
    ++i;
    // A value out of range fails its own branch and falls through to the last one: "--port 70000"
    // or "--pages 0" exits with 2.
    if (flag == "--port" && value <= 65535) {
      port = value;
    } else if (flag == "--pages" && value >= 1) {
      options.list_pages = static_cast<int>(value);
    } else if (flag == "--articles" && value >= 1) {
      options.articles_per_page = static_cast<int>(value);
    } else if (flag == "--size") {
      options.article_bytes = static_cast<std::size_t>(value);
    } else if (flag == "--delay") {
      options.delay_ms = static_cast<int>(value);
    } else if (flag == "--connect-delay-ms") {
      options.connect_delay_ms = static_cast<int>(value);
    } else {
      Usage();
      return 2;
    }
  }

  // Block the stop signals before the server's threads start, then wait for
  // one on this thread.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Threads inherit this mask, so a stop signal stays pending until sigwait takes it; unblocked,
  // its default action would end the process before Stop runs.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  SampleSite site(options);
  // Returns true only once the server is running; a port that cannot be bound or an unusable
  // certificate gives false.
  if (!site.Start(static_cast<int>(port))) {
    std::fprintf(stderr, "ferrowick-sample-site: cannot listen on 127.0.0.1:%ld\n", port);
    return 1;
  }
  // Root holds the bound port only after Start, which matters with --port 0.
  std::printf("%s/news/list.html\n", site.Root().c_str());
  if (options.tls) std::printf("%s\n", site.CertificateFile().c_str());
  // Stdout into a pipe is block-buffered, and sigwait blocks next, so a waiting reader would not
  // see the address without this.
  std::fflush(stdout);
  int received = 0;
  sigwait(&signals, &received);
  site.Stop();
  return 0;
}
