// The window's extra tab pages for the rules the fixed layout has no room
// for: every row of the rules table that names a page gets its control there,
// one page per caption after the fixed pages, each a form (label, control)
// in the table's order inside a scroll area, so the pages grow with the table
// and never overlap the fixed places.
#pragma once

#include <QString>

#include <map>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace ferrowick::app {

// The controls made, by form name, added to the window's own maps.
struct RulePageControls {
  std::map<std::string, QLineEdit*, std::less<>>* fields;
  std::map<std::string, QCheckBox*, std::less<>>* checks;
  std::map<std::string, QComboBox*, std::less<>>* choices;
  std::map<std::string, QPlainTextEdit*, std::less<>>* texts;
};

// Adds the pages to `tabs` (after its pages) with each rule's default.
void BuildRulePages(QTabWidget* tabs, const RulePageControls& controls);

}  // namespace ferrowick::app
