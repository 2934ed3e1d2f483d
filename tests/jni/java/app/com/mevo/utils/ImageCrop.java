package com.mevo.utils;

import com.vt.jnitest.Calls;

public class ImageCrop {
    public static void openPhoto() { Calls.enter("openPhoto"); }
    public static void openCamera() { Calls.enter("openCamera"); }
    public static native void onImageSaved(String path);
}
