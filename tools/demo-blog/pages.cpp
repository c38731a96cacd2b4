/*
 * Builds the text of the demo blog's answers: the login form, the admin start page, the write
 * page, the message page, and a list of posts as HTML or JSON. Most pages are fixed templates
 * completed by Fill, and smaller pieces such as the login alert or the category options are built
 * first and passed in as values. The admin pages join one shared head to a body that closes the
 * elements the head left open. The two post lists are put together piece by piece instead. No
 * state is kept between calls. Blog names, category names and post texts are escaped here, while
 * the site address, messages, post date and token go in as given, so callers must pass them ready
 * for HTML.
 */
#include "demo-blog/pages.h"

#include <initializer_list>
#include <utility>

#include "demo-blog/form_data.h"

namespace ferrowick::demo_blog {
namespace {

// The markup below is the blog's own, byte for byte; "%%NAME%%" marks where
// a value goes.

const char kLoginPage[] = R"html(<!DOCTYPE html>
<html>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8" />
<meta name="viewport" content="width=device-width, initial-scale=1.0">
<link rel="stylesheet" href="./views/css/css-login.css?v=6.0.0" type="text/css" media="screen" />
<link href="%%SITE%%/admin/views/css/bootstrap.min.css" rel="stylesheet" type="text/css" />
<script src="%%SITE%%/include/lib/js/jquery/jquery-1.11.0.js?v=6.0.0"></script>
<script src="%%SITE%%/admin/views/js/bootstrap.min.js" type="text/javascript"></script>
<script type="text/javascript" src="./views/js/common.js?v=6.0.0"></script>
<title>登录</title>
</head>
<body>
<div id="main" class="container">
	<form name="f" method="post" action="./index.php?action=login" class="form-horizontal">
	<br>
		<div class="form-group">
			<label class="col-sm-2 control-label"></label>
			<div class="col-sm-10">
%%ALERT%%						</div>
		</div>
		<div class="form-group">
			<label for="user" class="col-sm-2 control-label"></label>
			<div class="col-sm-10">
				<input type="text" name="user" class="form-control" id="user" placeholder="用户名" required="required">
			</div>
		</div>
		<div class="form-group">
			<label for="pw" class="col-sm-2 control-label"></label>
			<div class="col-sm-10">
				<input type="password" name="pw" class="form-control" id="pw" placeholder="密码" required="required">
			</div>
		</div>
				<div class="form-group">
	    <div class="col-sm-offset-2 col-sm-10">
	      <div class="checkbox">
	        <label>
	          <input type="checkbox" name="ispersis">记住我
	        </label>
	      </div>
	    </div>
	  </div>
		<div class="form-group">
			<div class="col-sm-offset-2 col-sm-10">
				<button type="submit" id="login" class="btn btn-lg btn-success">登录</button>
			</div>
		</div>
	</form>
	<div class="login-ext"></div>
	<div id="small-buttons">
		<a href="../" class="btn btn-link btn-xs" role="button">返回首页</a>
	</div>
</div>

<script>focusEle('user');</script>
</body>
</html>
)html";

// Filled on its own and then placed at the ALERT marker of the login page. It brings its own
// indentation and final line end, because that marker stands at the very start of a line: with no
// alert, the line holds just the closing div.
const char kLoginAlert[] =
    R"html(							<div class="alert alert-danger alert-dismissible" role="alert">
				  <button type="button" class="close" data-dismiss="alert" aria-label="Close"><span aria-hidden="true">&times;</span></button>
				  %%MESSAGE%%				</div>
)html";

