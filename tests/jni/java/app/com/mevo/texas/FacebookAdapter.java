package com.mevo.texas;

import com.vt.jnitest.Calls;

public class FacebookAdapter {
    private static final FacebookAdapter adapter = new FacebookAdapter();
    public static FacebookAdapter getAdapter() { Calls.enter("getAdapter"); return adapter; }
    public void login() { Calls.enter("login"); }
    public String getUserID() { Calls.enter("getUserID"); return Calls.get("getUserID"); }
    public static native void loginResult(boolean ok, String userId, String userName, String pictureUrl);
    public static native void newToken(String token);
    public static native void newMeRequestResult();
    public static native void newMyFriendsRequestResult();
}
