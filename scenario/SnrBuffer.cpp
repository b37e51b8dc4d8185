/*
 * Holds one scenario file in memory and walks its command records with a cursor: mPos, plus the
 * parameter span mParamBegin..mParamEnd. ReadData copies the bytes and hands them to Adopt. Adopt
 * descrambles them if needed, checks every table offset, marks each record start in a bitmap, and
 * only then replaces the buffer's state. Every jump goes through JumpToCode, which accepts only
 * record starts or the code's end. Parameters are read from the current record as values,
 * evaluated expressions, or strings expanded into mResult.
 */
#include "scenario/SnrBuffer.h"

#include <cstring>
#include <new>

#include "base/Record.h"
#include "base/Trace.h"
#include "platform/Sjis.h"
#include "scenario/SnrParamScan.h"

using namespace snr;

CSnrBuffer::CSnrBuffer() = default;

CSnrBuffer::~CSnrBuffer() { Release(); }

// Release keeps the variable bindings (mpValues, mpStrings); only this call clears them.
bool CSnrBuffer::Initialize() {
    PK_TRACE();
    Release();
    mReturnDepth = 0;
    mpValues = nullptr;
    for (const char*& s : mpStrings) s = nullptr;
    mResult[0] = 0;
    return true;
}

void CSnrBuffer::Release() {
    PK_TRACE();
    mData.reset();
    mRecordStarts.reset();
    mSize = 0;
    mName[0] = 0;
    mLabelCount = 0;
    mLabelTable = 0;
    std::memset(mTables, 0, sizeof mTables);
    std::memset(mTableCounts, 0, sizeof mTableCounts);
    mCodeBase = 0;
    mPos = mParamBegin = mParamEnd = 0;
    mWrongTitle = false;
}

void CSnrBuffer::SetStrList(int32_t index, const char* text) {
    // Only the pointer is kept, so the text must outlive its use here; out-of-range indices are
    // ignored.
    if (index >= 0 && index < kStrVarCount) mpStrings[index] = text;
}

bool CSnrBuffer::ReadData(const char* name, const uint8_t* data, size_t size, const char* title) {
    PK_TRACE();
    Release();
    if (!name || (!data && size != 0) || size > 0x7FFFFFFF) return false;
    // Works on a copy because Adopt may descramble in place. At least one byte is allocated, so an
    // empty file still gets a buffer and is then rejected as shorter than the header.
    std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[size ? size : 1]);
    if (!copy) return false;
    if (size) std::memcpy(copy.get(), data, size);
    return Adopt(name, std::move(copy), static_cast<uint32_t>(size), title);
}

bool CSnrBuffer::Adopt(const char* name, std::unique_ptr<uint8_t[]> data, uint32_t size, const char* title) {
    // The whole header must be there before anything is believed.
    if (size < kHeaderSize || size > 0x7FFFFFFF) return false;
    if (std::memcmp(data.get(), kMagic, kMagicSize) != 0) {
        Scramble(data.get(), size, title ? title : "");
        if (std::memcmp(data.get(), kMagic, kMagicSize) != 0) {
            // Found but unreadable: most likely scrambled with another game's title.
            PK_TRACE_MSG("the file is there but does not descramble with this game's title");
            mWrongTitle = true;
            return false;
        }
    }
    const uint8_t* d = data.get();
    // Layout: the label table starts at kHeaderSize, the kTableCount tables follow back to back,
    // then the code. With 3 labels and tables of 2 and 5 entries, the code starts at kHeaderSize +
    // 12 + 8 + 20.
    const int32_t labels = ReadI32(d + kLabelCountOffset);
    if (labels < 0) return false;
    // Counts are signed 32-bit; summing in 64 bits keeps a huge count from wrapping into range.
    uint64_t running = kHeaderSize + 4 * static_cast<uint64_t>(labels);
    if (running > size) return false;
    uint32_t tables[kTableCount];
    int32_t counts[kTableCount];
    for (int32_t t = 0; t < kTableCount; ++t) {
        const int32_t c = ReadI32(d + kTableCountsOffset + 4 * t);
        if (c < 0) return false;
        tables[t] = static_cast<uint32_t>(running);
        counts[t] = c;
        running += 4 * static_cast<uint64_t>(c);
        if (running > size) return false;
    }
    const uint32_t codeBase = static_cast<uint32_t>(running);
    const uint32_t codeSize = size - codeBase;

    // The records must fill the code area exactly, so that every record
    // reached by stepping lies whole inside the data.
    std::unique_ptr<uint8_t[]> starts(new (std::nothrow) uint8_t[codeSize / 8 + 1]());
    if (!starts) return false;
    // Each record is a kRecordHeaderSize header with its parameter length at offset 2, followed by
    // those parameters. Stepping from record to record must land exactly on size.
    for (uint32_t pos = codeBase; pos < size;) {
        if (size - pos < kRecordHeaderSize) return false;
        const uint32_t next = pos + static_cast<uint32_t>(kRecordHeaderSize) + ReadU16(d + pos + 2);
        if (next > size) return false;
        const uint32_t off = pos - codeBase;
        // One bit per code byte. Offset 13, for example, sets bit 5 of byte 1.
        starts[off / 8] = static_cast<uint8_t>(starts[off / 8] | (1u << (off % 8)));
        pos = next;
    }
    // Labels and table entries are code offsets; one outside the code marks a
    // wrong file. Labels and load points are where the script goes on, so
    // they must also be command starts; the engine never uses the other
    // tables, so their entries are only held to the code's bounds.
    auto inCode = [&](uint32_t at, int32_t n, bool commandStart) {
        for (int32_t i = 0; i < n; ++i) {
            const int32_t v = ReadI32(d + at + 4 * static_cast<uint32_t>(i));
            // An offset equal to codeSize, the end of the code, is accepted.
            if (v < 0 || static_cast<uint32_t>(v) > codeSize) return false;
            const uint32_t u = static_cast<uint32_t>(v);
            if (commandStart && u != codeSize && !((starts[u / 8] >> (u % 8)) & 1)) return false;
        }
        return true;
    };
    if (!inCode(kHeaderSize, labels, true)) return false;
    for (int32_t t = 0; t < kTableCount; ++t) {
        if (!inCode(tables[t], counts[t], t == kLoadPointTable)) return false;
    }

    // State is replaced only here, after every check, so a rejected file leaves the buffer as
    // Release left it.
    mData = std::move(data);
    mRecordStarts = std::move(starts);
    mSize = size;
    mLabelCount = labels;
    mLabelTable = kHeaderSize;
    std::memcpy(mTables, tables, sizeof mTables);
    std::memcpy(mTableCounts, counts, sizeof mTableCounts);
    mCodeBase = codeBase;
    mReturnDepth = 0;
    platform::SjisCopyCut(mName, sizeof mName, name);
    SetPosition(codeBase);
    return true;
}

