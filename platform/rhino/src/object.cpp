/*
 * Routes ON_Object allocation through malloc and free, throwing bad_alloc when malloc fails.
 */
#include "opennurbs_object.h"

#include <cstdlib>
#include <new>

void* ON_Object::operator new(std::size_t size)
{
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void ON_Object::operator delete(void* p) { std::free(p); }
