#include "demo-blog/attachments.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <utility>

#include "demo-blog/form_data.h"
#include "demo-blog/pages.h"
#include "demo-blog/pro_text.h"

namespace ferrowick::demo_blog {
namespace {

constexpr char kHtml[] = "text/html; charset=UTF-8";
// PHP's upload_max_filesize (2M) and post_max_size (8M) on the captured blog.
constexpr std::size_t kUploadMaxBytes = 2 * 1024 * 1024;
constexpr std::size_t kPostMaxBytes = 8 * 1024 * 1024;
// The admin setting "允许上传的附件类型" of the captured blog.
const std::vector<std::string> kAllowedTypes = {"rar", "zip", "gif",  "jpg", "jpeg", "png",
                                                "txt", "pdf", "docx", "doc", "xls",  "xlsx"};
// "上传图片生成缩略图": the largest size an image keeps without a thumbnail.
constexpr int kThumbWidth = 420;
constexpr int kThumbHeight = 460;

// The list page around its items: the heading's count goes between the first
// two texts, the items between the second and the third.
constexpr char kListHead[] =
    R"html(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd">
<html xmlns="http://www.w3.org/1999/xhtml"  dir="ltr" lang="zh-CN">
<head>
<meta http-equiv="Content-Type" content="text/html; charset=UTF-8" />
<title>upload</title>
<link href="./views/css/css-att.css?v=6.0.0" type=text/css rel=stylesheet>
<script type="text/javascript" src="./views/js/common.js?v=6.0.0"></script>
</head>
<script>
function showupload(multi){
	var as_logid = parent.document.getElementById('as_logid').value
	window.location.href="attachment.php?action=selectFile&logid="+as_logid+"&multi="+multi;	
}
function showattlib(){
	var as_logid = parent.document.getElementById('as_logid').value
	window.location.href="attachment.php?action=attlib&logid="+as_logid;	
}
</script>
<body>
<div id="media-upload-header">
	<span><a href="javascript:showupload(0);">上传附件</a></span>
	<span><a href="javascript:showupload(1);">批量上传</a></span>
	<span id="curtab"><a href="javascript:showattlib();">)html";
constexpr char kListMiddle[] = R"html(</a></span>
</div>
<div id="media-upload-body">
)html";
constexpr char kListTail[] = R"html(</div>
</body>
</html>
)html";

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool IsImageExtension(const std::string& extension) {
  return extension == "gif" || extension == "jpg" || extension == "jpeg" || extension == "png";
}

std::string MimeTypeFor(const std::string& extension) {
  if (extension == "txt") return "text/plain";
  return ContentTypeForExtension(extension);
}

// "YYYYMM" of a Unix time, in UTC as the blog names its folders.
std::string UtcMonth(long long time) {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm parts{};
  gmtime_r(&t, &parts);
  char buffer[8];
  std::strftime(buffer, sizeof buffer, "%Y%m", &parts);
  return buffer;
}

void Refuse(httplib::Response& res, const std::string& message) {
  res.status = 200;
  res.set_content(MessagePage(message), kHtml);
}

}  // namespace

Attachments::Attachments(std::function<std::string()> site, std::function<long long()> clock)
    : site_(std::move(site)), clock_(std::move(clock)) {}

void Attachments::Upload(bool multi, long long logid, const std::string& body,
                         const std::string& content_type, httplib::Response& res) {
  const std::string back = "attachment.php?action=attlib&logid=" + std::to_string(logid);
  auto success = [&] {
    if (multi) {
      res.status = 200;
      res.set_content("", kHtml);
    } else {
      res.status = 302;
      res.set_header("Location", back);
      res.set_content("", kHtml);
    }
  };
  // Any refusal of the batch upload is a bare 404.
  auto refuse = [&](const std::string& message) {
    if (multi) {
      res.status = 404;
      res.set_content("", kHtml);
    } else {
      Refuse(res, message);
    }
  };
  {
    std::lock_guard lock(mutex_);
    bodies_.push_back(body);
  }
  // Over the request limit the runtime drops the body: the blog sees no file.
  if (body.size() > kPostMaxBytes) return success();
  std::vector<FormPart> parts;
  if (content_type.rfind("multipart/form-data", 0) == 0) {
    parts = ParseMultipartParts(body, MultipartBoundary(content_type)).value_or(parts);
  }
  std::vector<const FormPart*> files;
  for (const FormPart& part : parts) {
    if (!part.has_filename) continue;
    if (!multi && part.name == "attach") {
      // The upload action takes its field as a list: a single file is an error.
      res.status = 500;
      res.set_content("", kHtml);
      return;
    }
    if (part.name == (multi ? "attach" : "attach[]")) files.push_back(&part);
  }
  for (const FormPart* file : files) {
    const std::size_t dot = file->filename.rfind('.');
    const std::string extension =
        dot == std::string::npos ? std::string() : Lower(file->filename.substr(dot + 1));
    if (std::find(kAllowedTypes.begin(), kAllowedTypes.end(), extension) == kAllowedTypes.end()) {
      return refuse("错误的文件类型");
    }
    if (file->value.size() > kUploadMaxBytes) return refuse("文件大小超过系统2M限制");
    const FileFacts facts = SniffFile(file->value);
    if (IsImageExtension(extension) && facts.width == 0) {
      // The blog sizes every image for its thumbnail and fails on one it cannot read.
      res.status = 500;
      res.set_content("", kHtml);
      return;
    }
    const long long now = clock_();
    const std::string name =
        Md5Hex(file->filename).substr(0, 4) + std::to_string(now) + "." + extension;
    Attachment stored{.blogid = logid,
                      .filename = file->filename,
                      .path = "content/uploadfile/" + UtcMonth(now) + "/" + name,
                      .mime_type = MimeTypeFor(extension),
                      .bytes = file->value,
                      .width = IsImageExtension(extension) ? facts.width : 0,
                      .height = IsImageExtension(extension) ? facts.height : 0};
    if (stored.width > kThumbWidth || stored.height > kThumbHeight) {
      const double scale =
          std::min(double(kThumbWidth) / stored.width, double(kThumbHeight) / stored.height);
      stored.thumbnail = true;
      stored.thumb_width = static_cast<int>(stored.width * scale);
      stored.thumb_height = static_cast<int>(stored.height * scale);
    }
    if (logid < 0) {
      // The blog's column is unsigned: the row is refused, the file it
      // already moved into place stays on disk.
      {
        std::lock_guard lock(mutex_);
        orphans_.push_back(stored);
      }
      return Refuse(res,
                    "SQL语句执行错误: INSERT INTO emlog_attachment (blogid, filename, filesize, "
                    "filepath, addtime, width, height, mimetype, thumfor) VALUES ('" +
                        std::to_string(logid) + "','" + AddSlashes(stored.filename) + "','" +
                        std::to_string(stored.bytes.size()) + "','../" + stored.path + "','" +
                        std::to_string(now) + "','" + std::to_string(stored.width) + "','" +
                        std::to_string(stored.height) + "','" + stored.mime_type +
                        "', 0)<br />Out of range value for column 'blogid' at row 1");
    }
    std::lock_guard lock(mutex_);
    stored.aid = next_aid_++;
    if (stored.thumbnail) ++next_aid_;  // the thumbnail's own row
    // A file of the same stored name replaces the one on disk; both rows stay.
    for (Attachment& earlier : stored_) {
      if (earlier.path == stored.path) earlier.bytes = stored.bytes;
    }
    stored_.push_back(std::move(stored));
  }
  success();
}

