// The fixed texts of the emlog pro REST API that the login and the posting
// rely on: the call's address, the method names, the limits the blog keeps
// and the messages the program shows. Texts are UTF-8; the Chinese ones are
// shown through text::Message.
#pragma once

#include <cstddef>
#include <string_view>

namespace ferrowick::publish::pro {

// Every call is the blog's root with this query first: "/?rest-api=" and the
// method. The blog routes only when rest-api is the first parameter.
inline constexpr std::string_view kApiQuery = "/?rest-api=";

inline constexpr std::string_view kSortList = "sort_list";    // GET, needs no key
inline constexpr std::string_view kDraftList = "draft_list";  // GET, refused without the key
inline constexpr std::string_view kArticlePost = "article_post";
inline constexpr std::string_view kUpload = "upload";

// The blog's title column holds this many characters; a longer title gives
// its database-error page, so such a title is refused before sending.
inline constexpr std::size_t kMaxTitleChars = 512;

// The refusal of an unregistered install past its published-article limit:
// no later post of the run can succeed.
inline constexpr std::string_view kUnregisteredLimit = "未注册的版本";

// A database error answers with the blog's error box quoting the statement,
// then this and MariaDB's message; the reason shown starts here.
inline constexpr std::string_view kDatabaseErrorMarker = "error: ";

// The most characters of a blog's message shown in the label, the log and the
// status column.
inline constexpr std::size_t kReasonChars = 200;

// A 200 answer that is not the API's JSON object, or nests too deep to read.
inline constexpr std::string_view kUnreadableAnswer = "接口返回的内容无法解析";
inline constexpr std::string_view kTitleTooLong = "标题超过 512 个字符";
// The image step's texts (the log lines, the reasons, the images at once)
// are the posting's own, shared with emlog 6: publish/image_texts.h.

}  // namespace ferrowick::publish::pro
