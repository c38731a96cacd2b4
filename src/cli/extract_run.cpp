/*
 * Extracts the title and article from one fetched address or a list of files and prints each
 * result to standard output. Both paths decode the bytes to UTF-8, extract with the page's
 * address, then hand the article to Print. An address takes precedence: when one is given, the
 * file list is not looked at.
 */
#include "cli/extract_run.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "cli/json_rows.h"
#include "extract/article_extractor.h"
#include "http/page_utf8.h"
#include "http/web_request.h"
#include "text/codecs.h"

namespace ferrowick::cli {
namespace {

struct Page {
  std::string key;      // "file" or "url"
  std::string source;   // the file's path or the address
  std::string address;  // what relative links resolve against
};

void Print(const Page& page, const extract::ExtractedArticle& article, bool json) {
  std::string out;
  if (json) {
    // The key goes in unescaped, so it must stay a plain word; the values pass through
    // AppendJsonString, which adds their quotes.
    out += "{\"" + page.key + "\":";
    AppendJsonString(out, page.source);
    out += ",\"title\":";
    AppendJsonString(out, article.title);
    out += ",\"content\":";
    AppendJsonString(out, article.content);
    out += ",\"text\":";
    AppendJsonString(out, article.text);
    out += "}\n";
  } else {
    out += "== " + page.source + "\n";
    out += "title: " + article.title + "\n";
    out += "content:\n" + article.content + "\n";
    out += "text:\n" + article.text + "\n\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
}

// Invalid bytes would make the JSON line invalid: the page's UTF-8 from the
// decoding is valid, and so is everything cut from it.
bool ReadFile(const std::filesystem::path& file, std::string& bytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int RunExtract(const RunOptions& options) {
  const bool json = options.json.has_value();
  int status = 0;
  if (options.extract_url) {
    const Page page{"url", *options.extract_url, *options.extract_url};
    const http::WebResponse response = http::WebRequest(text::Utf8ToText(page.address));
    const std::string status_text =
        response.status_text ? text::TextToUtf8(*response.status_text) : std::string();
    // The status is compared as text: "200 OK" passes, "404 Not Found" does not, and a missing
    // status became an empty string above, so it fails too.
    if (!response.returned_body || !status_text.starts_with("2")) {
      std::fprintf(stderr, "ferrowick-run: %s: %s\n", page.address.c_str(), status_text.c_str());
      return 1;
    }
    Print(page,
          extract::ExtractArticle(http::DecodePageUtf8(*response.returned_body), page.address),
          json);
    return 0;
  }
  for (const std::filesystem::path& file : options.extract_files) {
    std::string bytes;
    if (!ReadFile(file, bytes)) {
      std::fprintf(stderr, "ferrowick-run: cannot read %s\n", file.c_str());
      // The failure sticks while the loop goes on: with three files and the second unreadable, the
      // first and third are printed and the result is 1.
      status = 1;
      continue;
    }
    // Without a base the address is empty; the file's own path is used for the printed source, not
    // for resolving links.
    const Page page{"file", file.string(), options.extract_base.value_or("")};
    Print(page, extract::ExtractArticle(http::DecodePageUtf8(bytes), page.address), json);
  }
  std::fflush(stdout);
  return status;
}

}  // namespace ferrowick::cli
