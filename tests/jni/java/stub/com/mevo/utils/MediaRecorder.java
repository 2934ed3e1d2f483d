package com.mevo.utils;

public class MediaRecorder {}
