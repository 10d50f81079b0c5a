// Waiting for what another thread or process does, where no main loop runs.
#pragma once

#include <glib.h>

#include <functional>

// Looks every 10 ms, for seconds at the most, until done holds; whether it does at the end. The
// bound only ends a wait that failed.
inline bool wait_for(const std::function<bool()> &done, int seconds = 20)
{
    for (int i = 0; i < seconds * 100; ++i) {
        if (done())
            return true;
        g_usleep(10000);
    }
    return done();
}
