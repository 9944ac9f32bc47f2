// Parses arbitrary bytes as a resource file. The parser answers true exactly
// when it recorded no error, every error names the file and a line of it,
// and every statement it kept can be read through the lookups; parsing the
// same text again into the same set defines nothing twice without saying so.
#include <cstdlib>
#include <string>

#include "platform/toolkit/ResourceFile.hpp"

namespace {

void readItem(const ResItem& item) {
    for (const auto& [name, value] : item.attributes) {
        if (item.Find(name) != &value) std::abort();
        item.GetText(name);
        item.GetNumber(name, 0);
        item.GetPair(name);
        item.GetList(name);
    }
}

void checkSet(const ResourceSet& set, std::size_t lines) {
    for (const ResourceError& e : set.Errors()) {
        if (e.file != "f.res" || e.line < 1 || static_cast<std::size_t>(e.line) > lines) std::abort();
        e.ToString();
    }
    for (const auto& [number, text] : set.Strings())
        if (set.FindString(number) != &text) std::abort();
    for (const auto& [number, picture] : set.Pictures())
        if (set.FindPicture(number) != &picture || picture.number != number) std::abort();
    for (const auto& [number, dialog] : set.Dialogs()) {
        if (set.FindDialog(number) != &dialog || dialog.item.number != number) std::abort();
        readItem(dialog.item);
        for (const ResItem& control : dialog.controls) {
            if (dialog.FindControl(control.number) != &control) std::abort();
            readItem(control);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    ResourceSet set;
    bool ok = set.ParseText(String(text), "f.res", "/r");
    if (ok != set.Errors().empty()) std::abort();
    checkSet(set, lines);
    std::size_t kept = set.Strings().size() + set.Pictures().size() + set.Dialogs().size();
    std::size_t errors = set.Errors().size();
    // Everything kept the first time is defined twice the second time.
    if (set.ParseText(String(text), "f.res", "/r") != (kept == 0 && errors == 0)) std::abort();
    if (set.Errors().size() < errors * 2 + kept) std::abort();
    checkSet(set, lines);
    return 0;
}
