#pragma once
// What the shared dialogs take from the localisation and audio modules: the text of a key and the
// click sound. Kept behind two replaceable functions so the dialogs build and test on their own;
// the game object points them at the real modules at start-up.
#include <functional>
#include <string>

namespace VDialogServices {

using TextLookup = std::function<std::string(const std::string& key)>;
using ClickSound = std::function<void()>;

// Null restores the default: the key itself as its text, and no sound.
void SetTextLookup(TextLookup lookup);
void SetClickSound(ClickSound sound);

std::string GetText(const std::string& key);
void PlayClickedEffect();

}  // namespace VDialogServices
