// fmt's formatting engine, detail::vformat_to<char>, behind every log line and format_to into a
// buffer, is compiled and exported by the fmt library, but fmt 9 does not declare it extern: each
// file that logs would compile the whole engine again (seconds a file). Include this right after
// fmt or spdlog to take it from the library (fmt 10 declares it itself). gcc only, which built the
// library: clang mangles the template's signature otherwise, and would link to a missing function.
#pragma once

#include <fmt/format.h>

#if !defined(FMT_HEADER_ONLY) && FMT_VERSION >= 90000 && FMT_VERSION < 100000 && !defined(__clang__)
FMT_BEGIN_NAMESPACE
FMT_BEGIN_DETAIL_NAMESPACE
extern template FMT_API void vformat_to<char>(buffer<char>&, basic_string_view<char>,
                                              basic_format_args<FMT_BUFFER_CONTEXT(char)>, locale_ref);
FMT_END_DETAIL_NAMESPACE
FMT_END_NAMESPACE
#endif
