// Private-profile settings files.

#include "platform/Profile.h"

#include <vector>

#include "platform/Files.h"
#include "platform/Sjis.h"

namespace platform {

namespace {

// One line of the file, kept verbatim so that a rewrite keeps comments, blank lines and lines it
// does not understand.
struct Line {
    std::string text;  // without its line end
};

// The whole file as lines plus its line-end style; finalEol says whether the last line had a line
// end, so a rewrite reproduces it.
struct ProfileText {
    std::vector<Line> lines;
    std::string eol = "\n";
    bool finalEol = true;
};

// A missing or unreadable file leaves p empty, so reads return the fallback and writes start a new
// file.
void Load(const std::string& path, ProfileText& p) {
    std::vector<uint8_t> data;
    if (!ReadWholeFile(path, data)) return;
    std::string all(data.begin(), data.end());
    // Skip a UTF-8 byte-order mark some editors add.
    if (all.size() >= 3 && all.compare(0, 3, "\xEF\xBB\xBF") == 0) all.erase(0, 3);
    // A single CRLF anywhere makes every line be written back with CRLF.
    if (all.find("\r\n") != std::string::npos) p.eol = "\r\n";
    size_t i = 0;
    while (i < all.size()) {
        size_t end = all.find('\n', i);
        const bool last = end == std::string::npos;
        if (last) end = all.size();
        std::string text = all.substr(i, end - i);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        p.lines.push_back({text});
        // Text ending in '\n' leaves i at the size, so no empty line is added and finalEol stays
        // true; "a\nb" gives lines a and b with finalEol false.
        if (last) p.finalEol = false;
        i = end + 1;
    }
}

// Spaces and tabs come off both ends; a '\r' comes off only the end.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

bool SameName(const std::string& a, const std::string& b) {
    // Equal byte length first, then a case-insensitive Shift-JIS comparison.
    return a.size() == b.size() && SjisCompareNoCase(a.c_str(), b.c_str()) == 0;
}

// Section name of a "[name]" line, or false.
bool SectionOf(const std::string& line, std::string& name) {
    const std::string t = Trim(line);
    if (t.empty() || t[0] != '[') return false;
    const size_t close = t.find(']');
    // A missing ']' takes the rest of the line as the name: "[ab" gives "ab", as does "[ab]".
    name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return true;
}

// Key and raw value of a "key=value" line, or false.
bool KeyOf(const std::string& line, std::string& key, std::string& value) {
    const std::string t = Trim(line);
    // Comment lines starting with ';' and section lines are never keys.
    if (t.empty() || t[0] == ';' || t[0] == '[') return false;
    const size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    key = Trim(t.substr(0, eq));
    value = Trim(t.substr(eq + 1));
    return true;
}

// Index of the first line of the section's body and one past its end; false when missing.
bool FindSection(const ProfileText& p, const std::string& section, size_t& begin, size_t& end) {
    for (size_t i = 0; i < p.lines.size(); ++i) {
        std::string name;
        // Only the first section with a matching name is searched, in reads and writes alike.
        if (SectionOf(p.lines[i].text, name) && SameName(name, section)) {
            begin = i + 1;
            end = begin;
            while (end < p.lines.size() && !SectionOf(p.lines[end].text, name)) ++end;
            return true;
        }
    }
    return false;
}

}  // namespace

std::string ReadProfileString(const std::string& path, const std::string& section, const std::string& key,
                              const std::string& fallback) {
    ProfileText p;
    Load(path, p);
    size_t b, e;
    if (FindSection(p, section, b, e)) {
        for (size_t i = b; i < e; ++i) {
            std::string k, v;
            if (KeyOf(p.lines[i].text, k, v) && SameName(k, key)) {
                // One pair of matching quotes is removed: "\"a b\"" gives a b; a lone or
                // mismatched quote is kept.
                if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
                return v;
            }
        }
    }
    // The fallback is trimmed like a stored value.
    return Trim(fallback);
}

namespace {

void SetEntry(ProfileText& p, const std::string& section, const std::string& key, const std::string& value) {
    const std::string entry = key + "=" + value;
    size_t b, e;
    if (FindSection(p, section, b, e)) {
        for (size_t i = b; i < e; ++i) {
            std::string k, v;
            if (KeyOf(p.lines[i].text, k, v) && SameName(k, key)) {
                p.lines[i].text = entry;
                return;
            }
        }
        // After the section's last non-blank line, so blank separators stay between sections.
        size_t at = e;
        while (at > b && Trim(p.lines[at - 1].text).empty()) --at;
        p.lines.insert(p.lines.begin() + static_cast<std::ptrdiff_t>(at), Line{entry});
    } else {
        p.lines.push_back({"[" + section + "]"});
        p.lines.push_back({entry});
        // The new section's lines end with a line end even when the old last line had none.
        p.finalEol = true;
    }
}

}  // namespace

bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value) {
    return WriteProfileStrings(path, {{section, key, value}});
}

bool WriteProfileStrings(const std::string& path, const std::vector<ProfileEntry>& entries) {
    ProfileText p;
    Load(path, p);
    // Entries apply in order to one loaded copy, so a later entry for the same key wins and the
    // file is written once.
    for (const ProfileEntry& e : entries) SetEntry(p, e.section, e.key, e.value);
    std::string out;
    for (size_t i = 0; i < p.lines.size(); ++i) {
        out += p.lines[i].text;
        // Every line but the last gets a line end; the last gets one only when finalEol.
        if (i + 1 < p.lines.size() || p.finalEol) out += p.eol;
    }
    return WriteFileAtomic(path, out.data(), out.size());
}

}  // namespace platform
