#pragma once
// Our code against what a user would pick instead, on the same input, at three sizes. Before
// either side of a case is timed at a size, both are run once and their results compared
// (loops, areas, counts); a disagreement stops the program. At the end a table gives our
// time, the peer's, the ratio (the peer's time over ours) and how each grows between sizes
// (the exponent k of time ~ size^k).

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sidebyside {

// One size of a case: the two runs and the comparison of their results.
struct Sized {
    std::function<void()> ours;
    std::function<void()> theirs;
    // Runs both once; returns an empty text when they agree, else what differs. `summary`
    // receives what was compared, for the table.
    std::function<std::string(std::string& summary)> check;
    // Items one of our runs makes (lines, segments, ...), for a rate in the table; 0: none.
    double items = 0;
    const char* itemName = "";
};

struct Case {
    std::string name;
    std::string peer;
    std::vector<long> sizes; // three, growing
    std::function<Sized(long size)> make;
    double minTime = 0.2;
};

namespace detail {

struct Entry {
    Case c;
    std::map<long, std::shared_ptr<Sized>> sized;
    std::map<long, std::string> summary;
};

inline std::vector<std::unique_ptr<Entry>>& entries()
{
    static std::vector<std::unique_ptr<Entry>> list;
    return list;
}

// Built and checked on first use, so a filter runs only what it selects.
inline Sized& sizedOf(Entry& e, long size)
{
    auto it = e.sized.find(size);
    if (it != e.sized.end())
        return *it->second;
    auto s = std::make_shared<Sized>(e.c.make(size));
    std::string summary;
    const std::string diff = s->check(summary);
    if (!diff.empty()) {
        std::fprintf(stderr, "%s at %ld: ours and %s disagree: %s\n", e.c.name.c_str(), size, e.c.peer.c_str(),
                     diff.c_str());
        std::exit(1);
    }
    e.summary[size] = summary;
    return *e.sized.emplace(size, s).first->second;
}

// With --benchmark_repetitions (and --benchmark_enable_random_interleaving, so that a load
// that comes and goes falls on both sides alike) the table takes each side's median.
class Reporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::vector<double>> runs;
    std::map<std::string, double> seconds; // the median of each benchmark's runs

    void ReportRuns(const std::vector<Run>& list) override
    {
        for (const Run& r : list) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            std::vector<double>& v = runs[r.run_name.function_name];
            v.push_back(r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit));
            std::vector<double> sorted = v;
            std::sort(sorted.begin(), sorted.end());
            const size_t m = sorted.size() / 2;
            seconds[r.run_name.function_name] = sorted.size() % 2 ? sorted[m] : (sorted[m - 1] + sorted[m]) / 2;
        }
        ConsoleReporter::ReportRuns(list);
    }
};

inline std::string timeText(double s)
{
    char buf[32];
    if (s >= 1)
        std::snprintf(buf, sizeof buf, "%.3g s", s);
    else if (s >= 1e-3)
        std::snprintf(buf, sizeof buf, "%.3g ms", s * 1e3);
    else
        std::snprintf(buf, sizeof buf, "%.3g us", s * 1e6);
    return buf;
}

inline std::string benchName(const Entry& e, const char* side, long size)
{
    return e.c.name + "/" + side + "/" + std::to_string(size);
}

inline void printTable(const Reporter& rep)
{
    std::printf("\n%-40s %10s %12s %12s %8s  %s\n", "case (ratio = peer time / ours)", "size", "ours", "peer", "ratio",
                "compared");
    for (const auto& e : entries()) {
        std::vector<double> ours, theirs;
        std::vector<long> sizes;
        for (long n : e->c.sizes) {
            const auto a = rep.seconds.find(benchName(*e, "ours", n));
            const auto b = rep.seconds.find(benchName(*e, "peer", n));
            if (a == rep.seconds.end() || b == rep.seconds.end())
                continue;
            sizes.push_back(n);
            ours.push_back(a->second);
            theirs.push_back(b->second);
            const auto s = e->summary.find(n);
            std::string compared = s == e->summary.end() ? "" : s->second;
            const Sized& sz = *e->sized.at(n);
            if (sz.items > 0) {
                char buf[64];
                std::snprintf(buf, sizeof buf, "; ours %.3g M %s/s", sz.items / a->second / 1e6, sz.itemName);
                compared += buf;
            }
            std::printf("%-40s %10ld %12s %12s %7.2fx  %s\n", (e->c.name + " vs " + e->c.peer).c_str(), n,
                        timeText(a->second).c_str(), timeText(b->second).c_str(), b->second / a->second,
                        compared.c_str());
        }
        if (sizes.size() < 2)
            continue;
        std::string growth = "  growth ours:";
        for (size_t k = 1; k < sizes.size(); ++k) {
            char buf[64];
            std::snprintf(buf, sizeof buf, " n^%.2f",
                          std::log(ours[k] / ours[k - 1]) / std::log(double(sizes[k]) / sizes[k - 1]));
            growth += buf;
        }
        growth += ", peer:";
        for (size_t k = 1; k < sizes.size(); ++k) {
            char buf[64];
            std::snprintf(buf, sizeof buf, " n^%.2f",
                          std::log(theirs[k] / theirs[k - 1]) / std::log(double(sizes[k]) / sizes[k - 1]));
            growth += buf;
        }
        std::printf("%s\n", growth.c_str());
    }
}

} // namespace detail

inline void add(Case c)
{
    detail::entries().push_back(std::make_unique<detail::Entry>(detail::Entry{std::move(c), {}, {}}));
    detail::Entry* e = detail::entries().back().get();
    for (long n : e->c.sizes) {
        for (const char* side : {"ours", "peer"}) {
            const bool ours = side[0] == 'o';
            benchmark::RegisterBenchmark(detail::benchName(*e, side, n).c_str(),
                                         [e, n, ours](benchmark::State& state) {
                                             Sized& s = detail::sizedOf(*e, n);
                                             const std::function<void()>& f = ours ? s.ours : s.theirs;
                                             for (auto _ : state)
                                                 f();
                                         })
                ->Unit(benchmark::kMillisecond)
                ->MinTime(e->c.minTime)
                ->UseRealTime();
        }
    }
}

// The main of a side-by-side bench: registers nothing itself, runs what add() registered.
inline int run(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    detail::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    detail::printTable(reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace sidebyside
