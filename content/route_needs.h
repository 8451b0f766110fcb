#pragma once
// What a set of routes needs of consists and stock: the first step of working out what must stay
// in the MSTS folder for a run.

#include "core/item_set.h"
#include "core/record_lists.h"

#include <vector>

namespace quenby {

class ObjectTreeNode;
struct ContentScope;

// What the routes need: the consists their services run (into consists, PLevel 3, PType +
// PTYPE_MAINTENANCE_CONSIST) and the stock of those consists and of the routes' activities (into
// stock, PLevel 2, PType + PTYPE_MAINTENANCE_STOCK). Either list may be null. The route nodes'
// data are route items; their Activities headings are read. Every file is parsed again. True
// when every activity, service and consist was read; activities that cannot be read are not
// reported, services and consists are.
bool CollectRouteNeeds(ContentScope& scope, const std::vector<ObjectTreeNode*>& routes,
    RecordList<ItemSet>* consists, RecordList<ItemSet>* stock);

} // namespace quenby
