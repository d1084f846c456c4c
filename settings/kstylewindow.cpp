/*
 * Supplies one settings object, built on the first ins() call.
 */
#include "settings/kstylewindow.h"

KStyleWindow* KStyleWindow::ins()
{
    static KStyleWindow instance;
    return &instance;
}

KStyleWindow::KStyleWindow()
{
}
