// A stand-in host activity for the bridge's tests: it records every call it receives.
package com.zellivan.game;

public class AppActivity {
    public static int cacheCalls = 0;
    public static int showCalls = 0;
    public static int shareCalls = 0;
    public static String lastSharedPath = null;

    public static void cacheChartboostInterstitial() {
        cacheCalls++;
    }

    public static void showChartboostInterstitial() {
        showCalls++;
    }

    public static void shareFacebookPhoto(String path) {
        shareCalls++;
        lastSharedPath = path;
    }
}