void CSnrBuffer::SetPosition(uint32_t pos) {
    mPos = pos;
    // A position at the end, or one too short for a header, gets an empty parameter span.
    if (mData && pos < mSize && mSize - pos >= kRecordHeaderSize) {
        mParamBegin = pos + static_cast<uint32_t>(kRecordHeaderSize);
        mParamEnd = mParamBegin + ReadU16(mData.get() + pos + 2);
    } else {
        mParamBegin = mParamEnd = pos;
    }
}

bool CSnrBuffer::IsRecordStart(uint32_t codeOffset) const {
    const uint32_t codeSize = mSize - mCodeBase;
    if (codeOffset == codeSize) return true;  // the end of the code
    if (codeOffset > codeSize) return false;
    return (mRecordStarts[codeOffset / 8] >> (codeOffset % 8)) & 1;
}

bool CSnrBuffer::JumpToCode(int32_t codeOffset) {
    // Offsets are relative to the code base; mData is checked first so that IsRecordStart has a
    // bitmap to read.
    if (!mData || codeOffset < 0 || !IsRecordStart(static_cast<uint32_t>(codeOffset))) return false;
    SetPosition(mCodeBase + static_cast<uint32_t>(codeOffset));
    return true;
}

int16_t CSnrBuffer::GetCmdID() const {
    // The command ID is the signed 16-bit value at the start of the record.
    if (IsFinish()) return -1;
    return ReadI16(mData.get() + mPos);
}

SnrParam CSnrBuffer::GetParam() const {
    return mParamBegin < mParamEnd ? mData.get() + mParamBegin : nullptr;
}

int32_t CSnrBuffer::GetNumParam() const {
    int32_t n = 0;
    for (SnrParam p = GetParam(); p; p = NextParam(p)) ++n;
    return n;
}

SnrParam CSnrBuffer::NextParam(SnrParam param) const {
    if (!param || !mData) return nullptr;
    // Only pointers inside the current record's parameters advance; ScanParam decides where the
    // next one begins.
    const uint8_t* begin = mData.get() + mParamBegin;
    const uint8_t* end = mData.get() + mParamEnd;
    if (param < begin || param >= end) return nullptr;
    const uint8_t* next = ScanParam(param, end);
    return next < end ? next : nullptr;
}

uint8_t CSnrBuffer::GetParamType(SnrParam param) const {
    // Pointers outside the current record read as type 0, so the value getters return 0 for them.
    if (!param || !mData || param < mData.get() + mParamBegin || param >= mData.get() + mParamEnd) return 0;
    return *param;
}

bool CSnrBuffer::IsStringParam(SnrParam param) const {
    const uint8_t t = GetParamType(param);
    return t == kParamString || t == kParamStrVar;
}

