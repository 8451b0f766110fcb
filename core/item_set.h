#pragma once
// ItemSet: the one record with which the tree, the named lists, the editors, the reports and the
// store engine describe an item. Its bits and store indicators are shared by all.

#include <cstdint>
#include <string>

namespace quenby {

// Item-kind bits of PType.
inline constexpr uint32_t PTYPE_GLOBAL = 0x1;
inline constexpr uint32_t PTYPE_ROUTE = 0x2;
inline constexpr uint32_t PTYPE_ACTIVITY = 0x4;
inline constexpr uint32_t PTYPE_EXPLORE_MODE_CONSIST = 0x8;
inline constexpr uint32_t PTYPE_HEADING = 0x10;
inline constexpr uint32_t PTYPE_MAINTENANCE_CONSIST = 0x20;
inline constexpr uint32_t PTYPE_MAINTENANCE_STOCK = 0x40;
inline constexpr uint32_t PTYPE_SERVICE = 0x200000;
inline constexpr uint32_t PTYPE_CONSIST = 0x400000;
inline constexpr uint32_t PTYPE_PATH = 0x800000;
inline constexpr uint32_t PTYPE_EXPLORE_MODE_PATH = 0x1000000;
inline constexpr uint32_t PTYPE_MAINTENANCE_PATH = 0x2000000;
inline constexpr uint32_t PTYPE_TRAFFIC = 0x4000000;
inline constexpr uint32_t PTYPE_STOCK_ITEM = 0x8000000;
inline constexpr uint32_t PTYPE_LIST_KINDS = 0x3000068;
inline constexpr uint32_t PTYPE_SELECTION_BITS = 0x300006f;

// Property bits and marks.
inline constexpr uint32_t PTYPE_ENGINE = 0x80;
inline constexpr uint32_t PTYPE_LIGHT_ENGINE = 0x80;
inline constexpr uint32_t PTYPE_TENDER = 0x100;
inline constexpr uint32_t PTYPE_CARRIAGE = 0x200;
inline constexpr uint32_t PTYPE_FREIGHT = 0x400;
inline constexpr uint32_t PTYPE_STEAM = 0x800;
inline constexpr uint32_t PTYPE_DIESEL = 0x1000;
inline constexpr uint32_t PTYPE_ELECTRIC = 0x2000;
inline constexpr uint32_t PTYPE_DRIVEABLE = 0x4000;
inline constexpr uint32_t PTYPE_ELECTRIFIED = 0x8000;
inline constexpr uint32_t PTYPE_NAME_DIFFERS = 0x10000;
inline constexpr uint32_t PTYPE_ENGINE_NAME_DIFFERS = 0x20000;
inline constexpr uint32_t PTYPE_FIRST_ENTRY_ONLY = 0x80000;
inline constexpr uint32_t PTYPE_USED_IN_ROUTE = 0x100000;
inline constexpr uint32_t PTYPE_AI_LOCO = 0x20000000;

// StoreInd values.
inline constexpr int STORE_IND_NONE = -1;
inline constexpr int STORE_IND_IN_USE = 1;
inline constexpr int STORE_IND_IN_STORE = 2;
inline constexpr int STORE_IND_ERROR = 4; // added to 1 or 2
inline constexpr int STORE_IND_FROM_LIST = 8;
inline constexpr int STORE_IND_LIST_OFF = 11;
inline constexpr int STORE_IND_LIST_ON = 12;

struct ItemSet {
    int32_t PLevel = 0;
    uint32_t PType = 0;
    int32_t StoreInd = STORE_IND_NONE;
    std::string Description;
    std::string Folder;
    std::string FileName;
    std::string Extra1;
    std::string Extra2;
};

} // namespace quenby
