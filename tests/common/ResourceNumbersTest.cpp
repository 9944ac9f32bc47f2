#include "common/XpResId.hpp"

#include "platform/toolkit/ResMgr.hpp"

#include "support/TestDirs.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using Constants = std::map<std::string, std::map<std::string, long>>;  // name -> file stem -> value

// Named numbers: "NAME = 123" (constexpr, enum) and "#define NAME 123".
Constants ReadConstants(const fs::path& src) {
    Constants out;
    const std::regex def(R"(\b([A-Z][A-Z0-9_]+)\s*=\s*(\d+)\b|#\s*define\s+([A-Z][A-Z0-9_]+)\s+(\d+)\b)");
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".hpp") continue;
        std::ifstream in(entry.path());
        std::string line;
        std::string stem = (entry.path().parent_path() / entry.path().stem()).string();
        while (std::getline(in, line))
            for (std::sregex_iterator it(line.begin(), line.end(), def), end; it != end; ++it) {
                bool isDefine = (*it)[3].matched;
                out[(*it)[isDefine ? 3 : 1]][stem] = std::stol((*it)[isDefine ? 4 : 2]);
            }
    }
    return out;
}

// The value of a name used in file: its own definition or its header's,
// else the one definition the sources have.
bool Resolve(const Constants& constants, const std::string& name, const fs::path& file, long& value) {
    auto it = constants.find(name);
    if (it == constants.end()) return false;
    auto own = it->second.find((file.parent_path() / file.stem()).string());
    if (own != it->second.end()) {
        value = own->second;
        return true;
    }
    if (it->second.size() != 1) return false;
    value = it->second.begin()->second;
    return true;
}

// Every resource number the code asks for must resolve in the installed
// set. The sources are read in order: XpResId(<dialog number>) opens that
// dialog, and the small numbers after it are its controls or local texts
// (or global texts); other numbers are texts, pictures or dialogs. A
// number may be written as a literal or as a named constant. The message
// box helpers take their text number second, alone or in a MessageText.
TEST(ResourceNumbers, EveryNumberTheSourcesUseResolves) {
    const ResourceSet& set = XpGetResMgr()->GetSet();
    ASSERT_FALSE(set.Strings().empty());
    const fs::path src = fs::path(KestrelSourceDir()) / "src";
    ASSERT_TRUE(fs::is_directory(src)) << src;
    const std::regex use(
        R"((XpResId|XpResString|AreYouSure)\s*\(\s*(?:[^,()]*,\s*)?(\d+|[A-Z][A-Z0-9_]+)u?\s*\))");
    const std::regex boxUse(
        R"((ShowErrorBox|ShowWarningBox|ShowInfoBox|AskYesNo|AskConfirmation)\s*\(\s*[^,()]*,\s*)"
        R"((?:MessageText\s*\(\s*)?(\d+|[A-Z][A-Z0-9_]+)u?\s*[,)])");
    const Constants constants = ReadConstants(src);

    std::vector<std::string> unresolved;
    std::set<std::string> seen;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (entry.path().extension() != ".cpp") continue;
        std::ifstream in(entry.path());
        std::string line;
        int lineNo = 0;
        long dialog = -1;
        while (std::getline(in, line)) {
            ++lineNo;
            std::string code = line.substr(0, line.find("//"));
            std::vector<std::smatch> uses;
            for (const std::regex* pattern : {&use, &boxUse})
                for (std::sregex_iterator it(code.begin(), code.end(), *pattern), end; it != end; ++it)
                    uses.push_back(*it);
            for (const std::smatch& match : uses) {
                const std::smatch* it = &match;
                std::string fn = (*it)[1];
                // Only the prompt and the box helpers take the number second.
                const bool numberFirst = fn == "XpResId" || fn == "XpResString";
                if (numberFirst && (*it)[0].str().find(',') != std::string::npos) continue;
                std::string where = fs::relative(entry.path(), src).string() + ":" + std::to_string(lineNo);
                std::string arg = (*it)[2];
                long n = 0;
                if (std::isdigit(static_cast<unsigned char>(arg[0]))) {
                    n = std::stol(arg);
                } else if (!Resolve(constants, arg, entry.path(), n)) {
                    unresolved.push_back(where + ": " + fn + "(" + arg + "): no single definition of " + arg);
                    continue;
                }
                n &= 0xFFFF;
                seen.insert(fs::relative(entry.path(), src).string() + " " + std::to_string(n));
                if (fn == "XpResId" && set.FindDialog(n)) {
                    dialog = n;
                    continue;
                }
                bool ok = set.FindString(n) || set.FindPicture(n) || set.FindDialog(n);
                if (!ok && n < 1000 && dialog >= 0) {
                    const DialogResource* d = set.FindDialog(dialog);
                    ok = d->FindControl(n) || d->strings.count(n);
                }
                if (!ok)
                    unresolved.push_back(where + ": " + fn + "(" + std::to_string(n) + ")" +
                                         (dialog >= 0 ? " in dialog " + std::to_string(dialog) : ""));
            }
        }
    }
    // The scan really sees the code (the prompt's dialog and its controls).
    EXPECT_TRUE(seen.count("common/QueryString.cpp 1003"));
    EXPECT_TRUE(seen.count("common/QueryString.cpp 4"));
    // ... and the texts of the message box helpers (the port dialog's warning).
    EXPECT_TRUE(seen.count("queues/PortDialog.cpp 1007"));
    std::ostringstream all;
    for (const std::string& u : unresolved) all << u << "\n";
    EXPECT_TRUE(unresolved.empty()) << all.str();
}

// Numbers the code passes through variables rather than literals.
TEST(ResourceNumbers, IndirectTextsExist) {
    const ResourceSet& set = XpGetResMgr()->GetSet();
    for (std::uint32_t n : {1032u, 1033u, 1034u, 1035u, 1036u, 1037u, 1038u, 1040u, 1055u, 1058u, 1059u, 1060u,
                            1061u, 1062u})
        EXPECT_NE(set.FindString(n), nullptr) << "text " << n;
}

}  // namespace
