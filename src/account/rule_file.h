// The rule set remembered between runs, in the run directory's "user.ini"
// beside the account: section "规则" holds every rule field of the 规则配置
// page, the thread count, the run options (只采集新文章, 跳过已发布, 存为草稿,
// 图片上传到博客; "1" or "0") and the imported link rule.
// Keys are the controls' form names (the link rule's key is "列表正则"); each
// value is EncodeProfileValue of the text (GB18030, as the rest of the file),
// so line breaks, blanks and any byte but NUL come back unchanged. Other
// sections and keys of the file stay as they were, and the file is replaced
// whole.
#pragma once

#include <filesystem>

#include "text/text.h"
#include "ui/window.h"

namespace ferrowick::account {

// Writes the fields, the option boxes and `link_rule`. False when the file
// cannot be written (the caller's work goes on regardless).
bool SaveRules(ui::Window& window, const std::filesystem::path& run_directory,
               const text::Text& link_rule);

// Sets each field and option box the section holds; a missing file or
// section, a missing key or a value that does not decode leaves that
// control as it is (the defaults at start-up). Returns the saved link rule,
// empty when there is none.
text::Text LoadRules(ui::Window& window, const std::filesystem::path& run_directory);

}  // namespace ferrowick::account
