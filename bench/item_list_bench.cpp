// The item-list builders and the tree items over the whole installation.

#include "bench/benches.h"

#include <cstdio>

namespace quenby::bench {

bool RunItemListBench(BenchWorld&, const Installation&)
{
    std::printf("\n=== Item lists ===\n  (not built yet)\n");
    return true;
}

} // namespace quenby::bench
