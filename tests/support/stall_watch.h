#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

/**
 * How long the whole process was held back while it lives: a thread of its own wakes every 20 ms and keeps the
 * longest time between two wake-ups. A test that bounds how long its UI thread may stall subtracts this, so that a
 * pause of the machine (a virtual machine's host taking its cores, a loaded scheduler) is not counted as the UI's.
 */
class StallWatch
{
public:
    StallWatch()
        : _thread([this] { watch(); })
    {
    }
    ~StallWatch()
    {
        _running = false;
        _thread.join();
    }
    StallWatch(const StallWatch &) = delete;
    StallWatch &operator=(const StallWatch &) = delete;

    qint64 longestGapMs() const { return _longestGapMs.load(); }

private:
    void watch()
    {
        using Clock = std::chrono::steady_clock;
        auto last = Clock::now();
        while (_running) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const auto now = Clock::now();
            const qint64 gap = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
            _longestGapMs = std::max(_longestGapMs.load(), gap);
            last = now;
        }
    }

    std::atomic<bool> _running { true };
    std::atomic<qint64> _longestGapMs { 0 };
    std::thread _thread;
};