int32_t CSnrBuffer::Variable(int32_t n) const {
    // Gives 0 when no value list is bound or the index is out of range.
    return (mpValues && n >= 0 && n < kIntVarCount) ? mpValues[n] : 0;
}

const char* CSnrBuffer::StringVariable(int32_t n) const {
    return (n >= 0 && n < kStrVarCount) ? mpStrings[n] : nullptr;
}

int32_t CSnrBuffer::GetValueParam(SnrParam param) const {
    const uint8_t type = GetParamType(param);
    const uint8_t* end = mData ? mData.get() + mParamEnd : nullptr;
    switch (type) {
    case kParamImmediate:
        // An immediate or variable needs its type byte plus a 4-byte operand; a shorter parameter
        // gives 0.
        return end - param >= 5 ? ReadI32(param + 1) : 0;
    case kParamVariable:
        return end - param >= 5 ? Variable(ReadI32(param + 1)) : 0;
    case kParamExpression:
        return Evaluate(param + 1, end);
    default:
        return 0;
    }
}

int32_t CSnrBuffer::Evaluate(const uint8_t* items, const uint8_t* end) const {
    // Computed in 64 bits and wrapped to 32, so INT_MIN / -1 cannot trap.
    int64_t stack[kExprStackDepth];
    int32_t depth = 0;
    // Runs a postfix program of (op, operand) items until kOpEnd or the record's end. Pushing 7,
    // pushing 3, then subtracting leaves 4. Stack overflow or underflow gives 0.
    for (const uint8_t* it = items; end - it >= static_cast<ptrdiff_t>(kExprItemSize); it += kExprItemSize) {
        const int32_t op = ReadI32(it);
        const int32_t operand = ReadI32(it + 4);
        if (op == kOpEnd) break;
        if (op == kOpPush || op == kOpPushVar) {
            if (depth == kExprStackDepth) return 0;
            stack[depth++] = op == kOpPush ? operand : Variable(operand);
            continue;
        }
        if (op < kOpAdd || op > kOpMod) continue;  // not an operator: no effect
        if (depth < 2) return 0;
        const int64_t b = stack[--depth];
        const int64_t a = stack[depth - 1];
        int64_t r = 0;
        switch (op) {
        case kOpAdd: r = a + b; break;
        case kOpSub: r = a - b; break;
        case kOpMul: r = a * b; break;
        case kOpDiv: r = b == 0 ? 0 : a / b; break;
        case kOpMod: r = b == 0 ? 0 : a % b; break;
        }
        // Pushing INT_MIN and then -1 and dividing gives 2147483648 in 64 bits, which wraps to
        // INT_MIN.
        stack[depth - 1] = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(r)));
    }
    return depth ? static_cast<int32_t>(stack[depth - 1]) : 0;
}

const char* CSnrBuffer::GetStringParam(SnrParam param) {
    const uint8_t type = GetParamType(param);
    const uint8_t* end = mData ? mData.get() + mParamEnd : nullptr;
    if (type == kParamStrVar) {
        // At most kStrVarSize bytes of the variable are copied; an unset variable gives an empty
        // string. The result lives in mResult until the next call.
        const char* text = end - param >= 5 ? StringVariable(ReadI32(param + 1)) : nullptr;
        const size_t n = text ? strnlen(text, kStrVarSize) : 0;
        std::memcpy(mResult, text ? text : "", n);
        mResult[n] = 0;
        return mResult;
    }
    if (type != kParamString) return mResult;
    // One byte more than fits, so that the cut can see whether the last
    // character was split.
    char expanded[kStringResultSize + 1];
    size_t n = 0;
    StrToken tok;
    for (const uint8_t* p = param + 1; n < kStringResultSize;) {
        // Plain bytes are copied. A variable token is replaced by that variable's text, and an
        // unset variable adds nothing. Expansion stops at kStringResultSize bytes.
        p = NextStrToken(p, end, tok);
        if (tok.kind == StrToken::End) break;
        if (tok.kind == StrToken::Var) {
            const char* text = StringVariable(EscapeVariable(tok.escape));
            if (!text) continue;
            for (size_t i = 0; i < kStrVarSize && text[i] && n < kStringResultSize; ++i) expanded[n++] = text[i];
        } else {
            expanded[n++] = static_cast<char>(tok.byte);
        }
    }
    expanded[n] = 0;
    // The cut keeps whole characters, so a double-byte character split at the limit is dropped.
    platform::SjisCopyCut(mResult, sizeof mResult, expanded);
    return mResult;
}

bool CSnrBuffer::NextCommand() {
    // The parameters end where the next record begins, so this steps exactly one record.
    if (!IsFinish()) SetPosition(mParamEnd);
    return true;
}

