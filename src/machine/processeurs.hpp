// How many threads a parallel search may usefully run.
#pragma once

#include <optional>
#include <string_view>

namespace egyptiens {

// The number of CPUs the process may run on (its affinity mask), lowered to
// the CPU quota of its control group when one is set; at least 1.
unsigned processeurs_disponibles();

// The quota in whole CPUs, rounded up: from the text of cgroup v2's cpu.max
// ("quota period", or "max period" for none), or from those of cgroup v1's
// cpu.cfs_quota_us and cpu.cfs_period_us (a quota of -1 for none). Nothing
// when there is no quota or the text is not understood.
std::optional<unsigned> processeurs_du_quota(std::string_view cpu_max);
std::optional<unsigned> processeurs_du_quota(std::string_view quota, std::string_view periode);

}  // namespace egyptiens
