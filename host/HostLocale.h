// File names on Linux are UTF-8 bytes: the host runs with a UTF-8 character type so that wide
// paths convert to narrow ones whatever letters they hold. The host sets the locale itself, first
// thing, and tells GTK, which would set it from the environment when it starts, to leave it alone.
#pragma once

void useUtf8Locale();
