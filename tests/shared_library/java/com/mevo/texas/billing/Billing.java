package com.mevo.texas.billing;

public class Billing {
    public static native void nativeNotifyItems(int count, String[] itemIds, String[] orderIds, String[] payloads,
                                                String[] texts4, String[] texts5, int[] status);
    public static native void nativeConsume(String itemId, String orderId, String payload, String text4, String text5);
}
