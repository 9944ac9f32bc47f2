#include "common/XpResId.hpp"

#include "platform/toolkit/ResMgr.hpp"

namespace {
// The library's one resource manager: created by the first XpResId, kept
// for the life of the process, never released. The flag makes the creation
// happen once whatever it yields.
ResMgr* g_pResMgr = nullptr;
bool g_bResMgrCreated = false;

ResMgr* LibraryResMgr() {
    if (!g_bResMgrCreated) {
        g_pResMgr = ResMgr::CreateResMgr("kestrel569", 1023);
        g_bResMgrCreated = true;
    }
    return g_pResMgr;
}
}  // namespace

ResId XpResId(std::uint32_t id) {
    ResId aId;
    aId.pResource = nullptr;
    aId.nId = static_cast<std::uint16_t>(id & 0xFFFF);
    aId.nRT = RSC_NOTYPE;
    aId.pResMgr = LibraryResMgr();
    aId.nRT2 = RSC_NOTYPE;
    return aId;
}

ResMgr* XpGetResMgr() { return LibraryResMgr(); }

String XpResString(std::uint32_t id) {
    ResId aId = XpResId(id);
    return aId.pResMgr ? aId.pResMgr->GetString(aId.nId) : String();
}
