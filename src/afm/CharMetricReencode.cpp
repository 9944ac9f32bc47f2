#include "afm/CharMetricReencode.hpp"

#include <cstdlib>
#include <cstring>

#include "afm/AfmRelease.hpp"

namespace kestrel {

CharMetricInfo* findCharMetric(CharMetricInfo* cmi, int count, const char* name) {
    if (!cmi || !name) return nullptr;
    for (int i = 0; i < count; ++i) {
        if (cmi[i].name && std::strcmp(cmi[i].name, name) == 0) return &cmi[i];
    }
    return nullptr;
}

namespace {

// The parser keeps the names in the array's own block, which goes with the
// old array: each name gets a block of its own first, so that the new array
// can take names over. False (nothing changed) when memory is short.
bool detachNames(CharMetricInfo* cmi, int count) {
    AfmBlock block(cmi);
    if (!cmi || count <= 0) return true;
    auto** copies = static_cast<char**>(std::calloc(static_cast<std::size_t>(count), sizeof(char*)));
    bool ok = copies != nullptr;
    for (int i = 0; ok && i < count; ++i) {
        if (block.holds(cmi[i].name)) ok = (copies[i] = strdup(cmi[i].name)) != nullptr;
    }
    for (int i = 0; copies && i < count; ++i) {
        if (!copies[i]) continue;
        if (ok) cmi[i].name = copies[i];  // the old text stays in the block until it goes
        else std::free(copies[i]);
    }
    std::free(copies);
    return ok;
}

}  // namespace

bool reencodeCharMetricInfo(XpFontInfo* fi, char* const* encoding) {
    if (!fi || !encoding) return false;
    auto* fresh = static_cast<CharMetricInfo*>(std::calloc(256, sizeof(CharMetricInfo)));
    if (!fresh) return false;
    if (!detachNames(fi->cmi, fi->numOfChars)) {
        std::free(fresh);
        return false;
    }
    int copies = 0;
    for (int code = 0; code < 256; ++code) {
        if (!encoding[code]) continue;
        CharMetricInfo* old = findCharMetric(fi->cmi, fi->numOfChars, encoding[code]);
        if (!old) continue;
        fresh[copies] = *old;
        fresh[copies].code = code;
        old->name = nullptr;  // the copy owns the name and ligatures now
        old->ligs = nullptr;
        ++copies;
    }
    releaseCharMetricInfo(fi->cmi, fi->numOfChars);
    fi->cmi = fresh;
    fi->numOfChars = copies;
    return true;
}

}  // namespace kestrel
