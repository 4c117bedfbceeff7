// Base of openNURBS classes that are created and freed by the library's allocator.
#pragma once

#include <cstddef>

class ON_Object {
public:
    virtual ~ON_Object() = default;

    static void* operator new(std::size_t size);
    static void operator delete(void* p);
};
