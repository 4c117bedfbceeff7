/*
 * Copies text into a caller's buffer, cutting it to capacity minus one unit and always writing a
 * terminator. A null buffer or a capacity of zero or less copies nothing and returns 0.
 */
#include "WideBuffer.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace q7plugin {

int copyTruncated(std::wstring_view text, wchar_t* buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return 0;
    // With capacity 5 and a 7-unit text, 4 units are copied, buffer[4] gets the terminator, and 4
    // is returned.
    const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(capacity) - 1);
    std::wmemcpy(buffer, text.data(), n);
    buffer[n] = L'\0';
    return static_cast<int>(n);
}

int copyTruncated(std::string_view text, char* buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return 0;
    const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(capacity) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

} // namespace q7plugin
