package com.mevo.texas;

public class FacebookAdapter {
    public static native void loginResult(boolean ok, String userId, String userName, String pictureUrl);
    public static native void newToken(String token);
    public static native void newMeRequestResult();
    public static native void newMyFriendsRequestResult();
}
