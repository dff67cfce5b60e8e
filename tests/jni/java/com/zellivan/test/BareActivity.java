// A host activity without the bridge's methods: the names exist only with other signatures or
// as instance methods, so every static lookup by name and signature fails.
package com.zellivan.test;

public class BareActivity {
    public static int calls = 0;

    public void cacheChartboostInterstitial() {
        calls++;
    }

    public static int showChartboostInterstitial() {
        calls++;
        return calls;
    }

    public static void shareFacebookPhoto(int photo) {
        calls++;
    }
}
