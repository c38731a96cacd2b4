// The reading calls of the demo blog's emlog pro API: the category list,
// an article, the article list, the draft list and a draft, with the fields
// and escapes the blog writes.
#include <algorithm>
#include <cctype>

#include "demo-blog/form_data.h"
#include "demo-blog/pro_answers.h"
#include "demo-blog/pro_api.h"
#include "demo-blog/pro_text.h"

namespace ferrowick::demo_blog {

// A fragment of three keys without braces or surrounding commas; each caller places it between its
// own keys and adds the commas.
std::string ProApi::AuthorJson() const {
  return "\"author_id\":1,\"author_name\":\"blogger\",\"author_avatar\":" +
         Json(Site() + "/admin/views/images/avatar.svg");
}

// Lists the tags in the order of the article's tag_ids, each id once even if the tags field named
// it twice. Ids without a tag are skipped.
std::string ProApi::TagsJson(const Article& article) const {
  std::string json = "[";
  std::vector<int> seen;
  for (int id : article.tag_ids) {
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
    seen.push_back(id);
    auto tag = std::find_if(tags_.begin(), tags_.end(), [&](const Tag& t) { return t.id == id; });
    if (tag == tags_.end()) continue;
    // Skipped ids make an index useless for placing commas; a length above 1 means that something
    // already follows the opening bracket.
    if (json.size() > 1) json += ",";
    json += "{\"name\":" + Json(HtmlEscape(tag->name)) +
            ",\"url\":" + Json(Site() + "/?tag=" + PhpUrlencode(tag->name)) + "}";
  }
  return json + "]";
}

// Sorts a copy, since the options are shared and const. A category without visible articles is
// still listed, with the count "0" written as a string.
ProApi::Answer ProApi::SortList() const {
  std::vector<Category> sorted = options_.categories;
  std::sort(sorted.begin(), sorted.end(),
            [](const Category& a, const Category& b) { return a.id < b.id; });
  std::string json = "{\"sorts\":[";
  for (size_t i = 0; i < sorted.size(); ++i) {
    int count = 0;
    for (const Article& article : articles_) {
      if (article.sort_id == sorted[i].id && Published(article)) ++count;
    }
    if (i > 0) json += ",";
    json += "{\"sid\":" + std::to_string(sorted[i].id) + ",\"lognum\":\"" + std::to_string(count) +
            "\",\"sortname\":" + Json(HtmlEscape(sorted[i].name)) +
            ",\"alias\":\"\",\"description\":\"\",\"kw\":\"\",\"title_origin\":\"\","
            "\"title\":\"\",\"taxis\":0,\"pid\":0,\"template\":\"\",\"sortimg\":\"\","
            "\"page_count\":0,\"allow_user_post\":\"y\"}";
  }
  return {200, Success(json + "]}")};
}

// Not const because it counts the view. Only drafts are held back here: an article dated in the
// future is missing from the list but can be read by its id.
ProApi::Answer ProApi::ArticleDetail(const Params& query) {
  const int id = IntVal(Value(query, "id"));
  auto found = std::find_if(articles_.begin(), articles_.end(),
                            [&](const Article& a) { return a.id == id && !a.draft; });
  if (found == articles_.end()) return {400, Refusal("Article not found")};
  const Article& a = *found;
  // Content and excerpt appear twice, rendered from Markdown and as stored under the "_raw" keys.
  std::string json =
      "{\"article\":{\"title\":" + Json(HtmlEscape(a.title)) + ",\"date\":" + Json(Date(a.date)) +
      ",\"id\":" + std::to_string(a.id) + ",\"sort_id\":" + std::to_string(a.sort_id) +
      ",\"sort_name\":" + Json(SortName(a.sort_id)) + ",\"type\":\"blog\"," + AuthorJson() +
      ",\"content\":" + Json(RenderMarkdown(a.content)) + ",\"content_raw\":" + Json(a.content) +
      ",\"excerpt\":" + Json(RenderMarkdown(a.excerpt)) + ",\"excerpt_raw\":" + Json(a.excerpt) +
      ",\"cover\":" + Json(a.cover) + ",\"views\":" + std::to_string(a.views) +
      ",\"comnum\":" + std::to_string(a.comnum) +
      ",\"like_count\":0,\"dislike_count\":0,\"collect_count\":0,\"top\":" + Json(a.top) +
      ",\"sortop\":" + Json(a.sortop) + ",\"tags\":" + TagsJson(a) +
      ",\"fields\":[],\"parent_id\":0}}";
  // Counted after the answer is built, so the first read of a new article reports 0 views and the
  // second reports 1.
  ++found->views;
  return {200, Success(json)};
}

ProApi::Answer ProApi::ArticleList(const Params& query) const {
  // Absent values become page 1 and 10 articles, and anything below 1 is raised to 1. For the
  // count this also keeps the page calculation below from dividing by zero.
  const int page = std::max(1, FindField(query, "page") ? IntVal(Value(query, "page")) : 1);
  const int count = std::max(1, FindField(query, "count") ? IntVal(Value(query, "count")) : 10);
  auto sort = FindField(query, "sort_id");
  auto uid = FindField(query, "uid");
  const std::string keyword = AsciiLower(Value(query, "keyword"));
  // Tags are stored with backslashed quotes, so the wanted name gets the same treatment before it
  // is compared.
  const std::string tag_name = AddSlashes(Value(query, "tag"));
  std::vector<const Article*> listed;
  for (const Article& a : articles_) {
    // The filters add up: an article must pass each one that is given. An empty keyword or tag
    // filters nothing, while sort_id and uid apply as soon as the field is present.
    if (!Published(a)) continue;
    if (sort && a.sort_id != IntVal(*sort)) continue;
    if (uid && a.author != IntVal(*uid)) continue;
    if (!keyword.empty() && AsciiLower(a.title).find(keyword) == std::string::npos) continue;
    if (!tag_name.empty()) {
      bool has = false;
      for (int id : a.tag_ids) {
        for (const Tag& t : tags_) has = has || (t.id == id && t.name == tag_name);
      }
      if (!has) continue;
    }
    // Pointers into articles_ hold only because the caller has the lock and nothing here changes
    // the vector.
    listed.push_back(&a);
  }
  // Articles marked top come first, then the newest. Those with equal dates keep the order in
  // which they were stored.
  std::stable_sort(listed.begin(), listed.end(), [](const Article* x, const Article* y) {
    if (x->top != y->top) return x->top == "y";
    return x->date > y->date;
  });
  // Rounds up: 21 articles at 10 a page give (21 + 9) / 10 = 3 pages, and no articles give 0. The
  // wide type keeps a very large count from overflowing the sum.
  const long long total_pages = (static_cast<long long>(listed.size()) + count - 1) / count;
  std::string json = "{\"articles\":[";
  bool first = true;
  // Page 2 with a count of 10 covers indexes 10 to 19. A page past the end gives an empty list,
  // not an error.
  for (size_t i = static_cast<size_t>(page - 1) * count;
       i < listed.size() && i < static_cast<size_t>(page) * count; ++i) {
    const Article& a = *listed[i];
    // The description falls back to the whole content when the article has no excerpt.
    const std::string& raw = a.excerpt.empty() ? a.content : a.excerpt;
    if (!first) json += ",";
    first = false;
    json += "{\"id\":" + std::to_string(a.id) + ",\"title\":" + Json(a.title) +
            ",\"cover\":" + Json(a.cover) +
            ",\"url\":" + Json(Site() + "/?post=" + std::to_string(a.id)) +
            ",\"description\":" + Json(RemoveBracketed(RenderMarkdown(raw))) +
            ",\"description_raw\":" + Json(raw) + ",\"date\":" + Json(Date(a.date)) + "," +
            AuthorJson() + ",\"sort_id\":" + std::to_string(a.sort_id) +
            ",\"sort_name\":" + Json(SortName(a.sort_id)) +
            ",\"views\":" + std::to_string(a.views) + ",\"comnum\":" + std::to_string(a.comnum) +
            ",\"like_count\":0,\"dislike_count\":0,\"collect_count\":0,\"top\":" + Json(a.top) +
            ",\"sortop\":" + Json(a.sortop) + ",\"tags\":" + TagsJson(a) +
            ",\"need_pwd\":\"n\",\"fields\":[],\"parent_id\":0}";
  }
  // With no articles, page is 1 and total_pages is 0, so has_more is false.
  json += "],\"page\":" + std::to_string(page) + ",\"total_pages\":" + std::to_string(total_pages) +
          ",\"has_more\":" + (page < total_pages ? "true" : "false") + "}";
  return {200, Success(json)};
}

// There is no paging here: count only cuts the list to the newest drafts, 10 by default and at
// least 1.
ProApi::Answer ProApi::DraftList(const Params& query) const {
  const int count = std::max(1, FindField(query, "count") ? IntVal(Value(query, "count")) : 10);
  std::vector<const Article*> drafts;
  for (const Article& a : articles_) {
    if (a.draft) drafts.push_back(&a);
  }
  // Drafts are ordered by date alone; the top mark, which moves articles up in ArticleList, has no
  // effect on the order here.
  std::stable_sort(drafts.begin(), drafts.end(),
                   [](const Article* x, const Article* y) { return x->date > y->date; });
  std::string json = "{\"drafts\":[";
  for (size_t i = 0; i < drafts.size() && i < static_cast<size_t>(count); ++i) {
    const Article& a = *drafts[i];
    if (i > 0) json += ",";
    json += "{\"id\":" + std::to_string(a.id) + ",\"title\":" + Json(HtmlEscape(a.title)) +
            ",\"cover\":" + Json(a.cover) + ",\"excerpt\":" + Json(a.excerpt) +
            ",\"date\":" + Json(Date(a.date)) + "," + AuthorJson() +
            ",\"sort_id\":" + std::to_string(a.sort_id) +
            ",\"sort_name\":" + Json(SortName(a.sort_id)) +
            ",\"views\":" + std::to_string(a.views) + ",\"comnum\":" + std::to_string(a.comnum) +
            ",\"like_count\":0,\"dislike_count\":0,\"collect_count\":0,\"top\":" + Json(a.top) +
            ",\"sortop\":" + Json(a.sortop) + ",\"tags\":" + TagsJson(a) +
            ",\"need_pwd\":\"n\",\"fields\":[]}";
  }
  return {200, Success(json + "]}")};
}

// Finds drafts only, so the id of a published article gives the same refusal as an unknown one.
// Reading a draft adds no view, and its content and excerpt are returned as stored, without
// rendering the Markdown.
ProApi::Answer ProApi::DraftDetail(const Params& query) const {
  const int id = IntVal(Value(query, "id"));
  auto found = std::find_if(articles_.begin(), articles_.end(),
                            [&](const Article& a) { return a.id == id && a.draft; });
  if (found == articles_.end()) return {400, Refusal("Article not found")};
  const Article& a = *found;
  std::string json =
      "{\"draft\":{\"title\":" + Json(a.title) + ",\"date\":" + Json(Date(a.date)) +
      ",\"id\":" + std::to_string(a.id) + ",\"sort_id\":" + std::to_string(a.sort_id) +
      ",\"sort_name\":" + Json(SortName(a.sort_id)) + "," + AuthorJson() +
      ",\"content\":" + Json(a.content) + ",\"excerpt\":" + Json(a.excerpt) +
      ",\"cover\":" + Json(a.cover) + ",\"views\":" + std::to_string(a.views) +
      ",\"comnum\":" + std::to_string(a.comnum) +
      ",\"like_count\":0,\"dislike_count\":0,\"collect_count\":0,\"top\":" + Json(a.top) +
      ",\"sortop\":" + Json(a.sortop) + ",\"tags\":" + TagsJson(a) + ",\"fields\":[]}}";
  return {200, Success(json)};
}

}  // namespace ferrowick::demo_blog
