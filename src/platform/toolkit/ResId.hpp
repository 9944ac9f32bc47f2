#pragma once

#include "platform/tools/Export.hpp"

#include <cstdint>

class ResMgr;

// Resource types.
constexpr std::uint32_t RSC_NOTYPE = 256;

// The address of one resource: its number and the manager that resolves it.
struct KESTREL_EXPORT ResId {
    void* pResource = nullptr;
    std::uint16_t nId = 0;
    std::uint32_t nRT = RSC_NOTYPE;
    ResMgr* pResMgr = nullptr;
    std::uint32_t nRT2 = RSC_NOTYPE;

    ResId() = default;
    ResId(std::uint16_t id, ResMgr* mgr) : nId(id), pResMgr(mgr) {}

    std::uint16_t GetId() const { return nId; }
    ResMgr* GetResMgr() const { return pResMgr; }
};