// Opens the body, the wrapper div and the page-wrapper div and leaves all three open, so a body
// template must follow that closes them. BLOG_NAME occurs twice, in the title and in the
// navigation bar, and Fill replaces both. As in the other templates, everything between the raw
// string's delimiters is sent to the browser, so C++ comments have to stay outside it.
const char kAdminHead[] = R"html(<!DOCTYPE html>
<html>
    <head>
        <meta charset="utf-8">
        <meta http-equiv="X-UA-Compatible" content="IE=edge">
        <meta name="viewport" content="width=device-width, initial-scale=1">
        <meta name="description" content="">
        <meta name="author" content="">
        <title>管理中心 - %%BLOG_NAME%%</title>
        <link href="./views/css/cssreset-min.css" rel="stylesheet">
        <link href="./views/css/bootstrap.min.css" rel="stylesheet">
        <link href="./views/css/font-awesome-4.2.0/css/font-awesome.min.css" rel="stylesheet" type="text/css">
        <link href="./views/css/css-main.css?v=6.0.0" type=text/css rel=stylesheet>
        <script src="../include/lib/js/jquery/jquery-1.11.0.js?v=6.0.0"></script>
        <script src="../include/lib/js/jquery/plugin-cookie.js?v=6.0.0"></script>
        <script src="./views/js/bootstrap.min.js"></script>
        <script src="./views/js/common.js?v=6.0.0"></script>
            </head>
    <body>
        <div id="wrapper">
            <nav class="navbar navbar-default navbar-static-top" role="navigation" style="margin-bottom: 0">
                <div class="navbar-header">
                    <button type="button" class="navbar-toggle" data-toggle="collapse" data-target=".navbar-collapse">
                        <span class="sr-only">Toggle navigation</span>
                        <span class="icon-bar"></span>
                        <span class="icon-bar"></span>
                        <span class="icon-bar"></span>
                    </button>
                    <a class="navbar-brand" href="../" target="_blank" title="在新窗口浏站点">
                        %%BLOG_NAME%%                    </a>
                </div>
                <ul class="nav navbar-top-links navbar-right">
                    <li><a href="./" title="后台首页"><i class="fa fa-home fa-fw"></i></a></li>
                    <li><a href="./configure.php" title="设置"><i class="fa fa-wrench fa-fw"></i></a></li>
                    <li><a href="./?action=logout" title="退出"><i class="fa fa-power-off fa-fw"></i></a></li>
                </ul>

                <div class="navbar-default sidebar" role="navigation">
                    <div class="sidebar-nav navbar-collapse">
                        <ul class="nav" id="side-menu">
                            <li class="sidebar-avatar">
                                <div>
                                    <a href="./blogger.php">
                                        <img src="./views/images/avatar.jpg" />
                                    </a>
                                </div>
                            </li>
                            <li><a href="write_log.php" id="menu_wt"><i class="fa fa-edit fa-fw"></i> 写文章</a></li>
                            <li><a href="admin_log.php" id="menu_log"><i class="fa fa-list-alt fa-fw"></i> 文章</a></li>
                                                        <li><a href="tag.php" id="menu_tag"><i class="fa fa-tags fa-fw"></i> 标签</a></li>
                            <li><a href="sort.php" id="menu_sort"><i class="fa fa-flag fa-fw"></i> 分类</a></li>
                                                        <li><a href="comment.php" id="menu_cm"><i class="fa fa-comments fa-fw"></i> 评论
                                                                        </a></li>
                                                        <li><a href="page.php" id="menu_page"><i class="fa fa-file-o fa-fw"></i> 页面</a></li>
                            <li><a href="link.php" id="menu_link"><i class="fa fa-link fa-fw"></i> 友链</a></li>
                            <li id="menu_category_view" class="">
                                <a href="#"><i class="fa fa-eye fa-fw"></i> 外观<span class="fa arrow"></span></a>
                                <ul class="nav nav-second-level collapse" id="menu_view">
                                    <li><a href="widgets.php" id="menu_widget"><i class="fa fa-columns fa-fw"></i> 侧边栏</a></li>
                                    <li><a href="navbar.php" id="menu_navi"><i class="fa fa-bars fa-fw"></i> 导航</a></li>
                                    <li><a href="template.php" id="menu_tpl"><i class="fa fa-eye fa-fw"></i> 模板</a></li>
                                </ul>
                            </li>
                            <li id="menu_category_sys" class="">
                                <a href="#"><i class="fa fa-cog fa-fw"></i> 系统<span class="fa arrow"></span></a>
                                <ul class="nav nav-second-level collapse" id="menu_sys">
                                    <li><a href="./configure.php" id="menu_setting"><i class="fa fa-wrench fa-fw"></i> 设置</a></li>
                                    <li><a href="user.php" id="menu_user"><i class="fa fa-user fa-fw"></i> 用户</a></li>
                                    <li><a href="data.php" id="menu_data"><i class="fa fa-database fa-fw"></i> 数据</a></li>
                                    <li><a href="plugin.php" id="menu_plug"><i class="fa fa-plug fa-fw"></i> 插件</a></li>
                                    <li><a href="store.php" id="menu_store"><i class="fa fa-shopping-cart fa-fw"></i> 应用</a></li>
                                </ul>
                            </li>
                                                                                </ul>
                    </div>
                </div>
            </nav>
            <div id="page-wrapper">
)html";

// Follows kAdminHead and ends by closing its two divs, the body and the document. The form is sent
// as multipart/form-data, so its fields arrive as the parts of a multipart body and not as a
// urlencoded one. The SORT_OPTIONS marker starts its line and is followed directly by the closing
// select tag, so WritePage has to supply the spaces before that tag too. The single percent signs
// in the widths are no markers, since Fill looks for two in a row.
const char kWriteBody[] =
    R"html(<script charset="utf-8" src="./editor/kindeditor.js?v=6.0.0"></script>
