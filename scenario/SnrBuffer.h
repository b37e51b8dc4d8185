#pragma once
// The scenario reader: one compiled scenario file held whole in memory,
// descrambled and indexed, serving the interpreter its commands and their
// decoded parameters.
//
// Every position the reader can stand on is the start of a command record or
// the end of the code: Read refuses a file whose records do not fill its code
// area exactly, and every jump refuses a target that is not a record start.
// Parameters are decoded on demand, bounded by the current command's
// parameter area, so no byte of the file can make the reader leave its data.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "scenario/SnrFormat.h"

// The address of one parameter inside the current command's parameter area.
using SnrParam = const uint8_t*;

// One destination of GetSetupParam / GetSetupValues: "N" stores a signed
// 32-bit value, "B" a byte (1 for non-zero), "S" the expanded text, cut at a
// character boundary to fit the destination.
class SnrSetupValue {
public:
    enum class Kind : uint8_t { Number, Flag, Text };
    SnrSetupValue(int32_t* value) : mKind(Kind::Number), mNumber(value) {}
    SnrSetupValue(uint8_t* flag) : mKind(Kind::Flag), mFlag(flag) {}
    SnrSetupValue(bool* flag) : mKind(Kind::Flag), mBool(flag) {}
    SnrSetupValue(char* text, size_t size) : mKind(Kind::Text), mText(text), mTextSize(size) {}
    template <size_t N>
    SnrSetupValue(char (&text)[N]) : mKind(Kind::Text), mText(text), mTextSize(N) {}

private:
    friend class CSnrBuffer;
    Kind mKind;
    int32_t* mNumber = nullptr;
    uint8_t* mFlag = nullptr;
    bool* mBool = nullptr;
    char* mText = nullptr;
    size_t mTextSize = 0;
};

class CSnrBuffer {
public:
    static constexpr size_t kNameSize = 64;
    static constexpr int32_t kReturnStackSize = 256;
    // The read-state record without its return-stack entries.
    static constexpr size_t kStateRecordSize = 72;

    CSnrBuffer();
    ~CSnrBuffer();
    CSnrBuffer(const CSnrBuffer&) = delete;
    CSnrBuffer& operator=(const CSnrBuffer&) = delete;

    // Clears the name, the file, the return stack and the variable pointers.
    bool Initialize();
    // Frees the file; safe to repeat.
    void Release();

    // Loads scenario `name` (Shift-JIS) from the "MSD" archive, descrambled
    // with the game's title. False when it is missing or not a valid file;
    // the previous file is then gone.
    bool Read(const char* name);
    // Loads a scenario from bytes in memory (copied), descrambled with
    // `title` (Shift-JIS) when it does not begin with the magic. Same checks
    // and result as Read.
    bool ReadData(const char* name, const uint8_t* data, size_t size, const char* title);
    bool IsLoaded() const { return mData != nullptr; }
    // True when the last Read or ReadData failed because the file, though
    // there, does not descramble with the title it was given.
    bool WrongTitle() const { return mWrongTitle; }
    // Where Read finds files: the "MSD" archive with the game's title, unless
    // a source is set (tools and tests serve files from elsewhere). A source
    // fills the file's bytes and the title that descrambles them.
    using FileSource = std::function<bool(const char* name, std::vector<uint8_t>& data, std::string& title)>;
    void SetFileSource(FileSource source) { mSource = std::move(source); }
    // The loaded scenario's name ("" when none).
    const char* GetName() const { return mName; }

    // The variables the parameters read: 2000 integers, and string variable
    // `index` (0..255) at `text` (64 bytes, not necessarily NUL-terminated).
    void SetValList(int32_t* values) { mpValues = values; }
    void SetStrList(int32_t index, const char* text);

    // The current command: its id (-1 at the end of the code), its first
    // parameter (nullptr when it has none), and its number of parameters.
    int16_t GetCmdID() const;
    SnrParam GetParam() const;
    int32_t GetNumParam() const;
    // The parameter after `param`, nullptr after the last one (or for an
    // address outside the current command's parameters).
    SnrParam NextParam(SnrParam param) const;
    // The parameter's type byte (0 for nullptr).
    uint8_t GetParamType(SnrParam param) const;
    // True for the string kinds (a string or a string variable).
    bool IsStringParam(SnrParam param) const;
    // The value of a numeric parameter (an immediate, an integer variable or
    // an expression); 0 for anything else.
    int32_t GetValueParam(SnrParam param) const;
    // The expanded text of a string parameter in the shared result buffer,
    // valid until the next call; for any other parameter the buffer as it is.
    const char* GetStringParam(SnrParam param);

