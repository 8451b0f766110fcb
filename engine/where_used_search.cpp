#include "engine/where_used_search.h"

namespace quenby {

namespace {

    class NoSearch : public WhereUsedSearch {
    public:
        void ReportWhereUsed(TextPane*, const StringList&, int) override { }
        void FindPathAndServiceUsers(uint32_t, const StringList&, StringList*, StringList&) override
        {
        }
    };

    WhereUsedSearch* g_search = nullptr;

} // namespace

void SetWhereUsedSearch(WhereUsedSearch* search) { g_search = search; }

WhereUsedSearch& CurrentWhereUsedSearch()
{
    static NoSearch none;
    return g_search ? *g_search : none;
}

} // namespace quenby
