/*
 * Turns a rule set into a small UTF-8 text that can be passed to others, and lays such a text over
 * an existing rule set. Both directions walk the same rules table and apply the same test for
 * secret rows, so a secret is neither exported nor accepted from a file. Reading does not stop at
 * a bad line: it records what it left out and goes on, so the caller gets the merged rules and the
 * list of skipped parts together.
 */
#include "account/rule_share.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "account/profile_value.h"
#include "files/whole_file.h"
#include "scrape/proxy_rule.h"
#include "text/codecs.h"
#include "text/text.h"

namespace ferrowick::account {

namespace {

constexpr std::string_view kVersionWord = "ferrowick-rules";

bool Names(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

std::string Lower(std::string_view s) {
  std::string lower(s);
  // Only ASCII letters change; the bytes of UTF-8 Chinese characters lie outside A to Z and pass
  // through.
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // A carriage return is cut only at the end, where a file saved with CR LF line ends leaves one.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

bool IsSecretRule(const scrape::RuleField& rule) {
  const std::string key = Lower(rule.key);
  const std::string flag = Lower(rule.flag);
  // The match is by substring, so a key such as "Blog-Cookie" counts as secret through "cookie". A
  // new secret row needs one of these words in its key or flag, or it will be exported.
  for (std::string_view word : {"password", "cookie", "api-key", "apikey", "secret", "token"}) {
    if (Names(key, word) || Names(flag, word)) return true;
  }
  for (std::string_view word : {"密码", "密钥", "令牌"}) {
    if (Names(rule.key, word)) return true;
  }
  return false;
}

std::string RuleShareText(const scrape::Rules& rules) {
  std::string out = std::string(kVersionWord) + " " + std::to_string(kRuleShareVersion) + "\n";
  for (const scrape::RuleField& rule : scrape::kRuleTable) {
    if (IsSecretRule(rule)) continue;
    // The proxy's password is a secret too: the file gets its address and user.
    const std::string value = rule.box != nullptr ? std::string(rules.*rule.box ? "1" : "0")
                              : rule.text == &scrape::Rules::proxy
                                  ? text::TextToUtf8(scrape::TakeProxyPassword(rules.proxy).rule)
                                  : text::TextToUtf8(rules.*rule.text);
    out.append(rule.key).append(" = ").append(EncodeProfileValue(value)).append("\n");
  }
  return out;
}

RuleShareRead ReadRuleShareText(std::string_view file_text, scrape::Rules rules) {
  RuleShareRead read{.rules = std::move(rules)};
  // Some editors put a UTF-8 byte order mark in front, which would keep the first line from
  // matching the version word.
  if (file_text.starts_with("\xEF\xBB\xBF")) file_text.remove_prefix(3);
  bool first = true;
  while (!file_text.empty()) {
    const std::size_t lf = file_text.find('\n');
    const std::string_view line =
        Trim(file_text.substr(0, lf == std::string_view::npos ? file_text.size() : lf));
    // A last line without a line feed is taken whole, and the text becomes empty, which ends the
    // loop.
    file_text.remove_prefix(lf == std::string_view::npos ? file_text.size() : lf + 1);
    if (first) {
      first = false;
      if (line.starts_with(kVersionWord)) {
        const std::string_view number = Trim(line.substr(kVersionWord.size()));
        // "ferrowick-rules 2" gives 2 and adds "version 2" to the skipped list, yet the lines
        // after it are still read. A number that cannot be parsed gives 0.
        read.version = std::atoi(std::string(number).c_str());
        if (read.version != kRuleShareVersion) {
          read.skipped.push_back("version " + std::string(number));
        }
        continue;
      }
      // No continue here: a first line that is not the version line may itself be a rule and is
      // read as one.
      read.skipped.push_back("no version line");
    }
    if (line.empty() || line.front() == '#') continue;
    // The first "=" divides the line, so "k = a=b" has the key "k" and the value "a=b".
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      read.skipped.push_back(std::string(line));
      continue;
    }
    const std::string_view key = Trim(line.substr(0, eq));
    // Trimming has to come before decoding: blanks that belong to the value are still "%20" here
    // and survive.
    const std::string_view packed = Trim(line.substr(eq + 1));
    const scrape::RuleField* found = nullptr;
    for (const scrape::RuleField& rule : scrape::kRuleTable) {
      // A secret row counts as unknown, so its key lands in the skipped list.
      if (rule.key == key && !IsSecretRule(rule)) found = &rule;
    }
    const std::optional<std::string> value = DecodeProfileValue(packed);
    // UTF-8 is checked after decoding because "%FF" is plain ASCII in the file but decodes to a
    // byte that UTF-8 does not allow.
    if (found == nullptr || !value || !text::IsValidUtf8(*value)) {
      read.skipped.push_back(std::string(key));
      continue;
    }
    if (found->box != nullptr) {
      if (*value != "1" && *value != "0") {
        read.skipped.push_back(std::string(key));
        continue;
      }
      read.rules.*found->box = *value == "1";
    } else {
      read.rules.*found->text = text::Utf8ToText(*value);
    }
  }
  return read;
}

bool ExportRules(const std::filesystem::path& file, const scrape::Rules& rules) {
  // ReplaceWholeFile's result tests true on failure, hence the negation.
  return !files::ReplaceWholeFile(file, RuleShareText(rules));
}

std::optional<RuleShareRead> ImportRules(const std::filesystem::path& file, scrape::Rules rules) {
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (in == nullptr) return std::nullopt;
  std::string content;
  char buffer[8192];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
    content.append(buffer, n);
  // fread returns 0 both at the end and on an error, so the stream is asked before it is closed.
  // After an error the part already read is dropped instead of being imported as a shorter file.
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) return std::nullopt;
  return ReadRuleShareText(content, std::move(rules));
}

}  // namespace ferrowick::account
