// fmt's formatting engine, detail::vformat_to<char>, runs behind every log line and every
// format_to into a buffer. The fmt library compiles it and exports it, but fmt 9 does not declare
// it extern, so each file that logs would instantiate and optimise the whole engine again (several
// seconds of compile time a file). Include this right after fmt or spdlog: the engine then comes
// from the library. fmt 10 declares it itself.
#pragma once

#include <fmt/format.h>

#if !defined(FMT_HEADER_ONLY) && FMT_VERSION >= 90000 && FMT_VERSION < 100000
FMT_BEGIN_NAMESPACE
FMT_BEGIN_DETAIL_NAMESPACE
extern template FMT_API void vformat_to<char>(buffer<char>&, basic_string_view<char>,
                                              basic_format_args<FMT_BUFFER_CONTEXT(char)>, locale_ref);
FMT_END_DETAIL_NAMESPACE
FMT_END_NAMESPACE
#endif
