/*
 * Each replaceable function lives in a function-local static built on first use, so setters and
 * callers may run during other files' static initialisation; an empty one is tested before it is
 * called.
 */
#include "VDialogServices.h"

#include <utility>

namespace VDialogServices {
namespace {
TextLookup& Lookup() {
    static TextLookup lookup;
    return lookup;
}
ClickSound& Sound() {
    static ClickSound sound;
    return sound;
}
}  // namespace

void SetTextLookup(TextLookup lookup) {
    Lookup() = std::move(lookup);
}

void SetClickSound(ClickSound sound) {
    Sound() = std::move(sound);
}

std::string GetText(const std::string& key) {
    const TextLookup& lookup = Lookup();
    return lookup ? lookup(key) : key;
}

void PlayClickedEffect() {
    if (const ClickSound& sound = Sound()) sound();
}

}  // namespace VDialogServices
