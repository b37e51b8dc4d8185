// Writes the save-data fuzzer's seeds, each behind its kind byte (0 slot
// file, 1 CONFIG.SAV, 2 CGLIST, 3 SCENELIST): a quick save with its
// thumbnail, a save without one (N = 0), one with a 33-byte state, CONFIG.SAV
// with no read-text record and with two; each also cut short by one byte
// and with its size field patched. Then two small gallery lists.
//   fuzz_savedata_seeds DIR

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/Record.h"
#include "graphics/image/DIBImage.h"
#include "platform/headless/HeadlessSystem.h"
#include "save/SaveData.h"
#include "tests/support/FakeMainWindow.h"
#include "tools/pksc/Compiler.h"

namespace {

bool Put(const std::string& path, uint8_t kind, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fputc(kind, f);
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// The seed, cut short by one byte, and with the size field at `sizeAt` one larger.
bool PutFamily(const std::string& dir, const std::string& name, uint8_t kind, const std::vector<uint8_t>& bytes,
               size_t sizeAt) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
    std::vector<uint8_t> patched = bytes;
    WriteLE32(patched.data() + sizeAt, ReadLE32(patched.data() + sizeAt) + 1);
    return Put(dir + "/" + name, kind, bytes) && Put(dir + "/" + name + "_cut", kind, cut) &&
           Put(dir + "/" + name + "_patched", kind, patched);
}

bool List(const std::string& path, uint8_t kind, const std::string& source) {
    const pksc::CompileResult r = pksc::CompileText("LIST", source);
    return r.ok() && Put(path, kind, r.image.Build(nullptr));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_savedata_seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    platform::HeadlessSystem sys{platform::HeadlessOptions{}};
    platform::SetSystem(&sys);
    pktest::FakeMainWindow window;
    auto save = std::make_unique<CSaveData>();
    if (!save->Initialize()) return 1;
    std::strcpy(save->SubTitle(), "seed");
    for (int32_t i = 0; i < CSaveData::kVarCount; ++i) save->SetVar(i, i);
    save->SetSnrName("START");
    std::strcpy(save->BGMList(0), "M01");
    save->ThumbnailMode() = 30;
    const uint32_t color = 0x00336699;
    std::memcpy(save->ThumbnailParam(), &color, 4);
    save->CreateSaveSum(nullptr);
    save->StateSize() = 200;
    for (int32_t i = 0; i < 200; ++i) save->StateBuffer()[i] = static_cast<uint8_t>(i);

    const size_t n = 160 * 120 * 4;
    std::vector<uint8_t> bytes;
    bool ok = save->BuildSlotBytes(bytes) && PutFamily(dir, "quick", 0, bytes, 78674 + n);
    save->StateSize() = 33;
    ok = ok && save->BuildSlotBytes(bytes) && PutFamily(dir, "state33", 0, bytes, 78674 + n);
    save->Thumbnail()->Release();
    ok = ok && save->BuildSlotBytes(bytes) && PutFamily(dir, "nothumb", 0, bytes, 32);

    ok = ok && save->BuildConfigBytes(bytes) && PutFamily(dir, "config0", 1, bytes, 4000);
    save->SetKidokuFlag(10);
    save->SetSnrName("SECOND");
    save->SetKidokuFlag(9000);
    ok = ok && save->BuildConfigBytes(bytes) && PutFamily(dir, "config2", 1, bytes, 4004 + 256);

    ok = ok && List(dir + "/cglist", 2, "#0 100, 0, 2, 0, \"CG01\", \"CG02\"\n#0 100, 0, 1, 3, \"CG03\"\n");
    ok = ok && List(dir + "/scenelist", 3, "#0 101, 0, 0, \"SCENE01\"\n#0 101, 0, 19, \"SCENE02\"\n");
    save.reset();
    platform::SetSystem(nullptr);
    if (!ok) std::fprintf(stderr, "fuzz_savedata_seeds: a seed could not be made\n");
    return ok ? 0 : 1;
}
