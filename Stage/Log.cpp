/*
 * Formats log lines and keeps the latest ones in memory for the whole process. log() and
 * logWithTag() both pass through logv(), which builds the text, echoes it if asked and then
 * appends it to one shared buffer. The LogRecorder methods read or change that same buffer, so
 * they take the same mutex. Formatting happens before the lock, so a long line doesn't hold up
 * other threads.
 */
#include "Stage/Log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <mutex>

namespace stage {

namespace {
struct LogState {
    std::mutex mutex;
    std::deque<LogLine> lines;
    size_t capacity = 10000;
    // A process without a host (an app's JVM loading the library) reads the log on standard output
    // when STAGE_LOG_STDOUT is set, as a device's log is read from outside the app.
    bool echo = std::getenv("STAGE_LOG_STDOUT") != nullptr;
};
LogState& state() {
    static LogState* s = new LogState;  // never destroyed: other threads may log during exit
    return *s;
}
const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Verbose:
            return "V";
        case LogLevel::Debug:
            return "D";
        case LogLevel::Info:
            return "I";
        case LogLevel::Warn:
            return "W";
        case LogLevel::Error:
            return "E";
    }
    return "?";
}
}  // namespace

void logv(LogLevel level, const char* tag, const char* format, va_list args) {
    if (!format) return;
    char buffer[1024];
    // The arguments may be walked twice, and a va_list is spent after one pass, so the first try
    // uses a copy and leaves args for the second.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    std::string text;
    if (n < 0) {
        // A failed conversion still leaves a trace: the raw format string is logged.
        text = format;
    } else if (static_cast<size_t>(n) < sizeof buffer) {
        text.assign(buffer, static_cast<size_t>(n));
    } else {
        // n excludes the closing zero. A text of 1024 characters misses the 1024-byte buffer, so
        // 1025 bytes are taken for the second pass and then cut back to 1024.
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<size_t>(n));
    }
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.echo) {
        // Wall time, level and source (the tag; "app" for plain lines), then the text as logged.
        const auto now = std::chrono::system_clock::now();
        const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
        const long millis = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
        std::tm local{};
        localtime_r(&seconds, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
        std::fprintf(stdout, "%s.%03ld %s %s: %s\n", stamp, millis, levelName(level),
                     tag && *tag ? tag : "app", text.c_str());
        std::fflush(stdout);
    }
    // The text is moved out here, so the echo above has to come first.
    s.lines.push_back(LogLine{level, tag ? tag : "", std::move(text)});
    while (s.lines.size() > s.capacity) s.lines.pop_front();
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logv(LogLevel::Debug, "", format, args);
    va_end(args);
}

void logWithTag(LogLevel level, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    logv(level, tag, format, args);
    va_end(args);
}

std::vector<LogLine> LogRecorder::lines() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return {s.lines.begin(), s.lines.end()};
}

std::vector<std::string> LogRecorder::texts() {
    std::vector<std::string> out;
    // lines() returns a copy and has let go of the mutex by now; holding it here around the call
    // would deadlock.
    for (auto& l : lines()) out.push_back(l.text);
    return out;
}

bool LogRecorder::contains(const std::string& text) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The whole text has to match, not a part of it.
    for (auto& l : s.lines)
        if (l.text == text) return true;
    return false;
}

void LogRecorder::clear() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.lines.clear();
}

void LogRecorder::setEcho(bool echo) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.echo = echo;
}

void LogRecorder::setCapacity(size_t lines) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Zero is raised to one, so the newest line survives the trimming.
    s.capacity = lines == 0 ? 1 : lines;
    while (s.lines.size() > s.capacity) s.lines.pop_front();
}

}  // namespace stage
