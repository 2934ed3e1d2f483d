package com.vt.shell;

import com.mevo.texas.AmazonS3Adapter;
import com.mevo.texas.FacebookAdapter;
import com.mevo.texas.billing.Billing;
import com.mevo.utils.ImageCrop;

// Loads the native library as the app does and calls each of its natives from a Java thread of its
// own. Prints one line per call and a last line when every call returned.
public class LoadLibrary {
    interface Call {
        void run() throws Exception;
    }

    static void onThread(String name, Call call) throws Exception {
        final Exception[] failure = new Exception[1];
        Thread t = new Thread(() -> {
            try {
                call.run();
            } catch (Exception e) {
                failure[0] = e;
            }
        }, name);
        t.start();
        t.join();
        if (failure[0] != null) throw failure[0];
        System.out.println("called " + name);
        System.out.flush();
    }

    public static void main(String[] args) throws Exception {
        // The activity class is loaded first, as on a device, so the library finds the app's loader.
        Class.forName("org.stage.lib.StageActivity");
        System.load(args[0]);
        String[] one = {"item"};
        onThread("nativeNotifyItems", () -> Billing.nativeNotifyItems(1, one, new String[] {"order"},
                new String[] {"payload"}, new String[] {"t4"}, new String[] {"t5"}, new int[] {0}));
        onThread("nativeNotifyItems(0)", () -> Billing.nativeNotifyItems(0, null, null, null, null, null, null));
        onThread("nativeConsume", () -> Billing.nativeConsume("item", "order", "payload", "t4", "t5"));
        onThread("loginResult", () -> FacebookAdapter.loginResult(true, "1234", "Ann \u00e9\ud83d\ude00", "http://p"));
        onThread("loginResult(failed)", () -> FacebookAdapter.loginResult(false, "", "", ""));
        onThread("newToken", () -> FacebookAdapter.newToken("token-value"));
        onThread("newMeRequestResult", () -> FacebookAdapter.newMeRequestResult());
        onThread("newMyFriendsRequestResult", () -> FacebookAdapter.newMyFriendsRequestResult());
        onThread("onImageSaved", () -> ImageCrop.onImageSaved("/tmp/picked.png"));
        onThread("UploadImangCallback", () -> AmazonS3Adapter.UploadImangCallback());
        System.out.println("all natives called");
    }
}
