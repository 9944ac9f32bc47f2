// The reader over real PPD files from Debian's driver packages, checked
// against a plain line scan of each file. Files that contradict themselves
// (a default naming an option that is not there, a page size without
// dimensions) are counted and reported, not failed.
//
// The files are a sample spread over every package, extracted once into the
// temporary directory and reused by later runs (PpdCorpus::cached), or taken
// from KESTREL_PPD_CORPUS, a directory that already holds extracted files;
// KESTREL_PPD_CORPUS_ALL=1 then checks every file there instead of a sample.

#include "platform/printer/PPDContext.hpp"
#include "platform/printer/PPDParser.hpp"

#include "support/PpdCorpus.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace {

constexpr std::size_t kPerDriver = 80;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The file's lines that start a statement, as a line scan sees them (no
// quote tracking: good enough for the one-line statements checked here).
struct RawFile {
    std::string nickName, modelName;
    bool haveNick = false, haveModel = false;
    std::set<std::string> optionLines;  // "Keyword Option" of every line
    std::vector<std::string> openUI;    // names from *OpenUI / *JCLOpenUI
    // The options of the lines of each *OpenUI block's own keyword, first
    // of repeated ones only.
    std::map<std::string, std::vector<std::string>> blockChoices;
};

RawFile scan(const std::string& text) {
    RawFile raw;
    std::istringstream in(text);
    std::string line;
    std::string openKey;  // the key whose block is open
    auto quoted = [](const std::string& l) {
        std::size_t a = l.find('"');
        std::size_t b = a == std::string::npos ? a : l.find('"', a + 1);
        return b == std::string::npos ? std::string() : l.substr(a + 1, b - a - 1);
    };
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() < 2 || line[0] != '*' || line[1] == '%')
            continue;
        if (!raw.haveNick && line.rfind("*NickName:", 0) == 0) {
            raw.haveNick = true;
            raw.nickName = quoted(line);
        } else if (!raw.haveModel && line.rfind("*ModelName:", 0) == 0) {
            raw.haveModel = true;
            raw.modelName = quoted(line);
        } else if (line.rfind("*OpenUI *", 0) == 0 || line.rfind("*JCLOpenUI *", 0) == 0) {
            std::size_t s = line.find('*', 1) + 1;
            std::size_t e = line.find_first_of("/:", s);
            std::string name = line.substr(s, e == std::string::npos ? std::string::npos : e - s);
            while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
                name.pop_back();
            raw.openUI.push_back(name);
            openKey = name;
            raw.blockChoices[name];
            continue;
        } else if (line.rfind("*CloseUI", 0) == 0 || line.rfind("*JCLCloseUI", 0) == 0) {
            openKey.clear();
        }
        std::size_t sp = line.find_first_of(" \t");
        std::size_t end = line.find_first_of("/:", sp == std::string::npos ? 0 : sp);
        if (sp != std::string::npos && end != std::string::npos && end > sp) {
            std::string option = line.substr(sp + 1, end - sp - 1);
            while (!option.empty() && (option.back() == ' ' || option.back() == '\t'))
                option.pop_back();
            option.erase(0, option.find_first_not_of(" \t"));
            raw.optionLines.insert(line.substr(1, sp - 1) + " " + option);
            if (!openKey.empty() && line.compare(1, sp - 1, openKey) == 0 && sp - 1 == openKey.size()) {
                std::vector<std::string>& choices = raw.blockChoices[openKey];
                if (std::find(choices.begin(), choices.end(), option) == choices.end())
                    choices.push_back(option);
            }
        }
    }
    return raw;
}

