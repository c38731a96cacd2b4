// The rules of one scrape run as a value: the list page and its page count,
// the link prefix, the title and content markers, the image rewrite, the
// link rule's bytes, the thread count and the four option boxes. A front end
// fills one when a run starts (the window from its fields at that moment,
// ferrowick-run from user.ini and its flags), and the run works with that
// copy only, so a field edited during a run waits for the next one.
//
// Every text is Text (GB18030) exactly as typed or saved; the two counts are
// kept as typed too (so that user.ini gets back the bytes it gave) and read
// as numbers by PageCount() and ThreadCount(). A new Rules holds the defaults
// of the rules table (scrape/rule_table.h).
#pragma once

#include "text/text.h"

namespace ferrowick::scrape {

struct Rules {
  Rules();  // the rules table's defaults

  text::Text target;       // the list page address
  text::Text page_count;   // the number of list pages, as typed
  text::Text link_prefix;  // put before each link the rule finds
  text::Text content_before;
  text::Text content_after;
  text::Text image_path;         // rewritten in the content …
  text::Text image_replacement;  // … to this
  text::Text title_before;
  text::Text title_after;
  text::Text thread_count;         // article downloads at once, as typed
  bool new_articles_only = false;  // 只采集新文章
  bool skip_posted = false;        // 跳过已发布
  bool drafts = false;             // 存为草稿
  bool upload_images = false;      // 图片上传到博客
  text::Text image_max_mb;         // the most megabytes of one image it fetches, as typed
  text::Text link_rule;            // the imported link rule (a regular expression), empty: none

  // The counts as the scrape reads them (FieldNumber: leading spaces, a sign
  // and digits; anything else counts as 0).
  int PageCount() const;
  int ThreadCount() const;
  // The most bytes of one image 图片上传到博客 fetches: image_max_mb
  // megabytes, within 1 … 64 (the rules table's range; a text that is no
  // number gives the default).
  std::size_t ImageMaxBytes() const;

  bool operator==(const Rules&) const = default;
};

}  // namespace ferrowick::scrape
