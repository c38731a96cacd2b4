// The rules as the window shows them: each row of the rules table
// (scrape/rule_table.h) that has a control, read from or written to that
// control by its form name. The link rule has no control; it travels beside.
#pragma once

#include <functional>

#include "scrape/rules.h"
#include "scrape/shared_text.h"
#include "text/text.h"
#include "ui/window.h"

namespace ferrowick::account {

// The rules the window's controls hold now, with `link_rule` as the link rule.
scrape::Rules ReadRulesFrom(ui::Window& window, text::Text link_rule = {});

// Sets every rule control of the window to `rules` (the link rule is not
// shown; the 代理 rule without its password, which is never shown back).
void ShowRules(ui::Window& window, const scrape::Rules& rules);

// `rules` with the proxy password the Secret Service keeps put back into a
// 代理 rule that has a user and no password; other rules as they are, and no
// call to the service for them.
scrape::Rules WithSavedProxyPassword(scrape::Rules rules);

// What a scrape context takes its rules from when a run starts: the window's
// controls at that moment (the proxy's saved password put back,
// WithSavedProxyPassword) and the link rule `link_rule` holds then. Both
// outlive the function.
std::function<scrape::Rules()> WindowRules(ui::Window& window, const scrape::SharedText& link_rule);

}  // namespace ferrowick::account
