/*
 * Turns the answer to a save request into a verdict: first by HTTP status, then, for an answer
 * that is neither a redirect nor a failed request, by the markers found in its page. The page is
 * converted to Text before the search. HeaderValue serves the redirect branch and ErrorBoxMessage
 * the failure branch.
 */
#include "publish/save_answer.h"

#include <string>

#include "publish/admin_pages.h"
#include "publish/page_text.h"
#include "text/codecs.h"
#include "text/slicing.h"

namespace ferrowick::publish {
namespace {

using text::Text;

// The value of the first header line named `name` (ASCII letters without
// case), spaces after the colon left out; empty when there is none.
Text HeaderValue(std::string_view headers, std::string_view name) {
  for (const Text& line : text::Split(headers, "\r\n")) {
    const std::size_t colon = line.find(':');
    if (colon == Text::npos ||
        !text::EqualsIgnoreCase(text::Trim(std::string_view(line).substr(0, colon)), name)) {
      continue;
    }
    // Only the first colon divides name from value, so colons inside the value are kept.
    return text::Trim(std::string_view(line).substr(colon + 1));
  }
  return Text();
}

}  // namespace

Text ErrorBoxMessage(std::string_view page, std::size_t max_chars) {
  const int box = text::FindForward(page, kErrorBoxStart);
  if (box < 0) return Text();
  const int start = text::FindForward(page, kErrorBoxParagraph, box + int(kErrorBoxStart.size()));
  if (start < 0) return Text();
  const int from = start + int(kErrorBoxParagraph.size());  // 1-based
  int end = text::FindForward(page, kErrorBoxLinkParagraph, from);
  if (end < 0) end = text::FindForward(page, kErrorBoxEnd, from);
  // With no end marker the rest of the page is taken: for 100 bytes and from 91, end is 101 and
  // the last 10 bytes are used.
  if (end < 0) end = int(page.size()) + 1;
  const Text message = TrimWhiteSpace(
      OneLine(WithoutTags(page.substr(std::size_t(from - 1), std::size_t(end - from)))));
  // Cutting comes last, so that tags and surrounding white space do not use up the limit.
  return message.substr(0, text::CharactersLength(message, max_chars));
}

SaveVerdict ReadSaveAnswer(const http::ComResponse& answer, bool draft) {
  const int status = answer.status_code.value_or(0);
  if (status == 302) {
    const Text location = HeaderValue(answer.returned_headers.value_or(""), "Location");
    const bool to_drafts = location.find(kDraftListLocation) != Text::npos;
    return {draft && to_drafts ? SaveOutcome::kDraft : SaveOutcome::kPublished, Text()};
  }
  if (status == 0) {
    return {SaveOutcome::kFailed, answer.failure_text.value_or(std::to_string(status))};
  }
  const Text page = text::Utf8ToText(answer.body);
  // Positions count from 1, so a match at the very start of the page is also above 0.
  if (text::FindForward(page, kLoginFormMarker) > 0) {
    return {SaveOutcome::kSessionExpired, text::Message(kSessionExpired)};
  }
  Text message = ErrorBoxMessage(page);
  if (message.empty()) message = std::to_string(status);
  return {SaveOutcome::kFailed, std::move(message)};
}

}  // namespace ferrowick::publish
