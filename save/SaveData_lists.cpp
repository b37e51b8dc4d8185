// The galleries' lists ("CGLIST", "SCENELIST") and their seen flags.

#include <cstring>
#include <memory>

#include "base/Trace.h"
#include "platform/Sjis.h"
#include "save/SaveData.h"
#include "scenario/SnrBuffer.h"

namespace {

// The command numbers that mark a CG list entry (100) and a scene list entry (101). Either number
// must come with 0 as its second parameter.
constexpr int32_t kCGCommand = 100, kSceneCommand = 101;
// A CG command has four numeric parameters plus at most 20 names. Any command with more than 24
// parameters is skipped whole.
constexpr int32_t kMaxCGParams = 24;

// The command's parameters, up to `max`; false when it has more.
bool Params(CSnrBuffer& r, int32_t max, std::vector<SnrParam>& out) {
    // The vector is cleared first, so a refused command leaves it empty.
    out.clear();
    const int32_t n = r.GetNumParam();
    if (n > max) return false;
    // Stops at the count the reader reports or at the first null parameter, whichever comes first.
    // The vector can therefore hold fewer than n entries.
    for (SnrParam p = r.GetParam(); p && static_cast<int32_t>(out.size()) < n; p = r.NextParam(p)) out.push_back(p);
    return true;
}

// A list name: shorter than its 64-byte field, else refused.
bool TakeName(CSnrBuffer& r, SnrParam p, char (&dst)[64]) {
    if (!r.IsStringParam(p)) return false;
    const char* text = r.GetStringParam(p);
    const size_t n = std::strlen(text);
    // At most 63 bytes fit with the terminator. A 64-byte name is refused rather than cut.
    if (n >= sizeof dst) return false;
    std::memcpy(dst, text, n + 1);
    return true;
}

// The name up to its first '.', as the lists are searched.
std::string Key(const char* name) {
    // "CG01.bmp" and "CG01" both give the key "CG01". A name with no '.' is taken whole.
    size_t n = 0;
    while (name[n] && name[n] != '.') ++n;
    return std::string(name, n);
}

bool SameName(const char* listed, const std::string& key) {
    // The length test runs first, so "CG01A" never matches "CG01". Only names of equal length
    // reach SjisCompareNoCase.
    return std::strlen(listed) == key.size() && platform::SjisCompareNoCase(listed, key.c_str()) == 0;
}

}  // namespace

// A list file from the "MSD" archive; the lists stay empty without one.
bool CSaveData::ReadListFile(const char* name, void (CSaveData::*take)(CSnrBuffer&)) {
    PK_TRACE();
    auto reader = std::make_unique<CSnrBuffer>();
    reader->Initialize();
    const bool found = reader->Read(name);
    // The take method below runs whether or not the read succeeded.
    if (!found) reader->Release();
    (this->*take)(*reader);
    return found;
}

// The member pointer's type picks the overload that takes a CSnrBuffer&.
bool CSaveData::ReadCGList() { return ReadListFile("CGLIST", &CSaveData::ReadCGList); }

bool CSaveData::ReadSceneList() { return ReadListFile("SCENELIST", &CSaveData::ReadSceneList); }

void CSaveData::ReadCGList(CSnrBuffer& r) {
    PK_TRACE();
    // The tables are made on first use. The getters and the flag setters return nothing until one
    // of the readers has run.
    if (!mpLists) mpLists = std::make_unique<GalleryLists>();
    auto& list = mpLists->cg;
    auto& pages = mpLists->pages;
    // Both tables are zeroed, so a second read replaces the first rather than adding to it.
    std::memset(list, 0, sizeof list);
    std::memset(pages, 0, sizeof pages);
    r.SetValList(mVars);
    std::vector<SnrParam> p;
    for (; !r.IsFinish(); r.NextCommand()) {
        // A command needs at least the command number, 0, the name count and the character index.
        if (!Params(r, kMaxCGParams, p) || p.size() < 4) continue;
        bool numeric = true;
        for (size_t i = 0; i < 4; ++i) numeric = numeric && !r.IsStringParam(p[i]);
        // Reading any of these four as a number would be wrong if it were a string, so all four
        // are checked before any value is read.
        if (!numeric || r.GetValueParam(p[0]) != kCGCommand || r.GetValueParam(p[1]) != 0) continue;
        // n is the number of names and c is the character index. For example, 10 parameters leave
        // room for at most 6 names.
        const int32_t n = r.GetValueParam(p[2]);
        const int32_t c = r.GetValueParam(p[3]);
        // Each entry either fits its table whole or is skipped.
        if (n < 0 || n > kCGEntries || n > static_cast<int32_t>(p.size()) - 4 || c < 0 || c >= kCGChars ||
            pages[c] >= kCGPages)
            continue;
        // The page starts zeroed, so entries past n stay empty and the search below passes over
        // them.
        char names[kCGEntries][64] = {};
        bool ok = true;
        for (int32_t i = 0; i < n && ok; ++i) ok = TakeName(r, p[4 + static_cast<size_t>(i)], names[i]);
        // If one bad name is found, the whole page is dropped and the page count stays as it was.
        if (!ok) continue;
        std::memcpy(list[c][pages[c]], names, sizeof names);
        ++pages[c];
    }
}

