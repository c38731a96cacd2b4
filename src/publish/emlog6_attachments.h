// Images into an emlog 6 blog through its admin attachment upload: one file a
// request to the upload action with the login's cookies, then the blog's own
// attachment list, which alone says whether the file was stored and at which
// address (the upload's answer names neither, and several refusals answer
// with the same redirect as a success).
#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "publish/image_step.h"
#include "publish/session.h"
#include "text/text.h"

namespace ferrowick::publish {

// One item of the attachment list page: the absolute address of the stored
// file (the link's href) and the file name it was uploaded under (its title,
// as the page writes it, HTML-escaped).
struct ListedAttachment {
  std::string address;
  std::string file_name;
};

// The items of the attachment list page (UTF-8), in the page's order (the
// order of upload): each `<li id="attlist"><a href="…" … title="…">`.
std::vector<ListedAttachment> ListedAttachments(std::string_view page);

// The upload form: one part "attach[]" holding the file named `file_name`
// with its Content-Type `mime_type`, divided by `boundary`.
std::string AttachmentBody(std::string_view file_name, std::string_view mime_type,
                           std::string_view bytes, std::string_view boundary);

// The file name of the `number`th upload of a run whose tag is `run_tag`:
// UploadFileName's stem, "-", the tag, "-", the number, "." and the extension,
// so no two uploads of a run share a name (the blog stores two files of one
// name uploaded in the same second at one address, the second over the first).
//   AttachmentFileName("http://h/a/photo-1.jpg", "png", "1a2b3c4d", 3)
//     == "photo-1-1a2b3c4d-3.png"
std::string AttachmentFileName(std::string_view address, std::string_view extension,
                               std::string_view run_tag, int number);

// The byte limit a size refusal of the blog names: "文件大小超过系统2M限制"
// (PHP's upload_max_filesize as written: digits, then K, M or G in any case,
// or none for bytes) gives 2 MB; nullopt for any other text (UTF-8).
std::optional<std::size_t> RefusedSizeLimit(std::string_view message);

class Emlog6Attachments : public ImageUploader {
 public:
  // The blog at `site`, with the cookies `session` holds when each request
  // goes out.
  Emlog6Attachments(Session& session, text::Text site);

  // One upload at a time: POST "/admin/attachment.php?action=upload&logid=0"
  // (the file belongs to no article; the save page ties none), the answer
  // read as the save page's (a 302 is the blog's redirect to its list; the
  // login form gives "登录已失效，请重新登录", the message box its message, any
  // other answer its status or failure text); after a 302 the list
  // "/admin/attachment.php?action=attlib&logid=0" must hold the file under
  // its name, and its href, an http or https address fit for a src
  // attribute, is the address. A file missing there gives
  // "博客的附件库里没有这个文件"; one listed at the address of another item of
  // the list gives "博客把它存在了另一个附件的地址". The answers' cookies are
  // not merged into the session: the list answers a request without the
  // token cookie with new token cookies, which would part the session's
  // cookie from its form token. Once the blog has refused a file for its size
  // (RefusedSizeLimit), a later file over that limit is not sent and gets the
  // same reason.
  UploadedImage Upload(const std::string& source, const FetchedImage& image) override;

 private:
  Session& session_;
  text::Text site_;
  std::string run_tag_;
  std::mutex mutex_;  // one upload and its list read at a time
  int uploads_ = 0;
  std::optional<std::size_t> size_limit_;  // learnt from a size refusal
  text::Text size_refusal_;                // that refusal's reason
};

}  // namespace ferrowick::publish
