/*
 * Translates between a rule set and the window's controls by walking the rules table, where each
 * row says which control it uses and whether it is a box, a choice or plain text. Showing a proxy
 * rule drops its password, so a rule set read back from the window lacks it until the Secret
 * Service supplies it again. A run gets its rules through a function that does both steps at the
 * moment it is called.
 */
#include "account/rule_form.h"

#include <optional>
#include <utility>

#include "account/saved_password.h"
#include "scrape/proxy_rule.h"
#include "scrape/rule_table.h"
#include "text/codecs.h"

namespace ferrowick::account {
namespace {

// The place of `value` among a choice rule's captions; -1 when it is none.
int ChoicePlace(const scrape::RuleField& rule, const text::Text& value) {
  for (std::size_t i = 0; i < rule.choices.size(); ++i) {
    if (text::Utf8ToText(rule.choices[i]) == value) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

scrape::Rules ReadRulesFrom(ui::Window& window, text::Text link_rule) {
  scrape::Rules rules;
  for (const scrape::RuleField& rule : scrape::kRuleTable) {
    // A row without a control keeps the value a default-built Rules has.
    if (rule.form_name.empty()) continue;
    if (rule.box != nullptr) rules.*rule.box = window.IsChecked(rule.form_name);
    if (rule.kind == scrape::RuleKind::kChoice) {
      // A box that shows no choice keeps the default.
      const int place = window.ChoiceIndex(rule.form_name);
      if (place >= 0 && static_cast<std::size_t>(place) < rule.choices.size()) {
        // The caption itself is stored, not its place, so a saved choice still matches after the
        // captions are reordered.
        rules.*rule.text = text::Utf8ToText(rule.choices[static_cast<std::size_t>(place)]);
      }
    } else if (rule.text != nullptr) {
      rules.*rule.text = window.FieldText(rule.form_name);
    }
  }
  rules.link_rule = std::move(link_rule);
  return rules;
}

void ShowRules(ui::Window& window, const scrape::Rules& rules) {
  for (const scrape::RuleField& rule : scrape::kRuleTable) {
    if (rule.form_name.empty()) continue;
    if (rule.box != nullptr) window.SetChecked(rule.form_name, rules.*rule.box);
    if (rule.kind == scrape::RuleKind::kChoice) {
      // A value no caption names (a rule set of another version) shows the
      // default.
      int place = ChoicePlace(rule, rules.*rule.text);
      // If the default is no caption either, place stays -1 and is passed on to the window.
      if (place < 0) place = ChoicePlace(rule, text::Utf8ToText(rule.default_value));
      window.SetChoiceIndex(rule.form_name, place);
    } else if (rule.text == &scrape::Rules::proxy) {
      // The proxy's password is never shown back (the Secret Service keeps it).
      window.SetFieldText(rule.form_name, scrape::TakeProxyPassword(rules.proxy).rule);
    } else if (rule.text != nullptr) {
      window.SetFieldText(rule.form_name, rules.*rule.text);
    }
  }
}

scrape::Rules WithSavedProxyPassword(scrape::Rules rules) {
  if (rules.proxy.find('@') == text::Text::npos ||
      !scrape::TakeProxyPassword(rules.proxy).password.empty()) {
    return rules;
  }
  // The rule has no password at this point, so it serves as the name the password is kept under.
  if (std::optional<text::Text> password = LoadSavedProxyPassword(rules.proxy)) {
    rules.proxy = scrape::PutProxyPassword(rules.proxy, *password);
  }
  return rules;
}

std::function<scrape::Rules()> WindowRules(ui::Window& window,
                                           const scrape::SharedText& link_rule) {
  // Only references are captured, so later edits in the window are seen by the next call. That
  // call may wait about two seconds on a silent Secret Service before the request is cancelled.
  return [&window, &link_rule] {
    return WithSavedProxyPassword(ReadRulesFrom(window, link_rule.Get()));
  };
}

}  // namespace ferrowick::account
