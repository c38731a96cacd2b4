// The 内容替换 rule on its page as a small table: one row a pair (正则, 查找,
// 替换为) with 添加 and 删除 buttons below. The rule's several-lines box stays
// the control the window reads and fills by form name; it is kept hidden
// inside the table's place, and the two follow each other: an edit of the
// table writes the box's text (scrape::FormatReplacements), a text set in the
// box (a loaded rule set) refills the table (scrape::ParseReplacements).
#pragma once

class QPlainTextEdit;

namespace ferrowick::app {

// Object names of the table and its buttons.
inline constexpr char kReplacementTableName[] = "表格_内容替换";
inline constexpr char kAddReplacementName[] = "按钮_添加替换";
inline constexpr char kRemoveReplacementName[] = "按钮_删除替换";

// Puts the table in `box`'s row of its page's form, `box` hidden inside it.
// Nothing happens when `box` is not in a form.
void ShowReplacementsAsTable(QPlainTextEdit* box);

}  // namespace ferrowick::app
