// Parses arbitrary bytes as a PPD file, walks everything the parser offers
// and runs a context over it: every value of every key set (with and without
// the constraints checked) and the option state stored and restored. The
// name scan and the parser must both read the file without a crash, a leak
// or a hang and agree on the printer name; a file the parser takes must
// leave its keys, values and constraints pointing into the parser itself,
// and the stored option state must restore every key's value.
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzTempDir.hpp"
#include "platform/printer/PPDContext.hpp"
#include "platform/printer/PPDParser.hpp"

namespace {

void walkKeys(const PPDParser& parser) {
    for (int k = 0; k < parser.getKeyCount(); ++k) {
        const PPDKey* key = parser.getKey(k);
        if (!key || key->getIndex() != k || parser.getKey(key->getName()) == nullptr) std::abort();
        for (int v = 0; v < key->getValueCount(); ++v) {
            const PPDValue* value = key->getValue(v);
            if (!value || !key->getValue(value->getOption())) std::abort();
        }
        const PPDValue* def = key->getDefaultValue();
        if (def && key->getValue(def->getOption()) == nullptr) std::abort();
    }
    for (const PPDConstraint& c : parser.getConstraints()) {
        if (!parser.hasKey(c.m_pKey1) || !parser.hasKey(c.m_pKey2)) std::abort();
    }
}

void walkPapers(const PPDParser& parser) {
    String paper = parser.getDefaultPaperDimension();
    int width = 0, height = 0, left = 0, right = 0, top = 0, bottom = 0;
    if (!paper.IsEmpty() && parser.getPaperDimension(paper, width, height)) {
        parser.matchPaper(width, height);
        parser.matchPaper(height, width);
    }
    parser.getMargins(paper, left, right, top, bottom);
}

void runContext(const PPDParser& parser) {
    PPDContext context(&parser);
    for (int k = 0; k < parser.getKeyCount(); ++k) {
        const PPDKey* key = parser.getKey(k);
        for (int v = 0; v < key->getValueCount(); ++v) {
            context.setValue(key, key->getValue(v), v % 2 == 0);
            context.checkConstraints(key, key->getValue(v));
        }
    }
    ULONG length = 0;
    std::unique_ptr<char[]> buffer(context.getStreamableBuffer(length));
    PPDContext again(&parser);
    if (buffer && !again.rebuildFromStreamBuffer(buffer.get(), length)) std::abort();
    // The stored state gives back every key's value.
    for (int k = 0; k < parser.getKeyCount(); ++k) {
        const PPDKey* key = parser.getKey(k);
        if (again.getValue(key) != context.getValue(key)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string path = fuzzDir() + "/driver.PPD";
    writeInput(path, data, size);
    const String scanned = PPDParser::getPPDPrinterName(String(path));
    if (std::unique_ptr<PPDParser> parser = PPDParser::parseFile(String(path))) {
        // The name scan and the full parse read the same printer name.
        if (parser->getPrinterName() != scanned) std::abort();
        walkKeys(*parser);
        walkPapers(*parser);
        runContext(*parser);
    }
    clearDir(fuzzDir());
    return 0;
}
