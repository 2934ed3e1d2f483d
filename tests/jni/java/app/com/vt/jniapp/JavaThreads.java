package com.vt.jniapp;

import com.mevo.texas.AmazonS3Adapter;
import com.mevo.texas.FacebookAdapter;
import com.mevo.texas.billing.Billing;
import com.mevo.utils.ImageCrop;

// Calls the native callbacks from a Java thread of its own, as the app's Java side does, and waits
// for it to end.
public final class JavaThreads {
    private static void onThread(Runnable r) throws InterruptedException {
        Thread t = new Thread(r, "java-callback");
        t.start();
        t.join();
    }

    public static void imageSaved(String path) throws InterruptedException {
        onThread(() -> ImageCrop.onImageSaved(path));
    }

    public static void uploadFinished() throws InterruptedException {
        onThread(AmazonS3Adapter::UploadImangCallback);
    }

    // Two purchases; `extra` adds one more item id than the count, which must drop the report.
    public static void notifyItems(int count, boolean extra) throws InterruptedException {
        String[] ids = extra ? new String[] {"gold_1", "gold_2", "gold_3"} : new String[] {"gold_1", "gold_2"};
        onThread(() -> Billing.nativeNotifyItems(count, ids, new String[] {"GPA.1", "GPA.2"},
                new String[] {"7:12", "8:12"}, new String[] {"sig1", "sig2"}, new String[] {"json1", "json2"},
                new int[] {0, 1}));
    }

    public static void consume() throws InterruptedException {
        onThread(() -> Billing.nativeConsume("gold_1", "GPA.9", "9:12", "sig", "json"));
    }

    public static void loginResult(boolean ok, String id, String name, String picture) throws InterruptedException {
        onThread(() -> FacebookAdapter.loginResult(ok, id, name, picture));
    }

    public static void newToken(String token) throws InterruptedException {
        onThread(() -> {
            FacebookAdapter.newToken(token);
            FacebookAdapter.newMeRequestResult();
            FacebookAdapter.newMyFriendsRequestResult();
        });
    }
}
