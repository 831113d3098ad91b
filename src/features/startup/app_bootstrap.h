#pragma once

class AppState;
class QQuickWindow;

/**
 * Loads the stored state. A failed load is reported on the console (velmora.features, critical) and the state is
 * still marked loaded, so the start-up gate never waits for ever; fields read before the failure keep their
 * loaded values, the others their defaults. Never raises.
 */
void bootstrapAppState(AppState &state);

/**
 * Runs bootstrapAppState once `window` has shown its first frame, so that the intro is on screen before the
 * load takes the UI thread; without a window it runs on the next turn of the event loop.
 */
void bootstrapAfterFirstFrame(QQuickWindow *window, AppState &state);

