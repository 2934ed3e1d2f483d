package org.stage.lib;

public class StageActivity {}
