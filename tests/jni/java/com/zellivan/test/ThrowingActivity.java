// A host activity whose methods fail: the bridge must clear the exception and carry on.
package com.zellivan.test;

public class ThrowingActivity {
    public static int calls = 0;

    public static void cacheChartboostInterstitial() {
        calls++;
        throw new IllegalStateException("advert network not ready");
    }

    public static void shareFacebookPhoto(String path) {
        calls++;
        throw new IllegalArgumentException(path);
    }
}