<script charset="utf-8" src="./editor/lang/zh_CN.js?v=6.0.0"></script>

<form action="save_log.php?action=add" method="post" enctype="multipart/form-data" id="addlog" name="addlog">
<!--文章内容-->
<div class="col-lg-8">
    <div class="containertitle">
        <b>写文章</b><span id="msg_2"></span>
    </div>
    <div id="msg"></div>
        <div id="post" class="form-group">
            <div>
                <input type="text" name="title" id="title" value="" class="form-control" placeholder="文章标题" />
            </div>
            <div id="post_bar">
                <div class="show_advset">
                    <span onclick="displayToggle('FrameUpload', 0);autosave(1);">上传插入<i class="fa fa-caret-right fa-fw"></i></span>
                                        <span id="asmsg"></span>
                    <input type="hidden" name="as_logid" id="as_logid" value="-1">
                </div>
                <div id="FrameUpload" style="display: none;">
                    <iframe width="100%" height="330" frameborder="0" src="attachment.php?action=selectFile"></iframe>
                </div>
            </div>
            <div>
                <textarea id="content" name="content" style="width:100%; height:460px;"></textarea>
            </div>
            <div class="show_advset" onclick="displayToggle('advset', 1);">高级选项<i class="fa fa-caret-right fa-fw"></i></div>
            <div id="advset">
                <div>文章摘要：</div>
                <div><textarea id="excerpt" name="excerpt" style="width:100%; height:260px;"></textarea></div>
            </div>
        </div>
    <div class=line></div>
</div>

<!--文章侧边栏-->
<div class="col-lg-4 container-side">
    <div class="panel panel-default">
        <div class="panel-heading">设置项</div>
        <div class="panel-body">
            <div class="form-group">
            <select name="sort" id="sort" class="form-control">
                    <option value="-1">选择分类...</option>
%%SORT_OPTIONS%%</select>
            </div>
            
            <div class="form-group">
            <label>标签：</label>
            <input name="tag" id="tag" class="form-control" value="" placeholder="文章标签，使用逗号分隔" />
            <span style="color:#2A9DDB;cursor:pointer;margin-right: 40px;"><a href="javascript:displayToggle('tagbox', 0);">已有标签+</a></span>
            <div id="tagbox" style="display: none;">
                还没有设置过标签！            </div>
            </div>

            <div class="form-group">
            <label>发布时间：</label>
            <input maxlength="200" name="postdate" id="postdate" value="%%POSTDATE%%" class="form-control" />
            </div>
            
            <div class="form-group">
                <label>链接别名：</label>
                <input name="alias" id="alias" class="form-control" value="" />
            </div>
            
            <div class="form-group">
                <label>访问密码：</label>
                <input type="text" name="password" id="password" class="form-control" value="" />
            </div>
            
            <div class="form-group">
            <input type="checkbox" value="y" name="top" id="top"  />
            <label for="top">首页置顶</label>
            <input type="checkbox" value="y" name="sortop" id="sortop"  />
            <label for="sortop">分类置顶</label>
            <input type="checkbox" value="y" name="allow_remark" id="allow_remark" checked="checked"  />
            <label for="allow_remark">允许评论</label>
            </div>
        </div>
    </div>

    <div id="post_button">
        <input name="token" id="token" value="%%TOKEN%%" type="hidden" />
        <input type="hidden" name="ishide" id="ishide" value="" />
        <input type="hidden" name="gid" value=-1 />
        <input type="hidden" name="author" id="author" value=1 />

                <input type="submit" value="发布文章" onclick="return checkform();" class="btn btn-primary" />
        <input type="button" name="savedf" id="savedf" value="保存草稿" onclick="autosave(2);" class="btn btn-success" />
                
    </div>
</div>
</form>
<script>
    loadEditor('content');
    loadEditor('excerpt');
    $("#menu_wt").addClass('active');
    $("#advset").css('display', $.cookie('em_advset') ? $.cookie('em_advset') : '');
    $("#alias").keyup(function () {
        checkalias();
    });
    setTimeout("autosave(0)", 60000);
    $("#menu_wt").addClass('active');
</script>
<div id="footer"></div>
</div>
</div>
</body>
</html>
)html";

// A complete document that needs no head from another template. Unlike the other page templates it
// has no line end after the closing html tag. The message lands inside a paragraph, followed by a
// link that goes back one page in the browser's history.
const char kMessagePage[] =
    R"html(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd">
