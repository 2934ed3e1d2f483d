/*
 * Sets up logging and the file folders, launches the application, then steps the director frame by
 * frame until it ends or the time limit passes. The folders are set before the launch, so the
 * application can already use them while it starts.
 */
#include "Stage/Host.h"

#include <chrono>
#include <thread>

#include "Stage/Application.h"
#include "Stage/Director.h"
#include "Stage/Files.h"
#include "Stage/Log.h"

namespace stage {

int runHost(Application& app, const HostOptions& options) {
    LogRecorder::setEcho(options.echoLog);
    FileUtils* files = FileUtils::getInstance();
    files->setWritablePath(options.writablePath);
    files->createDirectory(files->getWritablePath());
    files->setAssetsRoot(options.assetsRoot);
    if (!options.searchPaths.empty()) files->setSearchPaths(options.searchPaths);

    Director* director = Director::getInstance();
    if (!app.launch()) return 1;

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto last = start;
    auto next = start;
    while (!director->isEnded()) {
        const auto interval = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(director->getAnimationInterval()));
        // The deadline grows from the previous deadline, not from the wake-up time, so small
        // oversleeps don't add up.
        next += interval;
        std::this_thread::sleep_until(next);
        const auto now = Clock::now();
        // A stalled host (debugger, suspend) resumes without a burst of catch-up frames.
        if (now - next > interval * 4) next = now;
        // After a stall dt still spans the whole gap; just the schedule was reset.
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        director->step(dt);
        if (options.runSeconds > 0 &&
            std::chrono::duration<double>(now - start).count() >= options.runSeconds)
            break;
    }
    return 0;
}

}  // namespace stage
