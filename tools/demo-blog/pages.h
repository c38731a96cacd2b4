// The pages the demo blog answers with, built from the markup a stock
// emlog 6.0.0 serves: the login page (with or without its alert), the admin
// start page, the write page, the message page, and the demo's own listing of
// the stored posts as HTML and JSON.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "demo-blog/demo_blog.h"

namespace ferrowick::demo_blog {

// The login form; `message` (plain text) shows in an alert box above it when
// not empty. `site` is the blog's root address, used in its script links.
std::string LoginPage(std::string_view site, std::string_view message);

// The admin start page after a login, with the number of stored posts.
std::string AdminStartPage(std::string_view blog_name, int post_count);

// The write page: the categories as options of the "sort" box, the default
// publish time and the form token.
std::string WritePage(std::string_view blog_name, const std::vector<Category>& categories,
                      std::string_view postdate, std::string_view token);

// The blog's message page around `html` (already markup).
std::string MessagePage(std::string_view html);

// The stored posts as an HTML page (a draft's line of details ends in
// ", draft") and as a JSON array of objects with the keys id, title,
// category, postdate, content and draft (true or false).
std::string PostsPage(std::string_view blog_name, const std::vector<Post>& posts);
std::string PostsJson(const std::vector<Post>& posts);

}  // namespace ferrowick::demo_blog