<html xmlns="http://www.w3.org/1999/xhtml" lang="zh-CN">
<head><meta http-equiv="Content-Type" content="text/html; charset=utf-8" />
<title>提示信息</title>
<style type="text/css">
<!--
body {
    background-color:#F7F7F7;
    font-family: Arial;
    font-size: 12px;
    line-height:150%;
}
.main {
    background-color:#FFFFFF;
    font-size: 12px;
    color: #666666;
    width:650px;
    margin:60px auto 0px;
    border-radius: 10px;
    padding:30px 10px;
    list-style:none;
    border:#DFDFDF 1px solid;
}
.main p {
    line-height: 18px;
    margin: 5px 20px;
}
-->
</style>
</head>
<body>
<div class="main">
<p>%%MESSAGE%%</p><p><a href="javascript:history.back(-1);">&laquo;点击返回</a></p></div>
</body>
</html>)html";

// The other body that can follow kAdminHead, closing the same open elements as kWriteBody. Only
// the number of posts is filled in; the comment count is a fixed 0.
const char kAdminStartBody[] = R"html(<div class="row">
    <div class="col-lg-12">
        <h1 class="page-header">管理中心</h1>
    </div>
</div>
<div class="panel panel-default">
    <div class="panel-heading">站点信息</div>
    <div class="panel-body">
        <ul>
            <li>有<b>%%POST_COUNT%%</b>篇文章，<b>0</b>条评论</li>
            <li>emlog 6.0.0</li>
        </ul>
    </div>
</div>
<script>
    $("#menu_home").addClass('active');
</script>
<div id="footer"></div>
</div>
</div>
</body>
</html>
)html";

// `pattern` with each "%%KEY%%" replaced by the value of KEY, in one pass:
// a value is never searched for keys itself.
std::string Fill(std::string_view pattern,
                 std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  std::string out;
  // The 256 extra bytes are only a guess at the length of the values, to save reallocations.
  // Longer values simply make the string grow.
  out.reserve(pattern.size() + 256);
  size_t pos = 0;
  while (pos < pattern.size()) {
    size_t open = pattern.find("%%", pos);
    // Without another opening or closing pair there can be no further marker, so the loop ends and
    // the append after it copies the rest unchanged.
    if (open == std::string_view::npos) break;
    size_t close = pattern.find("%%", open + 2);
    if (close == std::string_view::npos) break;
    // For "a%%X%%b" with pos at 0, `open` is 1 and `close` is 4, so the key is the 4 - 1 - 2 = 1
    // character "X". Its value is written after the "a", and pos moves to 6, the "b".
    std::string_view key = pattern.substr(open + 2, close - open - 2);
    // A pointer tells an unknown key from a known key with an empty value. The login page needs
    // the difference: an empty ALERT must vanish from the page, while an unknown marker stays as
    // it is. The pointer refers into the caller's list, which lives until the call ends.
    const std::string_view* value = nullptr;
    for (const auto& pair : values) {
      // The search does not stop at a match, so the last of two entries with the same key would
      // win.
      if (pair.first == key) value = &pair.second;
    }
    if (value == nullptr) {
      // Copies the text up to and including the opening "%%" and goes on right behind it, not
      // behind the closing pair, since that pair may open a real marker. In "50%% off %%X%%" the
      // first key found is " off ", which is unknown; "50%%" is copied, and the next round starts
      // at index 4 and finds X.
      out.append(pattern.substr(pos, open + 2 - pos));
      pos = open + 2;
      continue;
    }
    out.append(pattern.substr(pos, open - pos));
    out.append(*value);
    pos = close + 2;
  }
  // Copies what follows the last marker, or the whole pattern when it has none. When pos has
  // reached the end this adds an empty piece, which substr allows at exactly that position.
  out.append(pattern.substr(pos));
  return out;
}

}  // namespace

// An empty message means a plain login form without an alert box. Any other message is placed as
// markup, not escaped.
std::string LoginPage(std::string_view site, std::string_view message) {
  std::string alert;
  if (!message.empty()) alert = Fill(kLoginAlert, {{"MESSAGE", message}});
  // The finished alert goes in as a value and is not scanned again, so a message that happens to
  // contain "%%SITE%%" shows those characters and not the address. Filling the page first and the
  // alert afterwards would lose that.
  return Fill(kLoginPage, {{"SITE", site}, {"ALERT", alert}});
}

