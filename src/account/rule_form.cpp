#include "account/rule_form.h"

#include <utility>

#include "scrape/rule_table.h"

namespace ferrowick::account {

scrape::Rules ReadRulesFrom(ui::Window& window, text::Text link_rule) {
  scrape::Rules rules;
  for (const scrape::RuleField& rule : scrape::kRuleTable) {
    if (rule.form_name.empty()) continue;
    if (rule.box != nullptr) rules.*rule.box = window.IsChecked(rule.form_name);
    if (rule.text != nullptr) rules.*rule.text = window.FieldText(rule.form_name);
  }
  rules.link_rule = std::move(link_rule);
  return rules;
}

void ShowRules(ui::Window& window, const scrape::Rules& rules) {
  for (const scrape::RuleField& rule : scrape::kRuleTable) {
    if (rule.form_name.empty()) continue;
    if (rule.box != nullptr) window.SetChecked(rule.form_name, rules.*rule.box);
    if (rule.text != nullptr) window.SetFieldText(rule.form_name, rules.*rule.text);
  }
}

std::function<scrape::Rules()> WindowRules(ui::Window& window,
                                           const scrape::SharedText& link_rule) {
  return [&window, &link_rule] { return ReadRulesFrom(window, link_rule.Get()); };
}

}  // namespace ferrowick::account
