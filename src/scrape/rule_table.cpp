#include "scrape/rule_table.h"

#include <algorithm>
#include <cstdlib>

#include "scrape/field_number.h"
#include "text/codecs.h"

namespace ferrowick::scrape {

Rules::Rules() {
  for (const RuleField& rule : kRuleTable) {
    if (rule.text != nullptr) this->*rule.text = text::Utf8ToText(rule.default_value);
    if (rule.box != nullptr) this->*rule.box = rule.default_value == "1";
  }
}

int Rules::PageCount() const { return FieldNumber(page_count); }

int Rules::ThreadCount() const { return FieldNumber(thread_count); }

bool Rules::TitleBySelector() const { return title_by == text::Utf8ToText(kTakeBySelector); }

bool Rules::ContentBySelector() const { return content_by == text::Utf8ToText(kTakeBySelector); }

int Rules::RetryCount() const { return std::max(0, FieldNumber(retries)); }

int Rules::DelayMs() const { return std::max(0, FieldNumber(delay_ms)); }

int Rules::MinLength() const { return FieldNumber(min_length); }

int Rules::PostingGap() const { return std::max(FieldNumber(posting_gap), 0); }

int Rules::PostingLimit() const { return std::max(FieldNumber(posting_limit), 0); }

const RuleField& RuleOf(text::Text Rules::*member) {
  for (const RuleField& rule : kRuleTable) {
    if (rule.text == member) return rule;
  }
  std::abort();  // every text member has a row
}

const RuleField& RuleOf(bool Rules::*member) {
  for (const RuleField& rule : kRuleTable) {
    if (rule.box == member) return rule;
  }
  std::abort();  // every box has a row
}

}  // namespace ferrowick::scrape
