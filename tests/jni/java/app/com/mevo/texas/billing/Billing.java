package com.mevo.texas.billing;

import com.vt.jnitest.Calls;

public class Billing {
    private static final Billing adapter = new Billing();
    public static Billing getAdapter() { Calls.enter("getAdapter"); return adapter; }
    public static void init(String publicKey) { Calls.enter("init|" + publicKey); }
    public void _asyncQueryItems() { Calls.enter("_asyncQueryItems"); }
    public void _purchase(String itemId, String payload) { Calls.enter("_purchase|" + itemId + "|" + payload); }
    public void _consume(String[] ids) { Calls.enter("_consume|" + String.join(",", ids)); }
    public static native void nativeNotifyItems(int count, String[] itemIds, String[] orderIds, String[] payloads,
                                                String[] texts4, String[] texts5, int[] status);
    public static native void nativeConsume(String itemId, String orderId, String payload, String text4, String text5);
}