void CSaveData::ReadSceneList(CSnrBuffer& r) {
    PK_TRACE();
    if (!mpLists) mpLists = std::make_unique<GalleryLists>();
    auto& list = mpLists->scenes;
    auto& count = mpLists->sceneCount;
    std::memset(list, 0, sizeof list);
    std::memset(count, 0, sizeof count);
    r.SetValList(mVars);
    std::vector<SnrParam> p;
    for (; !r.IsFinish(); r.NextCommand()) {
        // A scene command has exactly four parameters: the command number, 0, the character index
        // and the name.
        if (!Params(r, 4, p) || p.size() != 4) continue;
        if (r.IsStringParam(p[0]) || r.IsStringParam(p[1]) || r.IsStringParam(p[2])) continue;
        if (r.GetValueParam(p[0]) != kSceneCommand || r.GetValueParam(p[1]) != 0) continue;
        const int32_t c = r.GetValueParam(p[2]);
        // Once a character has kSceneEntries scenes, its later entries are dropped. Entries fill
        // from index 0 with no gaps.
        if (c < 0 || c >= kCGChars || count[c] >= kSceneEntries) continue;
        char name[64];
        if (!TakeName(r, p[3], name)) continue;
        std::memcpy(list[c][count[c]], name, sizeof name);
        ++count[c];
    }
}

void CSaveData::SetCGFlag(const char* name) {
    PK_TRACE();
    // Nothing happens without a name or before the lists have been read.
    if (!name) return;
    if (!mpLists) return;
    const std::string key = Key(name);
    for (int32_t c = 0; c < kCGChars; ++c) {
        // Only pages that were read are searched. Inside a page an entry may be empty, so every
        // slot is tested.
        for (int32_t page = 0; page < mpLists->pages[c]; ++page) {
            for (int32_t e = 0; e < kCGEntries; ++e) {
                const char* listed = mpLists->cg[c][page][e];
                if (listed[0] && SameName(listed, key)) {
                    mCGFlags[c][page][e] = 1;
                    // The first match wins. A name listed twice flags only its earliest place, by
                    // character, then page, then entry.
                    return;
                }
            }
        }
    }
}

void CSaveData::SetSceneFlag(const char* name) {
    PK_TRACE();
    if (!name) return;
    if (!mpLists) return;
    const std::string key = Key(name);
    for (int32_t c = 0; c < kCGChars; ++c) {
        // Scenes sit without gaps, so the first empty name ends that character's row.
        for (int32_t e = 0; e < kSceneEntries && mpLists->scenes[c][e][0]; ++e) {
            if (SameName(mpLists->scenes[c][e], key)) {
                mSceneFlags[c][e] = 1;
                return;
            }
        }
    }
}

int32_t CSaveData::GetCGPageCount(int32_t chara) const {
    return mpLists && chara >= 0 && chara < kCGChars ? mpLists->pages[chara] : 0;
}

const char* CSaveData::GetCGName(int32_t chara, int32_t page, int32_t entry) const {
    // A bad character index gives a page count of 0, so every page is refused. Any page that
    // passes therefore proves that mpLists exists.
    if (page < 0 || page >= GetCGPageCount(chara) || entry < 0 || entry >= kCGEntries) return "";
    return mpLists->cg[chara][page][entry];
}

int32_t CSaveData::GetSceneCount(int32_t chara) const {
    return mpLists && chara >= 0 && chara < kCGChars ? mpLists->sceneCount[chara] : 0;
}

const char* CSaveData::GetSceneName(int32_t chara, int32_t entry) const {
    // As with CG names, a passing entry implies a valid character and existing lists.
    if (entry < 0 || entry >= GetSceneCount(chara)) return "";
    return mpLists->scenes[chara][entry];
}
