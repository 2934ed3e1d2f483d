package com.mevo.utils;

import com.vt.jnitest.Calls;

public class Device {
    public static String GetDeviceGuid() { Calls.enter("GetDeviceGuid"); return Calls.get("GetDeviceGuid"); }
    public static String GetDeviceIMEI() { Calls.enter("GetDeviceIMEI"); return Calls.get("GetDeviceIMEI"); }
    public static String GetDeviceName() { Calls.enter("GetDeviceName"); return Calls.get("GetDeviceName"); }
    public static String GetChannel() { Calls.enter("GetChannel"); return Calls.get("GetChannel"); }
    public static String GetVersionName() { Calls.enter("GetVersionName"); return Calls.get("GetVersionName"); }
    public static int GetVersionCode() { Calls.enter("GetVersionCode"); return number("GetVersionCode"); }
    public static int isGooglePlayServiceAvailable() {
        Calls.enter("isGooglePlayServiceAvailable");
        return number("isGooglePlayServiceAvailable");
    }
    public static void TransferMail(String text) { Calls.enter("TransferMail|" + Calls.codePoints(text)); }
    public static void Shake(int ms) { Calls.enter("Shake|" + ms); }
    public static void ShakeLoop(int a, int b, int c) { Calls.enter("ShakeLoop|" + a + "|" + b + "|" + c); }
    public static void CancelShake() { Calls.enter("CancelShake"); }
    public static int[] getNetInfo() {
        Calls.enter("getNetInfo");
        String v = Calls.get("getNetInfo");
        if (v == null) return null;
        if (v.isEmpty()) return new int[0];
        String[] parts = v.split(",");
        int[] out = new int[parts.length];
        for (int i = 0; i < parts.length; ++i) out[i] = Integer.parseInt(parts[i]);
        return out;
    }
    public static void OpenAppSrore(String appId, String storePackage) {
        Calls.enter("OpenAppSrore|" + appId + "|" + storePackage);
    }

    private static int number(String key) {
        String v = Calls.get(key);
        return v == null ? 0 : Integer.parseInt(v);
    }
}
