/*
 * Keeps at most one splash screen, owned by a file-wide pointer: showing replaces the earlier one,
 * closing deletes it and leaves null.
 */
#include "app/splashscreen.h"

#include <QPixmap>
#include <QSplashScreen>

namespace {
QSplashScreen *g_splashScreen = nullptr;
}

void showSplashScreen()
{
    // A missing image gives an empty splash screen.
    auto *splash = new QSplashScreen(QPixmap(QStringLiteral(":/kyr/splash.png")));
    if (splash != g_splashScreen) {
        // The pointer moves on before the old screen is deleted, so it never refers to a deleted
        // object.
        QSplashScreen *previous = g_splashScreen;
        g_splashScreen = splash;
        delete previous;
    }
    splash->show();
}

void closeSplashScreen()
{
    QSplashScreen *splash = g_splashScreen;
    if (!splash)
        return;
    splash->close();
    g_splashScreen = nullptr;
    delete splash;
}

QSplashScreen *currentSplashScreen()
{
    return g_splashScreen;
}
