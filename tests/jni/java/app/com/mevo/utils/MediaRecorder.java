package com.mevo.utils;

import com.vt.jnitest.Calls;
import java.io.File;

public class MediaRecorder {
    // Also tells whether a file was still at the path when recording began.
    public static void start(String path) { Calls.enter("start|" + path + "|" + (new File(path).exists() ? "exists" : "free")); }
    public static void stop() { Calls.enter("stop"); }
}