    // Advances to the next command; true.
    bool NextCommand();
    // True at (or past) the end of the code, or with no file.
    bool IsFinish() const { return mPos >= mSize; }
    // Jumps to label `label`; false (position unchanged) when there is no
    // such label or it does not lead to a command start.
    bool JumpToLabel(int32_t label);
    // Jumps to entry `entry` of position table `table` (0..255; 0 holds the
    // load points). False as for JumpToLabel.
    bool JumpToLoadPoint(int32_t table, int32_t entry);
    // Moves to the command at `offset` in the code. False as for JumpToLabel.
    bool SeekBegin(int32_t offset);
    // The position as an offset from the start of the file.
    int32_t GetPos() const { return static_cast<int32_t>(mPos); }
    // The code area's offset in the file and its size.
    uint32_t GetCodeBase() const { return mCodeBase; }
    uint32_t GetCodeSize() const { return mSize - mCodeBase; }

    // The label table and the position tables, as code offsets.
    int32_t GetLabelCount() const { return mLabelCount; }
    int32_t GetLabel(int32_t label) const;
    int32_t GetTableCount(int32_t table) const;
    int32_t GetTableEntry(int32_t table, int32_t entry) const;

    // Writes the read-state record (name, position, return stack) into
    // `room` bytes at `dest`; the address after it, or nullptr when it does
    // not fit.
    uint8_t* Save(uint8_t* dest, size_t room) const;
    // Reads a read-state record from `size` bytes at `src`: re-reads the named
    // scenario and restores the position and return stack. The address after
    // the record, or nullptr when it does not fit in `size` or is malformed.
    // A scenario that cannot be read leaves the reader without a file.
    const uint8_t* Load(const uint8_t* src, size_t size);

    // From the current position, finds the first set-up entry (a command of id
    // 0 with a numeric group and key and more than one parameter) of `group`
    // and `key`, leaves the position on it and decodes its values from the
    // third parameter on, one per character of `format` ("N"/"n" number,
    // "B"/"b" flag, "S"/"s" text). False when there is no such entry, a value
    // has the wrong kind or a destination does not match its format
    // character; values stored before the mismatch stay stored.
    bool GetSetupParam(int32_t group, int32_t key, const char* format, std::initializer_list<SnrSetupValue> dest);
    // From the current position, finds the first set-up entry of `group` and
    // leaves the position on it, giving its key. With NextCommand this reads
    // repeatable entries in one pass, in file order.
    bool NextSetupEntry(int32_t group, int32_t& key);
    // Decodes the values of the set-up entry at the position (as GetSetupParam).
    bool GetSetupValues(const char* format, std::initializer_list<SnrSetupValue> dest);

private:
    // Reads a whole file through the source or the archive.
    bool FetchFile(const char* name, std::unique_ptr<uint8_t[]>& data, uint32_t& size, std::string& title);
    // Takes ownership of `data` and indexes it.
    bool Adopt(const char* name, std::unique_ptr<uint8_t[]> data, uint32_t size, const char* title);
    void SetPosition(uint32_t pos);
    bool IsRecordStart(uint32_t codeOffset) const;
    bool JumpToCode(int32_t codeOffset);
    bool IsSetupEntry(int32_t group) const;
    int32_t Evaluate(const uint8_t* items, const uint8_t* end) const;
    int32_t Variable(int32_t n) const;
    const char* StringVariable(int32_t n) const;

    // The read-state record as it is stored; its fields are written once for
    // Save and Load. A return stack deeper than the reader's is malformed.
    struct StateRecord {
        char name[kNameSize] = {};
        int32_t pos = 0;
        int32_t depth = 0;
        int32_t stack[kReturnStackSize] = {};

        template <class IO>
        bool Fields(IO& io) {
            io.Chars(name);
            io.Field(pos);
            io.Field(depth);
            if (depth < 0 || depth > kReturnStackSize) return false;
            for (int32_t i = 0; i < depth; ++i) io.Field(stack[i]);
            return io.Ok();
        }
    };

    char mName[kNameSize] = {};
    std::unique_ptr<uint8_t[]> mData;
    uint32_t mSize = 0;
    int32_t mLabelCount = 0;
    uint32_t mLabelTable = 0;                    // file offset
    uint32_t mTables[snr::kTableCount] = {};     // file offsets
    int32_t mTableCounts[snr::kTableCount] = {};
    uint32_t mCodeBase = 0;
    // One bit per code byte: set where a command record starts.
    std::unique_ptr<uint8_t[]> mRecordStarts;
    uint32_t mPos = 0;                           // file offset of the current record
    uint32_t mParamBegin = 0, mParamEnd = 0;     // file offsets of its parameter area
    int32_t mReturnStack[kReturnStackSize] = {};
    int32_t mReturnDepth = 0;
    bool mWrongTitle = false;
    char mResult[snr::kStringResultSize] = {};
    int32_t* mpValues = nullptr;
    const char* mpStrings[snr::kStrVarCount] = {};
    FileSource mSource;
};
