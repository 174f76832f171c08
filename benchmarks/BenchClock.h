// The benchmarks' clock: seconds from the performance counter.
#pragma once
#include <windows.h>

#include <algorithm>
#include <vector>

inline double Now()
{
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(freq.QuadPart);
}

// The CPU time of the calling thread, in seconds (unlike the wall clock,
// hardly moved by other programs on a loaded machine). Its clock ticks
// coarsely: report a mean over rounds, not the best.
inline double ThreadSeconds()
{
    FILETIME created, ended, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user)) return 0;
    auto seconds = [](const FILETIME& f) {
        return static_cast<double>((static_cast<ULONGLONG>(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

// The best (shortest) of the times taken.
struct BenchBest {
    double t = 1e30;
    void Take(double v) { if (v < t) t = v; }
};

// The ratios of pairs of times taken in turn (a figure and its baseline in
// the same spell of the processor's speed, see BenchRounds) and their
// median. A pair with a time of zero or less is left out.
class BenchRatios {
public:
    void Take(double numerator, double denominator)
    {
        if (numerator > 0 && denominator > 0) ratios_.push_back(numerator / denominator);
    }
    // The middle ratio, or the mean of the two middle ones of an even
    // count; 0 without any.
    double Median() const
    {
        if (ratios_.empty()) return 0;
        std::vector<double> sorted = ratios_;
        std::sort(sorted.begin(), sorted.end());
        const size_t half = sorted.size() / 2;
        return sorted.size() % 2 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
    }

private:
    std::vector<double> ratios_;
};

// Rounds of a timed piece of work: at least `least` of them, and more until
// `seconds` have passed since the first began (at most `most`). This
// machine's processors each run at about half speed for spells of up to
// several seconds (a fixed loop pinned to one processor shows it, with the
// load average low); the best of rounds spread over some seconds is the
// work's time at the processor's full speed, where the best of a few rounds
// in a row often is not.
//   for (BenchRounds r(rounds); r.Next();) { ... r.Index() ... }
class BenchRounds {
public:
    static constexpr double kSpreadSeconds = 5.0;
    explicit BenchRounds(int least, double seconds = kSpreadSeconds, int most = 1000)
        : least_(least), most_(most), seconds_(seconds) {}
    // Starts the next round; false when the rounds are done.
    bool Next()
    {
        if (done_ == 0) start_ = Now();
        if (done_ >= most_ || (done_ >= least_ && Now() - start_ >= seconds_)) return false;
        ++done_;
        return true;
    }
    int Index() const { return done_ - 1; }  // the running round, from 0
    int Done() const { return done_; }       // the rounds begun so far

private:
    int least_, most_;
    double seconds_;
    int done_ = 0;
    double start_ = 0;
};
