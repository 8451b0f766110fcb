// quenby_bench <MSTS folder> [readers|lists|moves|startup|tree|easy|go|models|all] [rounds]
// Runs the benchmarks over a generated installation and prints their figures beside the raw read
// of the same files. Exit code 1 when a target was missed, 2 when the world could not be set up.

#include "bench/benches.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    using namespace quenby::bench;
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr,
            "usage: %s <MSTS folder> [readers|lists|moves|startup|tree|easy|go|models|all] "
            "[rounds]\n",
            argv[0]);
        return 2;
    }
    const std::string which = argc >= 3 ? argv[2] : "all";
    if (argc == 4)
        SetRounds(std::atoi(argv[3]));
    if (which != "readers" && which != "lists" && which != "moves" && which != "startup"
        && which != "tree" && which != "easy" && which != "go" && which != "models"
        && which != "all") {
        std::fprintf(stderr, "unknown benchmark '%s'\n", which.c_str());
        return 2;
    }

    // The model readers take files written in memory: no installation is read.
    if (which == "models")
        return RunModelBench() ? 0 : 1;

    BenchWorld world(argv[1]);
    if (!world.Ready()) {
        std::fprintf(stderr, "quenby_bench: %s\n", world.Problem().c_str());
        return 2;
    }
    const auto start = Clock::now();
    const Installation installation = FindInstallation(world.MstsNative());
    std::printf("Installation %s: %zu files found in %s ms\n", world.MstsNative().c_str(),
        installation.FileCount(), Millis(SecondsSince(start)).c_str());
    for (int k = 0; k < static_cast<int>(FileKind::Count); ++k) {
        const auto kind = static_cast<FileKind>(k);
        std::printf("  %-10s %7zu files %12s\n", KindName(kind), installation.Of(kind).size(),
            MiB(installation.ByteCount(kind)).c_str());
    }

    bool met = true;
    if (which == "readers" || which == "all")
        met = RunReaderBench(world, installation) && met;
    if (which == "lists" || which == "all")
        met = RunItemListBench(world, installation) && met;
    if (which == "moves" || which == "all")
        met = RunMoveBench(world, installation) && met;
    if (which == "startup" || which == "all")
        met = RunStartupBench(world, installation) && met;
    if (which == "tree" || which == "all")
        met = RunTreeBench(world, installation) && met;
    if (which == "easy" || which == "all")
        met = RunEasyBench(world, installation) && met;
    if (which == "go" || which == "all")
        met = RunGoBench(world, installation) && met;
    if (which == "all")
        met = RunModelBench() && met;
    std::printf("\nPeak resident set at the end: %s\n", Kib(PeakKib()).c_str());
    std::fflush(stdout);
    return met ? 0 : 1;
}
