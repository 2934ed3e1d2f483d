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

    // The store finished a purchase: its item, order and the payload the purchase was started with.
    public static void purchased(String itemId, String orderId, String payload) throws InterruptedException {
        onThread(() -> Billing.nativeConsume(itemId, orderId, payload, "sig-" + orderId, "json-" + orderId));
    }

    // The store's answer to a query of owned purchases.
    public static void owned(String[] ids, String[] orders, String[] payloads, String statusList)
            throws InterruptedException {
        String[] parts = statusList.split(",");
        int[] status = new int[parts.length];
        for (int i = 0; i < parts.length; ++i) status[i] = Integer.parseInt(parts[i].trim());
        String[] sigs = new String[ids.length];
        String[] jsons = new String[ids.length];
        for (int i = 0; i < ids.length; ++i) {
            sigs[i] = "sig-" + orders[i];
            jsons[i] = "json-" + orders[i];
        }
        onThread(() -> Billing.nativeNotifyItems(ids.length, ids, orders, payloads, sigs, jsons, status));
    }

    // The player closed the Facebook dialog: no user, no name, no picture.
    public static void loginCancelled() throws InterruptedException {
        onThread(() -> FacebookAdapter.loginResult(false, null, null, null));
    }

    // A success that carries no user id.
    public static void loginWithoutUserId() throws InterruptedException {
        onThread(() -> FacebookAdapter.loginResult(true, null, "Ana", "https://pic/2"));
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
