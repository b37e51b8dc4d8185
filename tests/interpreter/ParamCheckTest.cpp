// The interpreter's parameter checks against the command table: every
// command has a handler and every handler a command, and a parameter list
// the compiler accepts is one the interpreter's check lets through, and the
// other way round.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "interpreter/DIBSnrBaseScreen.h"
#include "scenario/SnrBuffer.h"
#include "scenario/SnrCommandTable.h"
#include "tools/pksc/Compiler.h"
#include "tests/support/SceneGame.h"

namespace {

TEST(InterpreterHandlers, EveryCommandHasAHandlerAndEveryHandlerACommand) {
    const std::span<const int16_t> handled = CDIBSnrBaseScreen::HandledCommands();
    for (const snr::SnrCommandInfo& c : snr::SnrCommands()) {
        // The set-up entry is data for the screens, never run.
        const bool runs = c.name != nullptr;
        EXPECT_EQ(std::binary_search(handled.begin(), handled.end(), c.id), runs) << c.id;
    }
    for (int16_t id : handled) {
        const snr::SnrCommandInfo* info = snr::SnrFindCommand(id);
        ASSERT_NE(info, nullptr) << id;
        EXPECT_NE(info->name, nullptr) << id;
    }
    EXPECT_TRUE(std::is_sorted(handled.begin(), handled.end()));
}

// The interpreter with its parameter check in reach.
class CheckScreen : public CDIBSnrBaseScreen {
public:
    CheckScreen() : CDIBSnrBaseScreen(nullptr) {}
    bool CheckCurrent() {
        FetchParams();
        return CheckParams();
    }
};

// One parameter list of a command, as kind letters of its shape, with the
// value of the variant parameter it is made for (-1: none).
struct List {
    const snr::SnrCommandInfo* command;
    std::string kinds;
    int32_t variant;
};

// The parameters of `list` as script text: numbers 0, strings "=" (an IF
// operator, so that only kinds decide), the variant's value, and SELECT's
// count saying how many follow it.
std::string Render(const List& list) {
    std::string out;
    const int32_t n = static_cast<int32_t>(list.kinds.size());
    for (int32_t i = 0; i < n; ++i) {
        out += i ? ", " : " ";
        if (list.kinds[i] == 'S') out += "\"=\"";
        else if (i == list.command->variantParam && list.variant >= 0) out += std::to_string(list.variant);
        else if (i == list.command->countParam) out += std::to_string(n - i - 1);
        else out += "0";
    }
    return out;
}

// A shape's lists with its group repeated the fewest times, once more, and
// (without a limit) enough times to pass the interpreter's cache of 32 parameters.
void AddShapeLists(const snr::SnrCommandInfo& c, const snr::SnrShape& s, int32_t variant, std::vector<List>& out) {
    for (int32_t extra : {0, 1, 40}) {
        const int32_t repeats = s.minRepeat + extra;
        if (extra && s.groupSize == 0) break;
        if (s.maxRepeat != snr::kRepeatMany && repeats > s.maxRepeat) break;
        std::string kinds = s.head;
        for (int32_t r = 0; r < repeats; ++r) kinds += s.group;
        kinds += s.tail;
        for (char& k : kinds) k = k == snr::kArgStr ? 'S' : 'N';
        out.push_back({&c, kinds, variant});
    }
}

// Every shape of every command, then each of them with one parameter of the
// other kind, one fewer and one more.
std::vector<List> AllLists() {
    std::vector<List> base;
    for (const snr::SnrCommandInfo& c : snr::SnrCommands()) {
        if (!c.name) continue;
        // A variant value no variant has falls back to the command's own shapes.
        for (const snr::SnrShape& s : c.shapes) AddShapeLists(c, s, c.variantParam >= 0 ? 99 : -1, base);
        for (const snr::SnrVariant& v : c.variants) {
            for (const snr::SnrShape& s : v.shapes) AddShapeLists(c, s, v.value, base);
        }
    }
    std::vector<List> all = base;
    for (const List& l : base) {
        for (size_t i = 0; i < l.kinds.size(); ++i) {
            List flipped = l;
            flipped.kinds[i] = l.kinds[i] == 'S' ? 'N' : 'S';
            all.push_back(flipped);
        }
        if (!l.kinds.empty()) all.push_back({l.command, l.kinds.substr(0, l.kinds.size() - 1), l.variant});
        all.push_back({l.command, l.kinds + "N", l.variant});
    }
    return all;
}

class ParamCheck : public pktest::SharedGameTest<> {};

TEST_F(ParamCheck, TheInterpreterRunsWhatTheCompilerAccepts) {
    const std::vector<List> lists = AllLists();
    // Each list once through the compiler's own checks (with a label and a
    // load point for the numbers that name them), and all of them written
    // past those checks into one script for the interpreter.
    std::vector<bool> compiles;
    std::string script;
    for (const List& l : lists) {
        const std::string params = Render(l);
        const pksc::CompileResult r =
            pksc::CompileText("T", "*a\n+p\n" + std::string(l.command->name) + params + "\nEND\n");
        compiles.push_back(r.ok());
        script += "#" + std::to_string(l.command->id) + "!" + params + "\n";
    }
    const pksc::CompileResult r = pksc::CompileText("T", script);
    ASSERT_TRUE(r.ok()) << r.errors[0].Format();
    const std::vector<uint8_t> image = r.image.Build(nullptr);

    auto screen = std::make_unique<CheckScreen>();
    ASSERT_TRUE(screen->Initialize(SnrStartParam{}));
    CSnrBuffer* buffer = screen->GetBuffer();
    ASSERT_TRUE(buffer->ReadData("T", image.data(), image.size(), nullptr));
    size_t accepted = 0;
    for (size_t i = 0; i < lists.size(); ++i) {
        ASSERT_EQ(buffer->GetCmdID(), lists[i].command->id);
        EXPECT_EQ(screen->CheckCurrent(), compiles[i]) << lists[i].command->name << Render(lists[i]);
        accepted += compiles[i];
        buffer->NextCommand();
    }
    // Both answers occur, so the agreement is not that of a check that always says one thing.
    EXPECT_GT(accepted, 0u);
    EXPECT_LT(accepted, lists.size());
}

}  // namespace
