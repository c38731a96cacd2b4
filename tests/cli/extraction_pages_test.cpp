// The extraction on the real article pages of the extraction fixtures, run
// through ferrowick-run extract and scored by the fixtures' own scoring tool:
// a regression floor at the goals (F1 on the English news pages, F1 with
// each CJK character a token on the Chinese pages).
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "cli/cli_rig.h"

namespace ferrowick::cli::testing {
namespace {

TEST(ExtractionPages, StayAboveTheFloorOnTheRealPages) {
  const std::filesystem::path pages = FERROWICK_EXTRACTION_PAGES;
  const std::filesystem::path tool = FERROWICK_EXTRACTION_SCORER;
  if (!std::filesystem::exists(pages / "zyte" / "truth.json") || !std::filesystem::exists(tool))
    GTEST_SKIP() << "no extraction fixtures at " << pages;
  const ChildResult result = ferrowick::testing::RunChild(
      "/usr/bin/python3", {FERROWICK_EXTRACTION_SCRIPT, kProgram, pages.string(), tool.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  const nlohmann::json scores = nlohmann::json::parse(result.out);
  std::cout << result.out;
  EXPECT_GE(scores.at("zyte").at("f1").get<double>(), 0.965) << result.out;
  EXPECT_GE(scores.at("zh").at("f1cjk").get<double>(), 0.985) << result.out;
  EXPECT_EQ(scores.at("zyte").at("pages").get<int>(), 61);
  EXPECT_EQ(scores.at("zh").at("pages").get<int>(), 21);
}

}  // namespace
}  // namespace ferrowick::cli::testing
