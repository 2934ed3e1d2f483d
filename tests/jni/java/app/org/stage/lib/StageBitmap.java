package org.stage.lib;

import com.vt.jnitest.Calls;

public class StageBitmap {
    // Answers the configured count of characters that fit, or the whole text's length.
    public static int calcNumCharacterWithinWidth(String text, int width, String fontPath, int fontSize) {
        Calls.enter("calcNumCharacterWithinWidth|" + text + "|" + width + "|" + fontPath + "|" + fontSize);
        String fit = Calls.get("calcNumCharacterWithinWidth");
        return fit != null ? Integer.parseInt(fit) : text.length();
    }
}
