#pragma once
// The test-only entries of the fake Galaxy layer "libOvGalaxyLayer.so" (tests/fakegalaxy). Tests
// resolve them by name from the same library the Daheng adapter loads.

extern "C" {

// Fills `buffer` (`size` bytes, 8-bit grey, row after row) with the next frame of camera `device`.
typedef void (*FakeGxFrameSource)(void* context, int device, unsigned char* buffer, unsigned int size);

// Forgets devices, handles, failures, frame source and call log; stops every frame thread.
typedef void (*FakeGxResetFn)(void);
// Adds a camera to the device list; returns its number.
typedef int (*FakeGxAddDeviceFn)(const char* displayName, const char* serial, int deviceClass, int streams, int width,
                                 int height);
// The next calls of `device` (-1: calls without a device) whose log text begins with `call`
// fail with `error` as the SDK's error text.
typedef void (*FakeGxFailOnFn)(int device, const char* call, const char* error);
// Whether `feature` of `device` is implemented (every feature is, unless told otherwise).
typedef void (*FakeGxSetImplementedFn)(int device, const char* feature, int implemented);
typedef void (*FakeGxSetFrameSourceFn)(FakeGxFrameSource source, void* context);
// One line per call: "<device> <call> <arguments>" ("-" for no device).
typedef int (*FakeGxCallLogFn)(char* out, int size);
// Devices, streams and image-processing configurations still open, and frames delivered.
typedef int (*FakeGxCountFn)(void);

} // extern "C"
