package com.mevo.utils;

public class ImageCrop {}
