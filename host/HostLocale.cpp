#include "HostLocale.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <gtk/gtk.h>
#include <langinfo.h>

void useUtf8Locale()
{
    // GTK takes this only before it starts (a plug-in's wx asks the same, and GTK would warn if it
    // had started already).
    gtk_disable_setlocale();
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
        return;
    // The programs the host starts inherit it.
    ::setenv("LC_ALL", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "");
}
