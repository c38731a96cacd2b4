// An HTML page as a tree: libxml2's HTML parser over the page's text, the
// tree owned by one Document.
//
// The page comes in as Text (GB18030, what the response decoding gives) or as
// UTF-8 bytes; libxml2 keeps every string of its tree in UTF-8, so a Text page
// is converted to UTF-8 first and every text read back from the tree
// (node_text.h) is converted back to Text. GB18030 holds every Unicode
// character, so no character is lost either way. A <meta charset> in the page
// is ignored: the bytes are already decoded.
//
// The parser recovers from any input (unclosed tags, stray bytes, zero
// bytes, nesting beyond the parser's depth limit) the way browsers broadly
// do: <p> and <li> close themselves, a missing <html>/<body> is implied.
// Memory is bounded: the parse may take at most kMemoryFactor × the page's
// bytes, or kMemoryFloor when that is more (a small page's tree costs more per
// byte: libxml2's nodes are some 120 bytes each, and the parser's context and
// tables are fixed). A page whose tree would need more is refused: the
// Document is then an empty one and Refused() says so, so a hostile page
// (megabytes of "<br>", say) cannot take the machine's memory, nor one tag of
// a million attributes its time. Real article
// pages take 5 to 10 times their bytes.
//
// The tree is libxml2's own: Doc() and Root() give the xmlDoc / xmlNode
// pointers so that other modules may walk it with libxml2's API (children,
// next, type, name; xmlNode's strings are UTF-8). Such a module adds libxml2
// to its own LIBS (PkgConfig::LIBXML2). The nodes live as long as their
// Document; a node unlinked with RemoveNode (node_text.h) is freed at once.
// One Document is used by one thread at a time; different Documents may be
// parsed and read on different threads at once.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/text.h"

extern "C" {
typedef struct _xmlNode xmlNode;
typedef struct _xmlDoc xmlDoc;
}

namespace ferrowick::html {

// The parse of a page may allocate at most this many times its bytes …
inline constexpr std::size_t kMemoryFactor = 10;
// … or this many bytes, whichever is more.
inline constexpr std::size_t kMemoryFloor = std::size_t{4} << 20;
// A page with a start tag of more attributes than this is refused too: the
// parser's time grows with the square of a tag's attributes (real pages have
// a few dozen at most).
inline constexpr std::size_t kMostAttributes = 2000;

class Document {
 public:
  // A page in the program's Text (GB18030).
  static Document FromText(std::string_view text);
  // A page in UTF-8; a byte that forms no UTF-8 character reads as U+FFFD
  // and the page goes on after it.
  static Document FromUtf8(std::string_view utf8);

  Document(Document&& other) noexcept;
  Document& operator=(Document&& other) noexcept;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  ~Document();

  // The whole document; never null (an empty page gives an empty document).
  xmlDoc* Doc() const { return doc_; }
  // The root element (<html>), or null when the document has none.
  xmlNode* Root() const;
  // The page needed more memory than its bound: the document is empty.
  bool Refused() const { return refused_; }
  // The most bytes the parse held at once (for the memory bound's tests and
  // benchmark).
  std::size_t PeakBytes() const { return peak_bytes_; }

 private:
  Document(xmlDoc* doc, bool refused, std::size_t peak_bytes)
      : doc_(doc), refused_(refused), peak_bytes_(peak_bytes) {}
  static Document Parse(std::string_view utf8, std::size_t page_bytes);

  xmlDoc* doc_ = nullptr;
  bool refused_ = false;
  std::size_t peak_bytes_ = 0;
};

}  // namespace ferrowick::html
