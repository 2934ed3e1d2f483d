#pragma once
// The network layer's one log line: printf-style, to standard error, newline added.

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void VNetLog(const char* format, ...);
