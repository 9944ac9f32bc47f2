// Parses arbitrary bytes as a PPD file, walks everything the parser offers
// and runs a context over it: every value of every key set (with and without
// the constraints checked) and the option state stored and restored. The
// name scan and the parser must both read the file without a crash, a leak
// or a hang and agree on the printer name; a file the parser takes must
// leave its keys, values and constraints pointing into the parser itself,
// and the stored option state must restore every key's value.
//
// The bytes are also read as a compressed PPD, once as they are (an archive
// of arbitrary bytes must fail cleanly) and once packed with gzip: then the
// name scan of the archive must answer the plain file's name, and the
// archive must inflate to exactly the bytes.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <zlib.h>

#include "FuzzTempDir.hpp"
#include "platform/printer/PPDArchive.hpp"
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

std::string gzipped(const unsigned char* data, std::size_t size) {
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
    std::string out(deflateBound(&z, static_cast<uLong>(size)), '\0');
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

void readCompressed(const unsigned char* data, std::size_t size, const String& plainName) {
    const std::string archive = fuzzDir() + "/driver.ppd.gz";
    const DirEntry target(String(fuzzDir() + "/inflated.PPD"));
    std::string why;
    // Arbitrary bytes as an archive: whatever they inflate to is read.
    writeInput(archive, data, size);
    PPDParser::getPPDPrinterName(String(archive));
    ppd::inflateFile(archive, target, why);
    // The bytes packed: the same name, the same text. An *Include would
    // reach other files from the archive than from the plain file.
    const std::string packed = gzipped(data, size);
    writeInput(archive, reinterpret_cast<const unsigned char*>(packed.data()), packed.size());
    if (::memmem(data, size, "Include", 7) == nullptr && PPDParser::getPPDPrinterName(String(archive)) != plainName)
        std::abort();
    if (ppd::inflateFile(archive, target, why) != 0) std::abort();
    const std::string back = readBack(target.GetFull().str());
    if (back.size() != size || (size > 0 && std::memcmp(back.data(), data, size) != 0)) std::abort();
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
    readCompressed(data, size, scanned);
    clearDir(fuzzDir());
    return 0;
}
