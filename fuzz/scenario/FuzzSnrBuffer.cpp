// Arbitrary bytes as a scenario file: when the reader accepts them, every
// command is visited and each of its parameters walked and decoded, every
// label and position table entry jumped to, and the read state saved and
// restored, all under the sanitizers.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "scenario/SnrBuffer.h"
#include "scenario/SnrCommandTable.h"

namespace {

void VisitCommand(CSnrBuffer& buf) {
    (void)buf.GetCmdID();
    const int32_t count = buf.GetNumParam();
    int32_t walked = 0;
    std::string kinds;
    for (SnrParam p = buf.GetParam(); p; p = buf.NextParam(p)) {
        ++walked;
        kinds += buf.IsStringParam(p) ? 'S' : 'N';
        volatile int32_t v = buf.GetValueParam(p);
        (void)v;
        const char* s = buf.GetStringParam(p);
        if (std::strlen(s) >= snr::kStringResultSize) __builtin_trap();
    }
    if (walked != count) __builtin_trap();
    if (const snr::SnrCommandInfo* info = snr::SnrFindCommand(buf.GetCmdID())) {
        (void)snr::SnrMatchParams(*info, kinds, nullptr);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int32_t values[snr::kIntVarCount];
    for (int32_t i = 0; i < snr::kIntVarCount; ++i) values[i] = i * 7 - 3000;
    // String variables of a full 64 bytes without a terminator, as a slot file may hold.
    static char strings[snr::kStrVarCount][snr::kStrVarSize];
    for (int32_t i = 0; i < snr::kStrVarCount; ++i) std::memset(strings[i], 'a' + i % 26, snr::kStrVarSize);

    CSnrBuffer buf;
    buf.Initialize();
    // Load's re-read is served from the bytes under test.
    buf.SetFileSource([&](const char*, std::vector<uint8_t>& bytes, std::string& title) {
        bytes.assign(data, data + size);
        title = "Pelkora";
        return true;
    });
    buf.SetValList(values);
    for (int32_t i = 0; i < snr::kStrVarCount; ++i) buf.SetStrList(i, strings[i]);
    if (!buf.ReadData("FUZZ", data, size, "Pelkora")) return 0;

    int32_t steps = 0;
    for (; !buf.IsFinish() && steps < 100000; buf.NextCommand(), ++steps) VisitCommand(buf);
    for (int32_t i = 0; i < buf.GetLabelCount() && i < 1000; ++i) {
        if (buf.JumpToLabel(i) && !buf.IsFinish()) VisitCommand(buf);
    }
    for (int32_t t = 0; t < snr::kTableCount; ++t) {
        for (int32_t e = 0; e < buf.GetTableCount(t) && e < 100; ++e) {
            if (buf.JumpToLoadPoint(t, e) && !buf.IsFinish()) VisitCommand(buf);
        }
    }
    buf.SeekBegin(0);
    char text[16];
    int32_t n = 0;
    uint8_t flag = 0;
    int32_t key = 0;
    buf.GetSetupParam(0, 0, "NSB", {&n, text, &flag});
    buf.SeekBegin(0);
    while (buf.NextSetupEntry(0, key)) {
        buf.GetSetupValues("NNNNNN", {&n, &n, &n, &n, &n, &n});
        buf.NextCommand();
    }
    uint8_t state[CSnrBuffer::kStateRecordSize];
    buf.SeekBegin(0);
    if (buf.Save(state, sizeof state)) {
        const int32_t pos = buf.GetPos();
        if (!buf.Load(state, sizeof state) || buf.GetPos() != pos) __builtin_trap();
    }
    return 0;
}
