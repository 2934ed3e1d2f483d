package org.stage.lib;

// The engine's activity class: the library keeps its class loader when it is loaded.
public class StageActivity {
}
