package com.mevo.texas;

import com.vt.jnitest.Calls;

public class AmazonS3Adapter {
    public static void UploadImang(String path, String key, String accessKeyId, String secret) {
        Calls.enter("UploadImang|" + path + "|" + key + "|" + accessKeyId + "|" + secret);
    }
    public static native void UploadImangCallback();
}
