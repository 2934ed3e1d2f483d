package com.mevo.utils;

public class Device {
    public static long GetVersionCode() { return 7; }  // another signature than the one called
    public static String GetDeviceGuid(int unused) { return "wrong"; }
}
