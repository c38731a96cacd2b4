// ferrowick-demo-blog: serves the demo blog on 127.0.0.1 until interrupted.
//   ferrowick-demo-blog [--port 18632] [--account admin] [--password SECRET]
//                       [--category ID:NAME]... [--save-status N]
//                       [--session-posts N] [--utf8mb3]
//   ferrowick-demo-blog --pro [--port N] [--api-key-file FILE] [--api-off]
//                       [--registered] [--article-limit N] [--category ID:NAME]...
// Without a password (or, with --pro, an API key) it makes one for the run
// and prints it, so that the operator can log in; a given one is never
// printed.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include "demo-blog/demo_blog.h"

namespace {

// Printed on stdout with exit status 0 for --help or -h, and on stderr with status 2 after an
// argument that was refused. The defaults named here are plain text, so a changed default has to
// be changed here as well.
constexpr char kUsage[] =
    "usage: ferrowick-demo-blog [--port N] [--account NAME] [--password SECRET]\n"
    "                           [--category ID:NAME]... [--save-status N]\n"
    "                           [--session-posts N] [--utf8mb3]\n"
    "  --port N          port on 127.0.0.1 (default 18632; 0 picks a free one)\n"
    "  --account NAME    administrator account (default admin)\n"
    "  --password SECRET administrator password (default: a new one for each run,\n"
    "                    printed at start)\n"
    "  --password-file F read the password from the first line of file F\n"
    "  --category ID:NAME  a category of the write page; repeat for more\n"
    "                    (default 1:科技新闻 2:Tech 3:Life & Travel)\n"
    "  --save-status N   answer every post with status N and store nothing\n"
    "  --session-posts N end a login session after N saves (default 0: never);\n"
    "                    the save page then answers with the login form\n"
    "  --utf8mb3         act as a blog whose database connection is 3-byte utf8:\n"
    "                    a post holding 4-byte UTF-8 gets the SQL error page\n"
    "  --pro             act as an emlog pro 2.6 blog: serve its REST API at\n"
    "                    /?rest-api=NAME instead of the emlog 6 admin pages\n"
    "  --api-key-file F  with --pro: the API key, the first line of file F\n"
    "                    (default: a new one for each run, printed at start)\n"
    "  --api-off         with --pro: the API switched off (\"api is closed\")\n"
    "  --registered      with --pro: a registered install, no article limit\n"
    "  --article-limit N with --pro: refuse new articles once more than N are\n"
    "                    published (default 50, an unregistered install's)\n";

// The whole text must be one decimal number: "12x" fails because strtol stops at the x, and an
// empty text fails because nothing was read. The limit of a million either way keeps the cast to
// int lossless and also refuses numbers too big for a long, which strtol pins to its extreme
// values. `out` is written only on success, and callers add their own narrower range checks.
bool ParseInt(const char* text, int& out) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < -1000000 || value > 1000000) return false;
  out = static_cast<int>(value);
  return true;
}

// Reads one block of at most 1024 bytes, so a longer first line is cut there. An empty file or an
// empty first line still counts as success and gives an empty string. Each caller decides what
// that means.
bool ReadFirstLine(const char* path, std::string& out) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  char buffer[1024];
  size_t n = std::fread(buffer, 1, sizeof buffer, file);
  std::fclose(file);
  out.assign(buffer, n);
  // Stopping at either character also drops the CR of a CR LF line end, which would otherwise
  // become part of the password or key.
  size_t end = out.find_first_of("\r\n");
  if (end != std::string::npos) out.resize(end);
  return true;
}

// 32 hex digits from the system's random source, as the blog's key.
std::string NewApiKey() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device random;
  std::string key;
  for (int i = 0; i < 32; ++i) key += kHex[random() % 16];
  return key;
}

// Twelve letters and digits from the system's random source.
std::string NewPassword() {
  static constexpr char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzACDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::random_device random;
  std::string password;
  // The size of the array includes the closing NUL, so one is taken off to keep that byte out of
  // passwords. The alphabet has no l, o, B, I, O, 0 or 1, which are easily misread.
  for (int i = 0; i < 12; ++i) password += kAlphabet[random() % (sizeof kAlphabet - 1)];
  return password;
}

}  // namespace

