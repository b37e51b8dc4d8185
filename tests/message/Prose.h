#pragma once
// Real Japanese prose for the layout tests and the benchmark: the paragraphs
// of Debian's Japanese FAQ, each joined from its pre-wrapped lines and
// converted to Shift-JIS (CP932).

#include <string>
#include <vector>

namespace prose {

constexpr const char kFaqPath[] = "/usr/share/doc/debian/FAQ/debian-faq.ja.txt.gz";

// The paragraphs that hold at least `minJapanese` non-ASCII characters, in
// file order; empty when the file is missing.
std::vector<std::string> LoadParagraphs(size_t minJapanese = 10, const char* path = kFaqPath);

// Cuts a Shift-JIS text into pieces of at most `maxBytes` bytes at character
// boundaries, each piece starting with a character that may begin a line, as
// a script writer splits a long message.
std::vector<std::string> SplitForItems(const std::string& sjis, size_t maxBytes = 507);

}  // namespace prose