bool validUtf8Ascii(const std::string& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

std::vector<std::string> corpusFiles() {
    using kestrel::test::PpdCorpus;
    if (const char* dir = std::getenv("KESTREL_PPD_CORPUS"); dir && *dir) {
        std::vector<std::string> all = PpdCorpus::filesIn(dir);
        const char* every = std::getenv("KESTREL_PPD_CORPUS_ALL");
        std::size_t want = 3 * kPerDriver;
        if ((every && std::string(every) == "1") || all.size() <= want)
            return all;
        std::vector<std::string> sample;
        for (std::size_t i = 0; i < want; ++i)
            sample.push_back(all[i * all.size() / want]);
        return sample;
    }
    return PpdCorpus::cached(kPerDriver);
}

TEST(PPDCorpus, RealFilesReadConsistentlyWithTheirText) {
    if (kestrel::test::PpdCorpus::drivers().empty())
        GTEST_SKIP() << "no PPD driver programs installed in /usr/lib/cups/driver";
    std::vector<std::string> files = corpusFiles();
    ASSERT_GE(files.size(), 100u) << "too few PPD files could be extracted";

    std::size_t checked = 0, names = 0, nonAsciiNames = 0, pageSizes = 0, defaults = 0, uiKeys = 0;
    std::map<std::string, std::vector<std::string>> exceptions;  // kind -> "file: detail"
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        std::string text = readAll(path);
        RawFile raw = scan(text);
        auto parser = PPDParser::parseFile(String(path));
        ASSERT_NE(parser, nullptr);
        ++checked;
        std::string file = path.substr(path.rfind('/') + 1);

        // Printer name: the name scan and the full parse agree with the text.
        std::string expected = raw.haveNick ? raw.nickName : raw.modelName;
        String scanned = PPDParser::getPPDPrinterName(String(path));
        EXPECT_EQ(scanned, parser->getPrinterName());
        if (validUtf8Ascii(expected) && expected.find('<') == std::string::npos) {
            EXPECT_EQ(scanned, expected);
            ++names;
        } else {
            ++nonAsciiNames;  // hex or 8-bit: converted to UTF-8, compared above only between the two reads
        }

        // Every *OpenUI key is a user-interface key.
        for (const std::string& ui : raw.openUI) {
            const PPDKey* k = parser->getKey(String(ui));
            ASSERT_NE(k, nullptr) << ui;
            EXPECT_TRUE(k->isUIKey()) << ui;
            // Its choices are the lines of its block, no others.
            std::vector<std::string> values;
            for (int i = 0; i < k->getValueCount(); ++i)
                values.push_back(k->getValue(i)->getOption().str());
            EXPECT_EQ(values, raw.blockChoices[ui]) << ui;
            ++uiKeys;
        }

        // Every page size has dimensions, unless the file lacks the line.
        if (const PPDKey* ps = parser->getKey(String("PageSize"))) {
            for (int i = 0; i < ps->getValueCount(); ++i) {
                const String& option = ps->getValue(i)->getOption();
                int w = 0, h = 0;
                if (parser->getPaperDimension(option, w, h)) {
                    EXPECT_GT(w, 0) << option.str();
                    EXPECT_GT(h, 0) << option.str();
                    ++pageSizes;
                } else {
                    EXPECT_EQ(raw.optionLines.count("PaperDimension " + option.str()), 0u)
                        << option.str() << " has a *PaperDimension line the reader missed";
                    exceptions["page size without *PaperDimension"].push_back(file + ": " + option.str());
                }
            }
        }

        // Every default is among its key's values, unless the file names an
        // option it does not define.
        for (int i = 0; i < parser->getKeyCount(); ++i) {
            const PPDKey* k = parser->getKey(i);
            if (k->getDefaultOption().IsEmpty())
                continue;
            if (k->getDefaultValue()) {
                EXPECT_EQ(k->getDefaultValue()->getOption(), k->getDefaultOption());
                ++defaults;
                continue;
            }
            std::string line = k->getName().str() + " " + k->getDefaultOption().str();
            EXPECT_EQ(raw.optionLines.count(line), 0u) << "*" << line << " is in the file but was not read";
            exceptions["default not among the values"].push_back(file + ": " + line);
        }

        // The context starts at the defaults (an option without one at its
        // first choice) and its buffer restores them.
        PPDContext ctx(parser.get());
        for (int i = 0; i < parser->getKeyCount(); ++i) {
            const PPDKey* k = parser->getKey(i);
            bool first = k->isUIKey() && k->getDefaultOption().IsEmpty();
            ASSERT_EQ(ctx.getValue(k), first ? k->getValue(0) : k->getDefaultValue()) << k->getName().str();
        }
        ULONG length = 0;
        char* buffer = ctx.getStreamableBuffer(length);
        PPDContext back(parser.get());
        for (int i = 0; i < parser->getKeyCount(); ++i)
            back.setValue(parser->getKey(i), nullptr);
        if (buffer) {
            EXPECT_TRUE(back.rebuildFromStreamBuffer(buffer, length));
        }
        delete[] buffer;
        for (int i = 0; i < parser->getKeyCount(); ++i)
            ASSERT_EQ(back.getValue(parser->getKey(i)), ctx.getValue(parser->getKey(i)));
    }

    std::cout << "corpus: " << checked << " files, " << names << " names compared (" << nonAsciiNames
              << " with 8-bit or hex text), " << uiKeys << " user-interface keys, " << pageSizes
              << " page sizes with dimensions, " << defaults << " defaults found\n";
    for (const auto& [kind, list] : exceptions) {
        std::set<std::string> filesHit;
        for (const std::string& e : list)
            filesHit.insert(e.substr(0, e.find(':')));
        std::map<std::string, int> what;  // the detail without the file name
        for (const std::string& e : list)
            ++what[e.substr(e.find(':') + 2)];
        std::cout << "  files that contradict themselves, " << kind << ": " << list.size() << " cases in "
                  << filesHit.size() << " files:";
        for (const auto& [detail, n] : what)
            std::cout << " " << detail << " (" << n << ")";
        std::cout << "\n";
    }
    RecordProperty("files", static_cast<int>(checked));
}

}  // namespace
