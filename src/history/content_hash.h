// The hashes the history keeps: SHA-256 from GLib, as 64 lowercase
// hexadecimal digits.
#pragma once

#include <string>
#include <string_view>

namespace ferrowick::history {

// Of a title alone: what a post without a source address is known by.
std::string TitleHash(std::string_view title);

// Of an article as its Results row holds it: the title's length in decimal,
// a NUL, the title, then the content, so that no two (title, content) pairs
// share their input.
std::string ArticleHash(std::string_view title, std::string_view content);

}  // namespace ferrowick::history
