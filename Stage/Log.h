#pragma once
// The log: printf-style lines, callable from any thread. Every line is recorded (the most recent
// ones, up to a bound) so tests can read it, and echoed to standard output when the host asks (or
// STAGE_LOG_STDOUT is set), as "YYYY-MM-DD HH:MM:SS.mmm L source: text" (L the level's letter, the
// source the tag or "app").
#include <cstdarg>
#include <string>
#include <vector>

namespace stage {

enum class LogLevel { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };

struct LogLine {
    LogLevel level;
    std::string tag;  // empty for plain log() lines
    std::string text;
};

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The platform log with a tag and a level.
void logWithTag(LogLevel level, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void logv(LogLevel level, const char* tag, const char* format, va_list args);

class LogRecorder {
public:
    // Snapshot of the recorded lines, oldest first.
    static std::vector<LogLine> lines();
    static std::vector<std::string> texts();
    static bool contains(const std::string& text);
    static void clear();
    static void setEcho(bool echo);
    // Lines kept; older ones are dropped first.
    static void setCapacity(size_t lines);
};

}  // namespace stage
