// A console reporter of Google Benchmark that also keeps the median of each
// benchmark (or its single run), for the comparison tables the benchmarks print.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace egyptiens {

class Releve : public benchmark::ConsoleReporter {
 public:
  Releve() : ConsoleReporter(OO_Tabular) {}

  std::map<std::string, double> medianes;  // name -> seconds

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const bool seul = r.repetitions <= 1 && r.run_type == Run::RT_Iteration;
      if (seul || (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median"))
        medianes[r.run_name.function_name] = r.real_accumulated_time / static_cast<double>(r.iterations);
    }
  }
};

}  // namespace egyptiens
