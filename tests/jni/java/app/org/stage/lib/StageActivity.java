package org.stage.lib;

import com.vt.jnitest.Calls;

public class StageActivity {
    public static String C2Android(String text, int number, float value, boolean flag) {
        Calls.enter("C2Android|" + text + "|" + number + "|" + value + "|" + flag);
        return Calls.get("C2Android");
    }
}
