#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// How many cases the sweeps run at once: one per processor unless SORVANE_RELIABILITY_JOBS says.
inline std::size_t ParallelWorkers() {
    if (const char* jobs = std::getenv("SORVANE_RELIABILITY_JOBS"); jobs && std::atoi(jobs) > 0)
        return static_cast<std::size_t>(std::atoi(jobs));
    return std::max<std::size_t>(std::thread::hardware_concurrency(), 1);
}

// Runs work(caseIndex, workerIndex) for every case, on `workers` threads; each worker's cases run one
// after the other, so a worker can keep its own folder.
template <class Work>
void ForEachCaseInParallel(std::size_t cases, std::size_t workers, Work work) {
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (std::size_t worker = 0; worker < std::min(workers, std::max<std::size_t>(cases, 1)); ++worker)
        threads.emplace_back([&, worker] {
            for (std::size_t index; (index = next.fetch_add(1)) < cases;)
                work(index, worker);
        });
    for (std::thread& thread : threads)
        thread.join();
}

// A number from the environment, or the fallback.
inline int NumberFromEnvironment(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}