void Attachments::List(long long logid, const std::string& token,
                       const std::string& token_cookie_name,
                       const std::function<std::string()>& new_token,
                       httplib::Response& res) const {
  std::vector<Attachment> items;
  {
    std::lock_guard lock(mutex_);
    for (const Attachment& a : stored_) {
      if (a.blogid == logid) items.push_back(a);
    }
  }
  const std::string site = site_();
  std::string page = kListHead;
  page += "附件库（" + std::to_string(items.size()) + "）";
  page += kListMiddle;
  for (const Attachment& a : items) {
    std::string item_token = token;
    if (item_token.empty()) {
      item_token = new_token();
      res.set_header("Set-Cookie", token_cookie_name + "=" + item_token + "; path=/");
    }
    const std::string url = site + "/" + a.path;
    const std::string name = HtmlEscape(a.filename);
    const bool image = a.width > 0;
    page += "\t<li id=\"attlist\"><a href=\"" + url + "\" target=\"_blank\" title=\"" + name +
            "\"><img src=\"" + (image ? "../" + a.path : std::string("./views/images/fnone.gif")) +
            "\" width=\"90\" height=\"90\" border=\"0\" align=\"absmiddle\"/></a>\n\t\t<br />\n\t";
    page += image ? std::to_string(a.width) + "x" + std::to_string(a.height)
                  : a.filename.substr(0, 6) + "...";
    page += "\t\t<br /><a href=\"javascript: em_confirm(" + std::to_string(a.aid) +
            ", 'attachment', '" + item_token + "');\">删除</a> ";
    if (image) {
      page += "<a href=\"javascript: parent.addattach_img('" + url + "', '" + url + "'," +
              std::to_string(a.aid) + ", '" + std::to_string(a.width) + "', '" +
              std::to_string(a.height) + "', '" + name + "');\" title=\"插入原图\">原图</a>";
      if (a.thumbnail) {
        const std::size_t slash = url.rfind('/');
        const std::string thumb = url.substr(0, slash + 1) + "thum-" + url.substr(slash + 1);
        page += " <a href=\"javascript: parent.addattach_img('" + url + "', '" + thumb + "'," +
                std::to_string(a.aid) + ", '" + std::to_string(a.thumb_width) + "', '" +
                std::to_string(a.thumb_height) + "', '" + name +
                "');\" title=\"插入缩略图\">缩略图</a>";
      }
    } else {
      page += "<a href=\"javascript: parent.addattach_file('" + url + "', '" + name + "', " +
              std::to_string(a.aid) + ");\">插入 </a>";
    }
    page += "</li>\n";
  }
  page += kListTail;
  res.status = 200;
  res.set_content(page, kHtml);
}

bool Attachments::Serve(const std::string& path, httplib::Response& res) const {
  std::lock_guard lock(mutex_);
  for (const std::vector<Attachment>* files : {&stored_, &orphans_}) {
    for (auto a = files->rbegin(); a != files->rend(); ++a) {
      if ("/" + a->path != path) continue;
      res.set_content(a->bytes, a->mime_type);
      return true;
    }
  }
  return false;
}

std::vector<Attachment> Attachments::Stored() const {
  std::lock_guard lock(mutex_);
  return stored_;
}

std::vector<std::string> Attachments::UploadBodies() const {
  std::lock_guard lock(mutex_);
  return bodies_;
}

}  // namespace ferrowick::demo_blog
