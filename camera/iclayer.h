#pragma once
// The calls of The Imaging Source's IC Imaging Control library that its adapter makes, as a flat
// C layer of our own, loaded by name at run time (OvIc_* entry points resolved by name). Only
// these declarations bind the adapter, the layer over the library and the fake the tests build.
// Device names come as wide text (UTF-16, NUL-terminated).

extern "C" {

enum : int {
    OvIcFrameY800 = 0,  // 8-bit grey, rows bottom-up
    OvIcFrameRgb24 = 1, // three bytes per pixel, the third of them taken as grey
};

typedef int (*OvIcInitLibraryFn)(void); // non-zero on success
typedef void* (*OvIcCreateGrabberFn)(void);
typedef void (*OvIcReleaseFn)(void* object);
typedef int (*OvIcCountFn)(void* grabber);
// Copies device `index`'s friendly (`unique` 0) or unique name; returns its length in characters.
typedef int (*OvIcDeviceNameFn)(void* grabber, int index, int unique, unsigned short* out, int capacity);
typedef int (*OvIcOpenByNameFn)(void* grabber, const char* uniqueName); // non-zero on success
typedef int (*OvIcGrabberFn)(void* grabber);                            // flags and plain actions
// Non-zero when the grabber holds an error; copies its text.
typedef int (*OvIcLastErrorFn)(void* grabber, char* text, int size);
typedef int (*OvIcFormatTextFn)(void* grabber, int index, char* out, int size);
typedef int (*OvIcSetFormatFn)(void* grabber, const char* format); // non-zero on success
typedef void* (*OvIcCreateSinkFn)(int frameType, int bufferCount);
typedef int (*OvIcSinkFlagFn)(void* sink, int on);
typedef int (*OvIcSetSinkFn)(void* grabber, void* sink);
typedef int (*OvIcSetFpsFn)(void* grabber, double fps);
typedef int (*OvIcStartLiveFn)(void* grabber, int showWindow); // non-zero on success
// Zero on success; else the error's text is copied.
typedef int (*OvIcSnapFn)(void* sink, int count, unsigned int timeoutMs, char* error, int size);
// The sink's last acquired buffer, or null; `size` receives its length in bytes.
typedef const unsigned char* (*OvIcLastBufferFn)(void* sink, int* size);

} // extern "C"
