package com.mevo.utils;

public class ImageCrop {
    public static native void onImageSaved(String path);
}
