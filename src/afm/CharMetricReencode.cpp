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

bool reencodeCharMetricInfo(XpFontInfo* fi, char* const* encoding) {
    if (!fi || !encoding) return false;
    auto* fresh = static_cast<CharMetricInfo*>(std::calloc(256, sizeof(CharMetricInfo)));
    if (!fresh) return false;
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
