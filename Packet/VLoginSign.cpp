/*
 * Joins salt and decimal time with no separator, then hashes them.
 */
#include "VLoginSign.h"

#include "VMD5.h"

std::string VMakeLoginSign(const std::string& salt, int32_t time) {
    const std::string text = salt + std::to_string(time);
    return MD5Encrypt(text.data(), static_cast<unsigned>(text.size()));
}
