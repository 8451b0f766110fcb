#pragma once
// The benchmarks the program runs, each over the same world and installation. Each prints its
// figures and returns whether every one of its targets was met.

#include "bench/bench_support.h"

namespace quenby::bench {

// Every reader over every file of its kind, from empty caches and with current caches.
bool RunReaderBench(BenchWorld& world, const Installation& installation);
// The item-list builders and the tree items, from empty caches and with current caches.
bool RunItemListBench(BenchWorld& world, const Installation& installation);
// MoveThing of the whole TRAINS tree into the storage folder and back, beside bare renames.
bool RunMoveBench(BenchWorld& world, const Installation& installation);

// The program's start with current caches up to a usable tree, beside the item builders.
bool RunStartupBench(BenchWorld& world, const Installation& installation);
// The object tree's lookups, the selection by node and the window state refresh, per node, on the
// whole tree and on a quarter of it.
bool RunTreeBench(BenchWorld& world, const Installation& installation);
// The texture and shape readers on generated files of real size; needs no installation.
bool RunModelBench();

// The Easy page's route click on both tabs beside the route's reads from the caches, and its
// rebuild after "Go!" beside the tree's.
bool RunEasyBench(BenchWorld& world, const Installation& installation);

// "Go!": the survey and the moves for one route wanted, then the reverse, with current caches.
bool RunGoBench(BenchWorld& world, const Installation& installation);

} // namespace quenby::bench
