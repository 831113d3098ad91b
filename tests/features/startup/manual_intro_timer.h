#pragma once

#include <memory>

#include "features/startup/intro_timer.h"

/// An intro timer driven by the test: fire() stands for the interval having passed. What happened to it stays
/// readable through `log` after the timer itself is gone.
class ManualIntroTimer : public IntroTimer
{
public:
    struct Log
    {
        int starts = 0;
        int lastIntervalMs = 0;
        bool active = false;
        bool cancelled = false;
    };

    explicit ManualIntroTimer(std::shared_ptr<Log> log = std::make_shared<Log>()) : _log(std::move(log)) {}

    void start(int intervalMs) override
    {
        ++_log->starts;
        _log->lastIntervalMs = intervalMs;
        _log->active = true;
    }
    void cancel() override
    {
        if (_log->active)
            _log->cancelled = true;
        _log->active = false;
    }
    bool isActive() const override { return _log->active; }

    void fire()
    {
        if (!_log->active)
            return;
        _log->active = false;
        Q_EMIT fired();
    }

    std::shared_ptr<Log> log() const { return _log; }

private:
    std::shared_ptr<Log> _log;
};
