// Crafted article pages for the extraction's tests: an article body set in a
// page with a navigation bar, a sidebar of links and a footer, as sites have.
#pragma once

#include <string>

namespace ferrowick::extract::testing {

inline std::string Paragraphs(const std::string& sentence, int count) {
  std::string out;
  for (int i = 1; i <= count; ++i) out += "<p>" + sentence + " (" + std::to_string(i) + ")</p>\n";
  return out;
}

inline const std::string kEnglish =
    "The council met on Tuesday to discuss the new bridge, which residents say is long "
    "overdue, and agreed to fund a study of its cost, its route and its effect on traffic.";
inline const std::string kChinese =
    "市政府周二召开会议，讨论新建大桥的方案，居民认为这座桥早该修建。会议同意拨款研究其造价、"
    "路线以及对交通的影响。";

// A page: <head> with `head`, a nav bar, `body` in the middle, a sidebar of
// short links and a footer.
inline std::string Page(const std::string& body, const std::string& head = "") {
  std::string nav = "<div id=\"nav\"><ul>";
  for (const char* item : {"Home", "World", "Politics", "Business", "Sport", "Weather"})
    nav += std::string("<li><a href=\"/") + item + "\">" + item + "</a></li>";
  nav += "</ul></div>\n";
  std::string sidebar = "<div class=\"sidebar\"><h3>Most read</h3><ul>";
  for (int i = 1; i <= 6; ++i)
    sidebar += "<li><a href=\"/story/" + std::to_string(i) + "\">Another story number " +
               std::to_string(i) + " that people read today</a></li>";
  sidebar += "</ul></div>\n";
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\">" + head + "</head><body>\n" + nav +
         "<div class=\"wrap\">" + body + sidebar +
         "</div><div class=\"footer\">Copyright 2026 The Daily. <a href=\"/about\">About</a> "
         "<a href=\"/contact\">Contact</a></div></body></html>";
}

}  // namespace ferrowick::extract::testing
