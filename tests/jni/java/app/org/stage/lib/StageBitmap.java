package org.stage.lib;

import com.vt.jnitest.Calls;

public class StageBitmap {
    // Answers the configured count of characters that fit, or the whole text's length. With the
    // answer "measure" it measures as the stand-in's labels do: per code point, nothing for a control
    // character, half the font size for printable ASCII, the font size for anything else (U+FFFD
    // included); it counts UTF-16 units, so a character outside the BMP counts two.
    public static int calcNumCharacterWithinWidth(String text, int width, String fontPath, int fontSize) {
        Calls.enter("calcNumCharacterWithinWidth|" + text + "|" + width + "|" + fontPath + "|" + fontSize);
        String fit = Calls.get("calcNumCharacterWithinWidth");
        if ("measure".equals(fit)) return measure(text, width, fontSize);
        return fit != null ? Integer.parseInt(fit) : text.length();
    }

    private static int measure(String text, int width, int fontSize) {
        double used = 0;
        int units = 0;
        for (int i = 0; i < text.length();) {
            int cp = text.codePointAt(i);
            if (cp == '\n') break;
            double advance = cp < 0x20 ? 0 : cp < 0x7F ? fontSize / 2.0 : fontSize;
            if (used + advance > width + 1e-3) break;
            used += advance;
            int n = Character.charCount(cp);
            units += n;
            i += n;
        }
        return units;
    }
}
