/*
 * Formats into a 512-byte stack buffer, so longer messages are cut to 511 characters.
 */
#include "VNetwork/VNetLog.h"

#include <cstdarg>
#include <cstdio>

void VNetLog(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    std::fprintf(stderr, "%s\n", line);
}
