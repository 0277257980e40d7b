#pragma once

class QSplashScreen;

// The product image shown while a GUI run starts; closed just before the
// event loop begins. GUI thread only.
void showSplashScreen();
// Closes and deletes the splash screen; does nothing when none is shown.
void closeSplashScreen();
// The splash screen shown now, or null.
QSplashScreen *currentSplashScreen();
