package com.mevo.texas;

public class AmazonS3Adapter {
    public static native void UploadImangCallback();
}
