// The one table of the rules of a run: for each member of Rules, its key in
// the [规则] section of user.ini, its default, the form name of the window
// control that shows it, and the ferrowick-run option that overrides it with
// its help text. The rule set's file, the window's form filling and reading,
// ferrowick-run's options and its --help are all loops over this table, so a
// new rule is one row here, the window's placement of its control, and the
// code that uses it.
#pragma once

#include <climits>
#include <span>
#include <string_view>

#include "scrape/rules.h"
#include "text/text.h"

namespace ferrowick::scrape {

enum class RuleKind {
  kText,      // a line of text
  kNumber,    // a text read as a whole number; its option takes an int in [min, max]
  kBox,       // a check box, "1" or "0" in user.ini; its option is --NAME / --no-NAME
  kLinkRule,  // the link rule's bytes; no control (the import sets it), its option names a file
  kLines,     // several lines of text, one item a line; its option names a UTF-8 file whose
              // text becomes the value
  kChoice,    // one of `choices`, kept as the caption's text; its option takes a caption
};

// The sub-commands of ferrowick-run that have a rule's option.
enum class RuleOption {
  kNone,    // no option
  kScrape,  // scrape and all
  kPost,    // post and all
};

struct RuleField {
  RuleKind kind = RuleKind::kText;
  std::string_view key{};            // in [规则], UTF-8
  std::string_view form_name{};      // the window control, UTF-8; empty: none
  std::string_view default_value{};  // UTF-8; a box's "1" or "0"
  RuleOption option = RuleOption::kNone;
  std::string_view flag{};            // ferrowick-run's option without "--"
  std::string_view help{};            // what the option does
  std::string_view off_help{};        // a box: what --no-NAME does
  text::Text Rules::*text = nullptr;  // kText, kNumber, kLinkRule
  bool Rules::*box = nullptr;         // kBox
  int min = 1;                        // kNumber: the option's range
  int max = INT_MAX;
  // The caption of the window's extra tab page that shows this rule's control
  // (the window makes each page once, after its fixed pages, as a form with
  // one row a rule in the table's order); empty: the control is placed by
  // hand in the fixed layout, or there is none.
  std::string_view page{};
  std::string_view caption{};                   // the label before the control on its page
  std::string_view hint{};                      // the placeholder text of an empty field
  std::span<const std::string_view> choices{};  // kChoice: the captions; the default is one
};

// The caption that takes a part of the page without rules (title, content, links).
inline constexpr std::string_view kAutoChoice = "自动";
// The captions of 标题取法 and 内容取法; the first is the default.
inline constexpr std::string_view kTakeByMarkers = "标记";
inline constexpr std::string_view kTakeBySelector = "选择器";
inline constexpr std::string_view kTakeByChoices[] = {kTakeByMarkers, kTakeBySelector, kAutoChoice};
// The captions of 链接取法; the first is the default.
inline constexpr std::string_view kLinkChoices[] = {"正则", kAutoChoice};

// In the order user.ini lists the keys.
inline constexpr RuleField kRuleTable[] = {
    {.kind = RuleKind::kText,
     .key = "编辑框_采集目标",
     .form_name = "编辑框_采集目标",
     .default_value = "http://127.0.0.1:18631/news/list.html",
     .option = RuleOption::kScrape,
     .flag = "target",
     .help = "list page address; with --pages N of 2 or more its numbered pages "
             "(list-1.html … list-N.html) are read instead",
     .text = &Rules::target},
    {.kind = RuleKind::kNumber,
     .key = "编辑框_页数",
     .form_name = "编辑框_页数",
     .default_value = "1",
     .option = RuleOption::kScrape,
     .flag = "pages",
     .help = "number of list pages",
     .text = &Rules::page_count,
     .min = 1,
     .max = INT_MAX},
    {.kind = RuleKind::kText,
     .key = "编辑框_补齐链接",
     .form_name = "编辑框_补齐链接",
     .default_value = "http://127.0.0.1:18631",
     .option = RuleOption::kScrape,
     .flag = "prefix",
     .help = "put before every link the rule finds; links to another host are left out",
     .text = &Rules::link_prefix},
    {.kind = RuleKind::kText,
     .key = "编辑框_文章内容前",
     .form_name = "编辑框_文章内容前",
     .default_value = "<div class=\"article-content\">",
     .option = RuleOption::kScrape,
     .flag = "content-before",
     .help = "content start marker: the content begins after it",
     .text = &Rules::content_before},
    {.kind = RuleKind::kText,
     .key = "编辑框_文章内容后",
     .form_name = "编辑框_文章内容后",
     .default_value = "</div>",
     .option = RuleOption::kScrape,
     .flag = "content-after",
     .help = "content end marker: the content ends before it",
     .text = &Rules::content_after},
    {.kind = RuleKind::kText,
     .key = "编辑框_图片替换",
     .form_name = "编辑框_图片替换",
     .default_value = "<img src=\"/uploads",
     .option = RuleOption::kScrape,
     .flag = "image-path",
     .help = "text in the content to rewrite, in any letter case (an image path)",
     .text = &Rules::image_path},
    {.kind = RuleKind::kText,
     .key = "编辑框_替换内容",
     .form_name = "编辑框_替换内容",
     .default_value = "<img src=\"http://127.0.0.1:18631/uploads",
     .option = RuleOption::kScrape,
     .flag = "image-replacement",
     .help = "what the image path becomes",
     .text = &Rules::image_replacement},
    {.kind = RuleKind::kText,
     .key = "编辑框_标题前",
     .form_name = "编辑框_标题前",
     .default_value = "<h1 class=\"article-title\">",
     .option = RuleOption::kScrape,
     .flag = "title-before",
     .help = "title start marker: the title begins after it",
     .text = &Rules::title_before},
    {.kind = RuleKind::kText,
     .key = "编辑框_标题后",
     .form_name = "编辑框_标题后",
     .default_value = "</h1>",
     .option = RuleOption::kScrape,
     .flag = "title-after",
     .help = "title end marker: the title ends before it",
     .text = &Rules::title_after},
    {.kind = RuleKind::kNumber,
     .key = "编辑框_线程数",
     .form_name = "编辑框_线程数",
     .default_value = "5",
     .option = RuleOption::kScrape,
     .flag = "threads",
     .help = "article downloads at once",
     .text = &Rules::thread_count,
     .min = 1,
     .max = 1000},
    {.kind = RuleKind::kBox,
     .key = "选择框_只采集新文章",
     .form_name = "选择框_只采集新文章",
     .default_value = "0",
     .option = RuleOption::kNone,
     .box = &Rules::new_articles_only},
    {.kind = RuleKind::kBox,
     .key = "选择框_跳过已发布",
     .form_name = "选择框_跳过已发布",
     .default_value = "0",
     .option = RuleOption::kNone,
     .box = &Rules::skip_posted},
    {.kind = RuleKind::kBox,
     .key = "选择框_存为草稿",
     .form_name = "选择框_存为草稿",
     .default_value = "0",
     .option = RuleOption::kPost,
     .flag = "draft",
     .help = "post as drafts (default: as the window saved it)",
     .off_help = "publish the posts, not as drafts (default: as the window saved it)",
     .box = &Rules::drafts},
    {.kind = RuleKind::kBox,
     .key = "选择框_图片上传到博客",
     .form_name = "选择框_图片上传到博客",
     .default_value = "0",
     .option = RuleOption::kPost,
     .flag = "images",
     .help = "upload the articles' http images (jpg, png, gif) to the blog first and point the "
             "content at them (default: as the window saved it)",
     .off_help = "post the images' addresses as they are (default: as the window saved it)",
     .box = &Rules::upload_images},
    // The posting's skip rules and the 内容替换 table (过滤替换).
    {.kind = RuleKind::kNumber,
     .key = "编辑框_最少字数",
     .form_name = "编辑框_最少字数",
     .default_value = "0",
     .option = RuleOption::kPost,
     .flag = "min-length",
     .help = "post no article whose content (tags and spaces left out) holds fewer characters "
             "than N; 0: no limit",
     .text = &Rules::min_length,
     .min = 0,
     .max = INT_MAX,
     .page = "过滤替换",
     .caption = "最少字数：",
     .hint = "0：不限"},
    {.kind = RuleKind::kLines,
     .key = "编辑框_必须包含",
     .form_name = "编辑框_必须包含",
     .default_value = "",
     .option = RuleOption::kPost,
     .flag = "must-contain-file",
     .help = "post only articles whose title or content holds one of the words or phrases of "
             "FILE (one a line)",
     .text = &Rules::must_contain,
     .page = "过滤替换",
     .caption = "必须包含：",
     .hint = "一行一个词或短语；留空：不限"},
    {.kind = RuleKind::kLines,
     .key = "编辑框_不得包含",
     .form_name = "编辑框_不得包含",
     .default_value = "",
     .option = RuleOption::kPost,
     .flag = "must-not-contain-file",
     .help = "post no article whose title or content holds a word or phrase of FILE (one a line)",
     .text = &Rules::must_not_contain,
     .page = "过滤替换",
     .caption = "不得包含：",
     .hint = "一行一个词或短语；留空：不限"},
    {.kind = RuleKind::kLines,
     .key = "编辑框_内容替换",
     .form_name = "编辑框_内容替换",
     .default_value = "",
     .option = RuleOption::kScrape,
     .flag = "replace-file",
     .help = "replace in each title and content, in order, the pairs of FILE: one a line, the "
             "text to find, a tab, its replacement; re: before a regular expression",
     .text = &Rules::replacements,
     .page = "过滤替换",
     .caption = "内容替换：",
     .hint = "查找<Tab>替换为，一行一对；re: 开头为正则"},
    // The posting's pace.
    {.kind = RuleKind::kNumber,
     .key = "编辑框_发布间隔",
     .form_name = "编辑框_发布间隔",
     .default_value = "0",
     .option = RuleOption::kPost,
     .flag = "gap",
     .help = "wait SECONDS between two posts (0: none; default: as the window saved it)",
     .text = &Rules::posting_gap,
     .min = 0,
     .max = 86400,
     .page = "发布设置",
     .caption = "发布间隔（秒）：",
     .hint = "0 = 不等待"},
    {.kind = RuleKind::kNumber,
     .key = "编辑框_每次最多发布",
     .form_name = "编辑框_每次最多发布",
     .default_value = "0",
     .option = RuleOption::kPost,
     .flag = "limit",
     .help = "send at most N posts in this run, the rest wait for the next one (0: all; "
             "default: as the window saved it)",
     .text = &Rules::posting_limit,
     .min = 0,
     .max = INT_MAX,
     .page = "发布设置",
     .caption = "每次最多发布（篇）：",
     .hint = "0 = 全部"},
    // The selectors of the title, the content and the links, and what is done
    // to the content they take.
    {.kind = RuleKind::kChoice,
     .key = "组合框_标题取法",
     .form_name = "组合框_标题取法",
     .default_value = "标记",
     .option = RuleOption::kScrape,
     .flag = "title-by",
     .help = "how the title is taken: 标记 (between the title markers), 选择器 (by the title "
             "selector) or 自动 (found without rules: og:title, the h1 nearest the content, the "
             "page title)",
     .text = &Rules::title_by,
     .page = "选择器",
     .caption = "标题取法：",
     .choices = kTakeByChoices},
    {.kind = RuleKind::kText,
     .key = "编辑框_标题选择器",
     .form_name = "编辑框_标题选择器",
     .default_value = "",
     .option = RuleOption::kScrape,
     .flag = "title-selector",
     .help = "take the title as the text of the first element this CSS selector (or XPath, "
             "when it starts with / or \"(\") matches; sets 标题取法 to 选择器 for the run",
     .text = &Rules::title_selector,
     .page = "选择器",
     .caption = "标题选择器：",
     .hint = "h1.title"},
    {.kind = RuleKind::kChoice,
     .key = "组合框_内容取法",
     .form_name = "组合框_内容取法",
     .default_value = "标记",
     .option = RuleOption::kScrape,
     .flag = "content-by",
     .help = "how the content is taken: 标记 (between the content markers), 选择器 (by the "
             "content selector) or 自动 (the article found without rules, cleaned)",
     .text = &Rules::content_by,
     .page = "选择器",
     .caption = "内容取法：",
     .choices = kTakeByChoices},
    {.kind = RuleKind::kText,
     .key = "编辑框_内容选择器",
     .form_name = "编辑框_内容选择器",
     .default_value = "",
     .option = RuleOption::kScrape,
     .flag = "content-selector",
     .help = "take the content as the inner HTML of the first element this selector matches; "
             "sets 内容取法 to 选择器 for the run",
     .text = &Rules::content_selector,
     .page = "选择器",
     .caption = "内容选择器：",
     .hint = "div.article-content"},
    {.kind = RuleKind::kText,
     .key = "编辑框_链接选择器",
     .form_name = "编辑框_链接选择器",
     .default_value = "",
     .option = RuleOption::kScrape,
     .flag = "link-selector",
     .help = "take the links as the href of the elements this selector matches in the list "
             "pages, resolved against each page's address (instead of the link rule)",
     .text = &Rules::link_selector,
     .page = "选择器",
     .caption = "链接选择器：",
     .hint = "ul.list a"},
    {.kind = RuleKind::kText,
     .key = "编辑框_移除元素",
     .form_name = "编辑框_移除元素",
     .default_value = "",
     .option = RuleOption::kScrape,
     .flag = "remove",
     .help = "remove the elements this selector matches from the content a selector takes",
     .text = &Rules::remove_selector,
     .page = "选择器",
     .caption = "移除元素：",
     .hint = "script, .share, .ad"},
    {.kind = RuleKind::kText,
     .key = "编辑框_图片属性",
     .form_name = "编辑框_图片属性",
     .default_value = "",
     .option = RuleOption::kScrape,
     .flag = "image-attributes",
     .help = "attributes, separated by commas, that hold an image's real address; the first "
             "one present becomes src",
     .text = &Rules::image_attributes,
     .page = "选择器",
     .caption = "图片属性：",
     .hint = "data-original, data-src"},
    // How the scrape downloads from the source site, on the page 下载设置.
    {.kind = RuleKind::kNumber,
     .key = "编辑框_重试次数",
     .form_name = "编辑框_重试次数",
     .default_value = "0",
     .option = RuleOption::kScrape,
     .flag = "retries",
     .help = "tries again after a connection failure, a time-out or the answer 408, 429, "
             "500, 502, 503 or 504, waiting 1 s, 2 s, 4 s … (at most 60 s) or what "
             "Retry-After says (at most 300 s); 0: no second try",
     .text = &Rules::retries,
     .min = 0,
     .max = 100,
     .page = "下载设置",
     .caption = "重试次数：",
     .hint = "2"},
    {.kind = RuleKind::kNumber,
     .key = "编辑框_请求间隔",
     .form_name = "编辑框_请求间隔",
     .default_value = "0",
     .option = RuleOption::kScrape,
     .flag = "delay-ms",
     .help = "milliseconds between two requests to the source site",
     .text = &Rules::delay_ms,
     .min = 0,
     .max = 3600000,
     .page = "下载设置",
     .caption = "请求间隔（毫秒）：",
     .hint = "0"},
    {.kind = RuleKind::kText,
     .key = "编辑框_代理",
     .form_name = "编辑框_代理",
     .default_value = "",
     .option = RuleOption::kScrape,
     .flag = "proxy",
     .help = "proxy of the source site's downloads: http://, https://, socks5:// or "
             "socks5h://[user:password@]host:port (default: http_proxy, https_proxy and "
             "no_proxy of the environment)",
     .text = &Rules::proxy,
     .page = "下载设置",
     .caption = "代理：",
     .hint = "socks5h://user:password@127.0.0.1:1080"},
    {.kind = RuleKind::kText,
     .key = "编辑框_UserAgent",
     .form_name = "编辑框_UserAgent",
     .default_value = "",
     .option = RuleOption::kScrape,
     .flag = "user-agent",
     .help = "User-Agent of the source site's downloads",
     .text = &Rules::user_agent,
     .page = "下载设置",
     .caption = "User-Agent：",
     .hint = "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)"},
    {.kind = RuleKind::kText,
     .key = "编辑框_采集Cookie",
     .form_name = "编辑框_采集Cookie",
     .default_value = "",
     .option = RuleOption::kScrape,
     .flag = "cookie",
     .help = "Cookie header of the source site's downloads, such as \"a=1; b=2\"",
     .text = &Rules::cookie,
     .page = "下载设置",
     .caption = "采集Cookie：",
     .hint = "name=value; name2=value2"},
    {.kind = RuleKind::kText,
     .key = "编辑框_证书文件",
     .form_name = "编辑框_证书文件",
     .default_value = "",
     .option = RuleOption::kScrape,
     .flag = "ca-file",
     .help = "PEM file of certificates trusted beside the system's for the source site "
             "(default: SSL_CERT_FILE or CURL_CA_BUNDLE of the environment instead of the "
             "system's)",
     .text = &Rules::ca_file,
     .page = "下载设置",
     .caption = "证书文件：",
     .hint = "/etc/ssl/certs/company.pem"},
    // The article links found without rules (自动).
    {.kind = RuleKind::kChoice,
     .key = "组合框_链接取法",
     .form_name = "组合框_链接取法",
     .default_value = "正则",
     .option = RuleOption::kScrape,
     .flag = "links-by",
     .help = "how the article links are taken: 正则 (the link rule, or the link selector when "
             "one is given) or 自动 (the list pages' article links found without rules; also when "
             "the link rule and link selector are empty and the content is taken by 自动)",
     .text = &Rules::link_method,
     .page = "选择器",
     .caption = "链接取法：",
     .choices = kLinkChoices},
    {.kind = RuleKind::kLinkRule,
     .key = "列表正则",
     .default_value = "",
     .option = RuleOption::kScrape,
     .flag = "rule-file",
     .help = "read the link rule from FILE (a regular expression whose first group is each "
             "article's link), as the window's import does",
     .text = &Rules::link_rule},
};

// The row of a Rules member; the table has one for each.
const RuleField& RuleOf(text::Text Rules::*member);
const RuleField& RuleOf(bool Rules::*member);

}  // namespace ferrowick::scrape