std::string AdminStartPage(std::string_view blog_name, int post_count) {
  std::string count = std::to_string(post_count);
  // Escaped once for both places in the head, since a name such as "A & B" must become "A &amp; B"
  // in the title as well as in the navigation bar.
  std::string name = HtmlEscape(blog_name);
  return Fill(kAdminHead, {{"BLOG_NAME", name}}) + Fill(kAdminStartBody, {{"POST_COUNT", count}});
}

// Shows the categories in the order given, behind the template's own "-1" entry. Repeated ids are
// not merged. The post date and token are placed inside double-quoted value attributes without
// escaping, so neither may contain a double quote.
std::string WritePage(std::string_view blog_name, const std::vector<Category>& categories,
                      std::string_view postdate, std::string_view token) {
  // The options as the blog's template lays them out.
  std::string options;
  // Indents the first option only; the later ones get 48 spaces in the loop. The exact counts
  // matter only for matching the blog's output byte for byte, as a browser ignores these spaces.
  if (!categories.empty()) options += std::string(44, ' ');
  for (size_t i = 0; i < categories.size(); ++i) {
    if (i > 0) options += std::string(48, ' ');
    // The id is what the form sends back in its sort field, and the name is only shown. A category
    // 3 named "Life & Travel" gives an option with value 3 and the text "Life &amp; Travel".
    options += "<option value=\"" + std::to_string(categories[i].id) + "\" >" +
               HtmlEscape(categories[i].name) + "</option>\n";
  }
  // These spaces stand before the closing select tag, not before an option. With two categories
  // the text is 44 spaces, an option line, 48 spaces, an option line and 36 spaces; with none it
  // is just 32 spaces.
  options += std::string(categories.empty() ? 32 : 36, ' ');
  std::string name = HtmlEscape(blog_name);
  return Fill(kAdminHead, {{"BLOG_NAME", name}}) +
         Fill(kWriteBody, {{"SORT_OPTIONS", options}, {"POSTDATE", postdate}, {"TOKEN", token}});
}

// The argument is markup, so a caller may pass tags or links, and must escape any text from a
// request before putting it in.
std::string MessagePage(std::string_view html) { return Fill(kMessagePage, {{"MESSAGE", html}}); }

// Uses a small page of its own and none of the blog's templates. Posts appear in the order of the
// vector, and an empty vector gives a page that says "0 posts". The count includes drafts, because
// nothing is filtered out.
std::string PostsPage(std::string_view blog_name, const std::vector<Post>& posts) {
  std::string name = HtmlEscape(blog_name);
  std::string page = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\" />\n<title>" + name +
                     "</title>\n</head>\n<body>\n<h1>" + name + "</h1>\n<p>" +
                     std::to_string(posts.size()) + " posts</p>\n";
  for (const Post& post : posts) {
    // Each post gets an element id made from its own id, such as "post-7", so a single post can be
    // found in the page. The content is escaped inside a pre element, so the HTML of a post is
    // shown as source with its line breaks and is not rendered. A draft is told apart only by ",
    // draft" at the end of the meta line.
    page += "<div class=\"post\" id=\"post-" + std::to_string(post.id) + "\">\n<h2>" +
            HtmlEscape(post.title) + "</h2>\n<p class=\"meta\">category " +
            std::to_string(post.sort) + ", " + HtmlEscape(post.postdate) +
            (post.draft ? ", draft" : "") + "</p>\n<pre class=\"content\">" +
            HtmlEscape(post.content) + "</pre>\n</div>\n";
  }
  page += "</body>\n</html>\n";
  return page;
}

// Gives the same posts in the same order as PostsPage, as a JSON array with one object per line.
// Texts are escaped for JSON only, so a reader gets a title or content back without HTML entities.
std::string PostsJson(const std::vector<Post>& posts) {
  std::string json = "[";
  for (size_t i = 0; i < posts.size(); ++i) {
    const Post& post = posts[i];
    // The comma is written before every object but the first, so none is left after the last,
    // which JSON would not allow.
    if (i > 0) json += ",";
    // JsonString brings its own quotes, so none are added around the texts here. The ids and the
    // draft flag are written bare and are read back as numbers and a boolean. The "category"
    // member holds the number of the category, not its name.
    json += "\n  {\"id\": " + std::to_string(post.id) + ", \"title\": " + JsonString(post.title) +
            ", \"category\": " + std::to_string(post.sort) +
            ", \"postdate\": " + JsonString(post.postdate) +
            ", \"content\": " + JsonString(post.content) +
            ", \"draft\": " + (post.draft ? "true" : "false") + "}";
  }
  // The objects end without a line break, so the closing bracket brings one along. An empty list
  // skips it and gives "[]" on a single line.
  json += posts.empty() ? "]\n" : "\n]\n";
  return json;
}

}  // namespace ferrowick::demo_blog