// Runs in a fixed order: read the arguments, fill in a missing secret, block the signals, start
// the server, print where it is, wait, stop. The exit status is 0 after a normal stop, 1 when the
// port cannot be opened and 2 for a bad argument.
int main(int argc, char** argv) {
  using ferrowick::demo_blog::Category;
  ferrowick::demo_blog::Options options;
  int port = 18632;
  bool custom_categories = false;
  // Each round takes an option and its value, hence the step of two.
  for (int i = 1; i < argc; i += 2) {
    std::string_view arg = argv[i];
    // The flags without a value.
    if (arg == "--utf8mb3" || arg == "--pro" || arg == "--api-off" || arg == "--registered") {
      if (arg == "--utf8mb3") options.utf8mb3 = true;
      if (arg == "--pro") options.pro = true;
      if (arg == "--api-off") options.api_enabled = false;
      if (arg == "--registered") options.registered = true;
      // Takes back half of the step, since a flag uses one argument: a flag at index 1 sets i to
      // 0, and the loop then goes on at 2.
      --i;
      continue;
    }
    // Null when the option is the last argument. The branches that read the value test `ok` first,
    // so a missing value falls through to the error at the end; only the help option works without
    // one.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    bool ok = value != nullptr;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (ok && arg == "--port") {
      ok = ParseInt(value, port) && port >= 0 && port <= 65535;
    } else if (ok && arg == "--account") {
      options.account = value;
    } else if (ok && arg == "--password") {
      options.password = value;
    } else if (ok && arg == "--password-file") {
      // An empty first line passes here and leaves the password empty, so one is generated below
      // as if none had been given. An empty API key is refused instead.
      ok = ReadFirstLine(value, options.password);
    } else if (ok && arg == "--api-key-file") {
      ok = ReadFirstLine(value, options.api_key) && !options.api_key.empty();
    } else if (ok && arg == "--article-limit") {
      ok = ParseInt(value, options.article_limit) && options.article_limit >= 0;
    } else if (ok && arg == "--category") {
      // Splits at the first colon, so "4:A:B" gives id 4 and the name "A:B".
      const char* colon = std::strchr(value, ':');
      Category category;
      ok = colon != nullptr && ParseInt(std::string(value, colon).c_str(), category.id);
      if (ok) {
        category.name = colon + 1;
        // The first --category throws away the default categories, and later ones add to the list.
        if (!custom_categories) options.categories.clear();
        custom_categories = true;
        options.categories.push_back(category);
      }
    } else if (ok && arg == "--save-status") {
      ok = ParseInt(value, options.save_status) && options.save_status >= 100 &&
           options.save_status <= 599;
    } else if (ok && arg == "--session-posts") {
      ok = ParseInt(value, options.session_posts) && options.session_posts >= 0;
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "ferrowick-demo-blog: bad argument %s\n%s", argv[i], kUsage);
      return 2;
    }
  }
  // Tested after the loop, so --pro may come before or after the other options. The result is kept
  // because the password is no longer empty once filled, and only a generated one is printed.
  const bool generated = !options.pro && options.password.empty();
  if (generated) options.password = NewPassword();
  const bool generated_key = options.pro && options.api_key.empty();
  if (generated_key) options.api_key = NewApiKey();

  // SIGINT and SIGTERM are taken by a thread of their own, which stops the
  // server; the serving threads never see them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // New threads inherit this mask, so it must be set before the blog starts. sigwait below also
  // needs the signals blocked, or they would end the process without reaching Stop.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  ferrowick::demo_blog::DemoBlog blog(options);
  if (blog.Start(port) < 0) {
    std::fprintf(stderr, "ferrowick-demo-blog: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  if (options.pro) {
    std::printf("ferrowick-demo-blog: serving the emlog pro API at %s/?rest-api=NAME%s\n",
                blog.SiteAddress().c_str(), options.api_enabled ? "" : " (switched off)");
  } else {
    std::printf("ferrowick-demo-blog: serving %s (account %s)\n", blog.SiteAddress().c_str(),
                options.account.c_str());
  }
  if (generated_key)
    std::printf("ferrowick-demo-blog: API key for this run: %s\n", options.api_key.c_str());
  if (generated)
    std::printf("ferrowick-demo-blog: password for this run: %s\n", options.password.c_str());
  // The process now blocks until a signal comes. With stdout going to a pipe or a file, the
  // address and secret would otherwise sit in the buffer until exit.
  std::fflush(stdout);
  int received = 0;
  sigwait(&signals, &received);
  blog.Stop();
  return 0;
}
