package com.mevo.texas;

public class AmazonS3Adapter {
    public void UploadImang(String path, String key, String accessKeyId, String secret) {}  // not static
}
