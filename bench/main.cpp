// cartivo-bench: prints the launcher's speed figures beside a reference for each.
#include "bench.h"

int main() {
    std::printf("%-44s %13s %13s\n", "figure", "Cartivo", "reference");
    cartivo::bench::RunUnpackBenchmarks();
    return 0;
}
