// The English and the Chinese README name the same commands and options: each
// `bash scripts/…` command and each ferrowick-run flag of one is in the other,
// so a command added to one page and forgotten in the other fails here.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "support/read_file.h"

namespace ferrowick::cli::testing {
namespace {

struct Names {
  std::set<std::string> commands;  // the code spans that run a script
  std::set<std::string> flags;     // --name, anywhere
};

Names NamesIn(const std::string& page) {
  Names names;
  const std::regex span("`([^`\n]*bash scripts/[^`\n]*)`");
  for (std::sregex_iterator it(page.begin(), page.end(), span), end; it != end; ++it) {
    names.commands.insert((*it)[1]);
  }
  const std::regex flag("(^|[^A-Za-z0-9-])(--[a-z][a-z0-9-]*)");
  for (std::sregex_iterator it(page.begin(), page.end(), flag), end; it != end; ++it) {
    names.flags.insert((*it)[2]);
  }
  return names;
}

TEST(ReadmeLanguages, BothNameTheSameCommandsAndOptions) {
  const Names english = NamesIn(ferrowick::testing::ReadFile(FERROWICK_README));
  const Names chinese = NamesIn(ferrowick::testing::ReadFile(FERROWICK_README_ZH));
  EXPECT_FALSE(english.commands.empty());
  EXPECT_TRUE(english.commands.count("bash scripts/run.sh"));
  EXPECT_TRUE(english.commands.count("bash scripts/test.sh"));
  EXPECT_EQ(english.commands, chinese.commands);
  EXPECT_EQ(english.flags, chinese.flags);
}

TEST(ReadmeLanguages, EachLinksToTheOtherAtTheTop) {
  const std::string english = ferrowick::testing::ReadFile(FERROWICK_README);
  const std::string chinese = ferrowick::testing::ReadFile(FERROWICK_README_ZH);
  EXPECT_NE(english.substr(0, 200).find("(README.zh-CN.md)"), std::string::npos);
  EXPECT_NE(chinese.substr(0, 200).find("(README.md)"), std::string::npos);
}

}  // namespace
}  // namespace ferrowick::cli::testing
