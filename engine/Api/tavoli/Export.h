// Marks the functions and classes that Tavoli's shared libraries export. Everything else is built
// with hidden visibility, so only what the public headers name is part of the binary interface.
#pragma once

#if defined(_WIN32)
#  if defined(TAVOLI_BUILDING_SHARED)
#    define TAVOLI_EXPORT __declspec(dllexport)
#  elif defined(TAVOLI_USING_SHARED)
#    define TAVOLI_EXPORT __declspec(dllimport)
#  else
#    define TAVOLI_EXPORT
#  endif
#elif defined(__GNUC__)
// The same attribute serves the library that defines a symbol and the program that uses it, and
// is harmless in the static libraries, so one build of the objects makes both kinds.
#  define TAVOLI_EXPORT __attribute__((visibility("default")))
#else
#  define TAVOLI_EXPORT
#endif
