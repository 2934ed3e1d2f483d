package org.stage.lib;

import com.vt.jnitest.Calls;

public class StageBitmap {
    public static int calcNumCharacterWithinWidth(String text, int width, String fontPath, int fontSize) {
        Calls.enter("calcNumCharacterWithinWidth|" + text + "|" + width + "|" + fontPath + "|" + fontSize);
        return text.length();
    }
}
