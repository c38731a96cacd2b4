// The rule set remembered between runs, in the run directory's "user.ini"
// beside the account: section "规则" holds one key for each row of the rules
// table (scrape/rule_table.h: the rule fields of the 规则配置 page, the thread
// count, the run options 只采集新文章, 跳过已发布, 存为草稿 and 图片上传到博客 as
// "1" or "0", and the imported link rule as "列表正则"), in the table's order,
// and the category selected in 组合框1. Each value is EncodeProfileValue of
// the text (GB18030, as the rest of the file), so line breaks, blanks and any
// byte but NUL come back unchanged. Other sections and keys of the file stay
// as they were, and the file is replaced whole.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "scrape/rules.h"
#include "text/text.h"
#include "ui/window.h"

namespace ferrowick::account {

// Writes `rules` and, when there is one, `category` (with none the saved
// category stays as it was). False when the file cannot be written.
bool WriteRules(const std::filesystem::path& run_directory, const scrape::Rules& rules,
                const std::optional<text::Text>& category);

// `rules` with every rule the section holds read over it; a missing file or
// section, a missing key or a value that does not decode (a box: neither "1"
// nor "0") leaves that rule as it was. Each value that does not decode adds
// one line to `problems` when given: "规则读取失败：" + the file, " [" and the
// section "] ", the key, ": " and what is wrong.
scrape::Rules ReadRules(const std::filesystem::path& run_directory, scrape::Rules rules = {},
                        std::vector<text::Text>* problems = nullptr);

// WriteRules, ReadRules and SavedCategory with the section `section`
// (GB18030) in place of "规则": a task's own section (account/task_file.h).
bool WriteRulesIn(const std::filesystem::path& run_directory, const text::Text& section,
                  const scrape::Rules& rules, const std::optional<text::Text>& category);
scrape::Rules ReadRulesIn(const std::filesystem::path& run_directory, const text::Text& section,
                          scrape::Rules rules = {}, std::vector<text::Text>* problems = nullptr);
std::optional<text::Text> SavedCategoryIn(const std::filesystem::path& run_directory,
                                          const text::Text& section);

// The window's rules (its rule controls and `link_rule`) and its selected
// category, written as WriteRules does; with none selected (the box is empty
// until a login fills it) the saved category stays. False when the file
// cannot be written (the caller's work goes on regardless).
bool SaveRules(ui::Window& window, const std::filesystem::path& run_directory,
               const text::Text& link_rule);

// ReadRules over the window's controls, shown in them: each control the
// section holds a value for is set, the others stay as they are (the defaults
// at start-up). Each saved value that does not decode is said in the log
// (ReadRules' problems). Returns the saved link rule, empty when there is
// none.
text::Text LoadRules(ui::Window& window, const std::filesystem::path& run_directory);

// The category saved from 组合框1 (the blog's category id as the box lists
// it); nullopt when none is saved or the value does not decode.
std::optional<text::Text> SavedCategory(const std::filesystem::path& run_directory);

// After a login has filled 组合框1 with the blog's categories: selects the
// saved one when the box lists it and nothing is selected yet (a second
// login keeps the operator's choice). False, and the box as it was,
// otherwise.
bool SelectSavedCategory(ui::Window& window, const std::filesystem::path& run_directory);

}  // namespace ferrowick::account
