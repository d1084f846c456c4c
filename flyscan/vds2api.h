#pragma once
// The library builds with hidden visibility; what carries this leaves it.

#define VDS2_API __attribute__((visibility("default")))
#define VDS2_LOCAL __attribute__((visibility("hidden")))
