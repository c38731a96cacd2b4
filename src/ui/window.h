// What the core sees of the main window: fields to read and write, the
// category box, the status label, the two tables, the activity log and a
// message box. Every call is one whole operation; the Qt window carries calls
// from other threads to the window's thread. Texts are Text (GB18030); form
// names are the controls' object names, in UTF-8 as the source spells them.
#pragma once

#include <optional>
#include <string_view>

#include "text/text.h"
#include "ui/article.h"
#include "ui/run_observer.h"

namespace ferrowick::ui {

// Form names of the fields the core reads and writes.
inline constexpr std::string_view kFieldAccount = "编辑框_账号";
inline constexpr std::string_view kFieldPassword = "编辑框_密码";
inline constexpr std::string_view kFieldSite = "编辑框_网址";
// Form names of the rule controls as the rules table (scrape/rule_table.h)
// names them, for driving a window by hand as an operator does (the tests)
// and for the posting's option boxes, which it still reads from the window.
// The core's scrape takes its rules as a value and reads none of them.
inline constexpr std::string_view kFieldThreadCount = "编辑框_线程数";
inline constexpr std::string_view kFieldTarget = "编辑框_采集目标";
inline constexpr std::string_view kFieldPageCount = "编辑框_页数";
inline constexpr std::string_view kFieldLinkPrefix = "编辑框_补齐链接";
inline constexpr std::string_view kFieldContentBefore = "编辑框_文章内容前";
inline constexpr std::string_view kFieldContentAfter = "编辑框_文章内容后";
inline constexpr std::string_view kFieldImagePath = "编辑框_图片替换";
inline constexpr std::string_view kFieldImageReplacement = "编辑框_替换内容";
inline constexpr std::string_view kFieldTitleBefore = "编辑框_标题前";
inline constexpr std::string_view kFieldTitleAfter = "编辑框_标题后";

// Check boxes; each is off when the window opens.
inline constexpr std::string_view kCheckNewArticlesOnly = "选择框_只采集新文章";
inline constexpr std::string_view kCheckSkipPosted = "选择框_跳过已发布";
inline constexpr std::string_view kCheckDrafts = "选择框_存为草稿";
inline constexpr std::string_view kCheckUploadImages = "选择框_图片上传到博客";

// Form name of the choice box of the blog kind 博客类型 (see ui/blog_kind.h).
inline constexpr std::string_view kChoiceBlogKind = "组合框_博客类型";

// The two report tables. Rows and columns count from 0.
enum class Table {
  kResults,  // 超级列表框1: "ID", "标题", "内容", "状态"
  kLinks,    // 超级列表框2: "ID", "链接"
};

// The Results column the posting run fills with each row's outcome.
inline constexpr int kResultsStatusColumn = 3;

// The account and the password (for emlog pro, its API key) typed for the
// blog, as a login or an emlog pro posting run takes them when it starts.
// Whoever takes them wipes the secret once done with it.
struct TypedCredentials {
  text::Text account;
  text::Text secret;
};

class Window {
 public:
  virtual ~Window() = default;

  // The credentials typed for the blog now: by default the texts of
  // 编辑框_账号 and 编辑框_密码, the fields the operator types them into.
  virtual TypedCredentials Credentials();

  // Current text of the edit box `form_name`; empty for an unknown name.
  virtual text::Text FieldText(std::string_view form_name) = 0;
  virtual void SetFieldText(std::string_view form_name, const text::Text& text) = 0;

  // Whether check box `form_name` is ticked; false for an unknown name.
  virtual bool IsChecked(std::string_view form_name) = 0;
  virtual void SetChecked(std::string_view form_name, bool checked) = 0;

  // Index (from 0) of the item selected in choice box `form_name`; -1 when
  // none is selected or the name is unknown.
  virtual int ChoiceIndex(std::string_view form_name) = 0;
  // Selects item `index` of choice box `form_name`; an index outside its
  // items or an unknown name changes nothing.
  virtual void SetChoiceIndex(std::string_view form_name, int index) = 0;

  // Text of the item selected in 组合框1; nullopt when nothing is selected.
  virtual std::optional<text::Text> SelectedCategory() = 0;
  // Appends an item to 组合框1 without changing the selection.
  virtual void AddCategory(const text::Text& item) = 0;
  // Selects the item of 组合框1 whose text is `item`; false, and the
  // selection as it was, when the box does not list it.
  virtual bool SelectListedCategory(const text::Text& /*item*/) { return false; }

  // Makes 标签_状态 visible / sets its caption.
  virtual void ShowStatusLabel() = 0;
  virtual void SetStatusText(const text::Text& caption) = 0;

  // Appends an empty row at the end of `table` and returns its number.
  virtual int AppendRow(Table table) = 0;
  virtual void SetCell(Table table, int row, int column, const text::Text& text) = 0;
  // Empty for a cell that does not exist.
  virtual text::Text Cell(Table table, int row, int column) = 0;
  virtual int RowCount(Table table) = 0;
  virtual void ScrollToRow(Table table, int row) = 0;

  // The Results rows as records (ui/results_store.h): fills Results row
  // `row` with `article` in one operation (its four cells among its fields),
  // reads a row's record back (nullopt for a row that does not exist), and
  // sets a row's post status, its 状态 cell.
  virtual void SetArticle(int row, const Article& article) = 0;
  virtual std::optional<Article> ArticleAt(int row) = 0;
  virtual void SetPostStatus(int row, const text::Text& status) = 0;

  // Puts the caret at the end of 编辑框_日志, inserts `text` there and lets the
  // view follow the end.
  virtual void AppendLogText(const text::Text& text) = 0;
  // The whole text of 编辑框_日志.
  virtual text::Text LogText() = 0;

  // A modal message box with an OK button; returns once it is dismissed.
  virtual void MessageBox(const text::Text& message, const text::Text& caption) = 0;

  // The progress of the job running: `done` of `total` (articles cut of the
  // links found, posts sent of the rows); a total of 0 hides it. From any
  // thread; returns at once, never waiting for the window. A front end that
  // shows no progress leaves it as it is.
  virtual void SetProgress(int /*done*/, int /*total*/) {}
  // A short note shown with the progress (the wait between two posts:
  // "等待 3 秒"); empty: none. From any thread; returns at once.
  virtual void SetProgressNote(const text::Text& /*note*/) {}

  // Where the core reports what its runs do (the activity log's lines and the
  // progress come from these events). From any thread.
  virtual RunObserver& Events() = 0;
};

}  // namespace ferrowick::ui
