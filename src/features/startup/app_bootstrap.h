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

/**
 * What must be set before the application object is made. The web engine (a custom media server's playback page)
 * shares the window's graphics context, so the application makes a shared one at its start. The engine itself is
 * not loaded here: its QML module brings it in when that page first opens, which keeps it out of the app's start.
 */
void prepareBeforeApplication();
