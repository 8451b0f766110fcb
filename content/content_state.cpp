#include "content/content_state.h"

namespace quenby {

RecordList<ItemSet> StockCacheList;
RecordList<ItemSet> ConsistCacheList;
RecordList<ItemSet> PathCacheList;

} // namespace quenby
