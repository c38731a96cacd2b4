// The rules of one scrape run as a value: the list page and its page count,
// the link prefix, the title and content markers, the image rewrite, the
// link rule's bytes, the thread count, the four option boxes and the
// posting's pace (the gap between posts and the posts a run sends at most). A front end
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
  // The skip rules of the posting (过滤替换): the fewest characters a
  // content must hold (tags and spaces left out; 0 or empty: no limit), as
  // typed; the words or phrases (one a line) of which a posted article must
  // hold one, and of which it must hold none (empty: no such rule).
  text::Text min_length;
  text::Text must_contain;
  text::Text must_not_contain;
  // 内容替换: find → replace pairs, one a line (scrape/replacements.h).
  text::Text replacements;
  // How the scrape downloads from the source site (下载设置); each default
  // sends exactly the requests a run without them sends.
  text::Text retries;     // 重试次数: tries after the first of a failed download, as typed
  text::Text delay_ms;    // 请求间隔: milliseconds between two requests, as typed
  text::Text proxy;       // 代理: http(s):// or socks5(h):// URL, empty: none
  text::Text user_agent;  // the User-Agent line's value, empty: the usual one
  text::Text cookie;      // 采集Cookie: a Cookie header value, empty: none
  text::Text ca_file;     // 证书文件: a PEM file of further trusted certificates
  text::Text link_rule;            // the imported link rule (a regular expression), empty: none
  // Selectors beside the markers (html/selector.h: CSS, or XPath when they
  // start with "/" or "("). 取法 is the caption of the chosen way, kTakeByMarkers,
  // kTakeBySelector or kAutoChoice (自动: found without rules).
  text::Text title_by;             // 标题取法
  text::Text content_by;           // 内容取法
  text::Text title_selector;       // the title: the text of its first match
  text::Text content_selector;     // the content: the inner HTML of its first match
  text::Text link_selector;        // the links: the href of its matches; empty: the link rule
  text::Text remove_selector;      // elements taken out of the content first
  text::Text image_attributes;     // attributes naming an image's real address, "," between
  text::Text posting_gap;          // 发布间隔: seconds between two posts, as typed
  text::Text posting_limit;        // 每次最多发布: posts a run sends at most, as typed; 0: all
  // 链接取法: 正则 (the link rule, or the link selector when one is given) or
  // 自动 (the list pages' article links found without rules).
  text::Text link_method;

  // Not a rule of the table (no key, no control, no option): the key of the
  // task these rules belong to, its name, empty for the first task. The
  // history keeps each task's articles and posts apart by it, and a run of
  // another task writes its run-log file under a name of its own
  // (RunLogName).
  text::Text task;

  // The counts as the scrape reads them (FieldNumber: leading spaces, a sign
  // and digits; anything else counts as 0).
  int PageCount() const;
  int ThreadCount() const;
  int RetryCount() const;  // below 0 counts as 0
  int DelayMs() const;     // below 0 counts as 0
  int MinLength() const;
  // 发布间隔 and 每次最多发布 as the posting reads them; below 0 counts as 0.
  int PostingGap() const;
  int PostingLimit() const;

  // Whether the title / the content is taken by its selector.
  bool TitleBySelector() const;
  bool ContentBySelector() const;

  bool operator==(const Rules&) const = default;
};

}  // namespace ferrowick::scrape
