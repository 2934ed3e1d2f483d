package com.vt.jnitest;

import java.io.File;
import java.net.URL;
import java.net.URLClassLoader;
import java.util.HashMap;

// What the test's Java classes were asked, and what they answer. Lives on the JVM's class path; the
// app classes live in folders reached only through their own class loader.
public final class Calls {
    private static final StringBuilder log = new StringBuilder();
    private static final HashMap<String, String> answers = new HashMap<>();
    private static boolean throwing;

    public static synchronized void add(String line) { log.append(line).append('\n'); }

    public static synchronized String take() {
        String s = log.toString();
        log.setLength(0);
        return s;
    }

    public static synchronized void answer(String key, String value) { answers.put(key, value); }

    public static synchronized String get(String key) { return answers.get(key); }

    public static synchronized void setThrowing(boolean on) { throwing = on; }

    public static synchronized void reset() {
        log.setLength(0);
        answers.clear();
        throwing = false;
    }

    // Every app method calls this first.
    public static void enter(String line) {
        add(line);
        boolean t;
        synchronized (Calls.class) { t = throwing; }
        if (t) throw new IllegalStateException("test failure in " + line);
    }

    // The code points of a text in hex, to compare texts without trusting a conversion.
    public static String codePoints(String s) {
        if (s == null) return "null";
        StringBuilder b = new StringBuilder();
        s.codePoints().forEach(cp -> b.append(b.length() == 0 ? "" : " ").append(Integer.toHexString(cp)));
        return b.toString();
    }

    // A text from code points in hex.
    public static String fromCodePoints(String hex) {
        StringBuilder b = new StringBuilder();
        for (String part : hex.trim().split(" +")) if (!part.isEmpty()) b.appendCodePoint(Integer.parseInt(part, 16));
        return b.toString();
    }

    public static ClassLoader loaderFor(String dir) throws Exception {
        return new URLClassLoader(new URL[] {new File(dir).toURI().toURL()}, Calls.class.getClassLoader());
    }
}