bool CSnrBuffer::JumpToLabel(int32_t label) {
    PK_TRACE();
    const int32_t offset = GetLabel(label);
    return offset >= 0 && JumpToCode(offset);
}

bool CSnrBuffer::JumpToLoadPoint(int32_t table, int32_t entry) {
    PK_TRACE();
    const int32_t offset = GetTableEntry(table, entry);
    // The load-point table index is passed by the caller. An entry outside the table makes the
    // lookup return -1, and the jump fails.
    return offset >= 0 && JumpToCode(offset);
}

bool CSnrBuffer::SeekBegin(int32_t offset) {
    PK_TRACE();
    // Offset 0 is the first record of the code.
    return JumpToCode(offset);
}

int32_t CSnrBuffer::GetLabel(int32_t label) const {
    if (!mData || label < 0 || label >= mLabelCount) return -1;
    return ReadI32(mData.get() + mLabelTable + 4 * static_cast<uint32_t>(label));
}

int32_t CSnrBuffer::GetTableCount(int32_t table) const {
    return (mData && table >= 0 && table < kTableCount) ? mTableCounts[table] : 0;
}

int32_t CSnrBuffer::GetTableEntry(int32_t table, int32_t entry) const {
    // GetTableCount returns 0 when there is no data or the table index is bad, so this range check
    // also guards the read below.
    if (entry < 0 || entry >= GetTableCount(table)) return -1;
    return ReadI32(mData.get() + mTables[table] + 4 * static_cast<uint32_t>(entry));
}

uint8_t* CSnrBuffer::Save(uint8_t* dest, size_t room) const {
    PK_TRACE();
    StateRecord state;
    // At most kNameSize - 1 bytes of the name are copied. mPos is stored as an offset from the
    // start of the data, not from the code.
    std::memcpy(state.name, mName, strnlen(mName, kNameSize - 1));
    state.pos = static_cast<int32_t>(mPos);
    state.depth = mReturnDepth;
    std::memcpy(state.stack, mReturnStack, sizeof state.stack);
    RecordWriter w(dest, room);
    // Returns the end of the written record, or null when the writer reports failure.
    return state.Fields(w) ? w.End() : nullptr;
}

bool CSnrBuffer::IsSetupEntry(int32_t group) const {
    if (GetCmdID() != 0) return false;
    const SnrParam first = GetParam();
    const SnrParam second = NextParam(first);
    // A set-up entry is command 0 with at least two numeric parameters: the group, then the key.
    return second && !IsStringParam(first) && !IsStringParam(second) && GetValueParam(first) == group;
}

bool CSnrBuffer::NextSetupEntry(int32_t group, int32_t& key) {
    PK_TRACE();
    // Searches forward from the cursor and leaves it on the entry it finds, so a caller must step
    // past that entry to continue.
    for (; !IsFinish(); NextCommand()) {
        if (IsSetupEntry(group)) {
            key = GetValueParam(NextParam(GetParam()));
            return true;
        }
    }
    return false;
}

bool CSnrBuffer::GetSetupParam(int32_t group, int32_t key, const char* format,
                               std::initializer_list<SnrSetupValue> dest) {
    PK_TRACE();
    for (; !IsFinish(); NextCommand()) {
        // Takes the first matching entry at or after the cursor, so callers rewind first.
        if (IsSetupEntry(group) && GetValueParam(NextParam(GetParam())) == key) return GetSetupValues(format, dest);
    }
    return false;
}

bool CSnrBuffer::GetSetupValues(const char* format, std::initializer_list<SnrSetupValue> dest) {
    PK_TRACE();
    if (!format) return false;
    // Values start at the third parameter, after the group and key. Each format letter consumes
    // one parameter and one destination.
    SnrParam p = NextParam(NextParam(GetParam()));
    const SnrSetupValue* out = dest.begin();
    for (const char* f = format; *f; ++f, ++out, p = NextParam(p)) {
        // Values are stored as they are read, so an early failure leaves the destinations already
        // filled.
        if (!p || out == dest.end()) return false;
        switch (*f) {
        case 'N': case 'n':
            if (IsStringParam(p) || out->mKind != SnrSetupValue::Kind::Number) return false;
            *out->mNumber = GetValueParam(p);
            break;
        case 'B': case 'b': {
            if (IsStringParam(p) || out->mKind != SnrSetupValue::Kind::Flag) return false;
            const bool on = GetValueParam(p) != 0;
            if (out->mFlag) *out->mFlag = on ? 1 : 0;
            else *out->mBool = on;
            break;
        }
        case 'S': case 's':
            // The text is cut to whole characters within the destination's size.
            if (!IsStringParam(p) || out->mKind != SnrSetupValue::Kind::Text || out->mTextSize == 0) return false;
            platform::SjisCopyCut(out->mText, out->mTextSize, GetStringParam(p));
            break;
        default:
            return false;
        }
    }
    return true;
}
