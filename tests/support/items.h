#pragma once
// Items as the tree and the lists hold them, for tests that build their own.

#include "core/item_set.h"

#include <cstdint>
#include <memory>
#include <string>

namespace quenby::testing {

inline std::unique_ptr<ItemSet> ItemOf(int level, uint32_t type, int store,
    const std::string& description, const std::string& folder = "", const std::string& file = "")
{
    auto item = std::make_unique<ItemSet>();
    item->PLevel = level;
    item->PType = type;
    item->StoreInd = store;
    item->Description = description;
    item->Folder = folder;
    item->FileName = file;
    return item;
}

} // namespace quenby::testing
