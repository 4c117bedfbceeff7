// File names on Linux are UTF-8 bytes: the host runs with a UTF-8 character type so that wide
// paths convert to narrow ones whatever letters they hold, also after GTK re-reads the locale
// from the environment.
#pragma once

void useUtf8Locale();
